// A case with the central data module as the start-up road creates it: the case's own copy of the upgraded
// till database at the program folder's Dados/DADOS.FDB (the main connection), a copy of its own as the
// restaurant tables database (Dados/RETAGUARDA.FDB), the company of the session 1, the scripted dialogs and
// the test clock. Every global the data module reads is put back as it was when the case ends, whatever the
// case set. The screens' fixtures derive from it; a fixture that wants the database or the module later says
// so.
#pragma once

#include "DBClient.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmVarnel.h"
#include "ZelimoTest.h"

#include <functional>
#include <memory>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

class FbServer;
class FiscalPrinter;

class DmVarnelTest : public ZelimoTest {
protected:
    DmVarnelTest();
    ~DmVarnelTest() override;
    void SetUp() override;
    void TearDown() override;

    // Whether SetUp opens the databases, and whether it creates the module on them (a fixture that says no
    // calls AbreBanco / CriaModulo itself).
    virtual bool AbreBancoNoInicio() const { return true; }
    virtual bool CriaModuloNoInicio() const { return AbreBancoNoInicio(); }

    // The till and tables databases copied fresh from the upgraded template and opened; the connection
    // globals and the company set.
    void AbreBanco();
    // The module on the open databases, with the component module's fiscal printer when given.
    void CriaModulo(FiscalPrinter *ecf = nullptr);
    // Frees the module (DmVarnel cleared first).
    void LiberaModulo();

    // The company's CONFIG with the defaults a sale takes (customer, seller, classification and payment 1,
    // document kind 0), saved through its dataset; a save that fails is a fatal failure of the case. Another
    // default customer may be given (none when cliente < 0).
    void ConfigVenda(int cliente = 1);
    // The settings a sale on this till reads: numbered in sequence, negative stock and values allowed, no
    // item notes, till "001", two decimals, NFC-e mode 1 (put back when the case ends).
    void AjustesVenda();
    // Payment form 1, "A VISTA": cash in one payment, booked in the cash movement, no receivable.
    void FormaAVista();

    // A statement run as written outside any save; with values, positional parameters ":p0", ":p1" … in
    // order.
    void Exec(const QString &sql, const QVariantList &valores = {});
    // The first column of the first row, or an invalid value when none came back.
    QVariant Scalar(const QString &sql);
    // The record digest recomputed from the current record of a dataset, field by field by its kind,
    // leaving out the digest field (the rule the stored digests depend on).
    static QString DigestoEsperado(TDataSet *ds);

    // The upgraded till database template (the upgrade runs once per schema, not per case).
    static QString ModeloAtualizado();
    // The template both databases are copied from: the upgraded one, or the base schema as the database file
    // ships for the cases written against it.
    virtual QString ModeloBanco() const { return ModeloAtualizado(); }
    // Where the case's tables database lives.
    QString RetaguardaPath() const;
    // The case's till database served by the shared Firebird server: the main connection closed, the file
    // copied to the server's folder as "<nome>-<case>.fdb" and the connection pointed at it as SYSDBA, not
    // opened (a fixture sets its own waits first). The copy's path, for the case to remove at its end.
    QString ServeBancoNoServidor(FbServer &servidor, const QString &nome);

    QTemporaryDir Pasta; // a scratch folder of the case
    TSQLConnection Conexao;
    TSQLConnection ConexaoRetaguarda;
    std::unique_ptr<TDmVarnel> Dm;

private:
    std::function<void()> FRestaura; // puts every global back as SetUp found it
};
