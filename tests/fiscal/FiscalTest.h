// A case of the fiscal floor: the shared data-module case (its own upgraded till database, the globals put
// back when it ends) with the module handed the recording fiscal printer, one customer, a sales
// classification, the company's settings and the products the cases sell.
#pragma once

#include "DBClient.h"
#include "DmVarnelTest.h"
#include "FakeFiscalPrinter.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"

class FiscalTest : public DmVarnelTest {
protected:
    // The module is created in SetUp on the recording printer.
    bool CriaModuloNoInicio() const override { return false; }
    void SetUp() override;

    QByteArray LeArquivo(const QString &caminho) const;

    // A product with its unit, tax classification and price (EAN-13 "78900000000" + id).
    void Produto(int id, const char *unidade, int classificacao, double preco, const char *combustivel = "N");
    // A tax classification: kind 0 exempt, 1 substitution, 2 taxed at the rate, 3 not taxed.
    void Classificacao(int id, int tipo, double aliquota);
    // A zelimo opened through the data module with the items sold (product, quantity), saved and confirmed.
    int Venda(bool dav, const QList<std::pair<int, double>> &itens);
    // A document of the fiscal printer's control with that COO and sigla (GNF 3, GRG 2, CDC 1, till "001", on
    // 15/01/2025 at 14:05:09), saved through the module; a save that fails is a fatal failure.
    void DocumentoECF(int coo, const char *sigla);

    // A whole Sintegra file as a validator reads it: every line a register of the layout at 126 characters,
    // one register-90 line per counted type with that type's lines, the last with "99" and the file's lines,
    // each ending with the number of register-90 lines.
    static void ConfereSintegra(const QStringList &linhas);

    // The fiscal printer handed to the terminal object: the recording one, or the one with no model.
    void SemModelo() {
        Dm->PAFECF->ACBrECF1 = &Nula;
        ECF = nullptr;
    }
    void ComImpressora() {
        Dm->PAFECF->ACBrECF1 = &Impressora;
        ECF = &Impressora;
    }
    FakeFiscalPrinter Impressora;
    NullFiscalPrinter Nula;
    FakeFiscalPrinter *ECF = nullptr;
};
