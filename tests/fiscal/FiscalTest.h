// A case of the fiscal floor: the data module on its own upgraded till database, the recording fiscal
// printer, one company, one customer, a sales classification and the products the cases sell.
#pragma once

#include "DBClient.h"
#include "FakeFiscalPrinter.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "ZelimoTest.h"

#include <memory>
#include <QTemporaryDir>

class FiscalTest : public ZelimoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Exec(const QString &sql) { Conexao.ExecuteDirect(sql); }
    QVariant Scalar(const QString &sql);
    QByteArray LeArquivo(const QString &caminho) const;

    // A product with its unit, tax classification and price (EAN-13 "78900000000" + id).
    void Produto(int id, const char *unidade, int classificacao, double preco, const char *combustivel = "N");
    // A tax classification: kind 0 exempt, 1 substitution, 2 taxed at the rate, 3 not taxed.
    void Classificacao(int id, int tipo, double aliquota);
    // A zelimo opened through the data module with the items sold (product, quantity), saved and confirmed.
    int Venda(bool dav, const QList<std::pair<int, double>> &itens);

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
    QTemporaryDir Pasta;
    TSQLConnection Conexao;
    std::unique_ptr<TDmVarnel> Dm;
};
