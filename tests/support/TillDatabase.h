// The test till database: a template file built once per test run from db/ with scripts/mkdb and brought to
// the last upgrade block (under a lock, in a temporary folder named after the schema texts, the builder and
// the upgrade statements), copied fresh for each test case.
#pragma once

#include "SqlExpr.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TillDatabase {
public:
    TillDatabase(); // a fresh copy of the template
    const QString &Path() const { return FPath; }
    static QString TemplatePath();         // builds the template when missing
    static QString UpgradedTemplatePath(); // the template after the schema upgrade, built when missing

private:
    QTemporaryDir FDir;
    QString FPath;
};

// Opens a till database file on the embedded engine, as the terminal's administrator; throws when it does
// not open.
void AbreBancoCaixa(TSQLConnection &conexao, const QString &arquivo);
// Puts a fresh copy of the upgraded template at `arquivo`, writable by its owner; false when it could not.
bool CopiaModeloCaixa(const QString &arquivo);
// Puts a fresh copy of the base till database at `arquivo` (as scripts/mkdb makes it from db/, at version 4,
// not yet upgraded; built once per run), writable by its owner; false when it could not.
bool CopiaBaseCaixa(const QString &arquivo);

// The till schema's objects as counts from the engine's tables ("tabelas=..", "indices=..", "gatilhos=..",
// "procedimentos=..", ...) and the stored version ("versao=.."): what an upgrade put back must leave as it
// was.
QStringList ObjetosCaixa(TSQLConnection &conexao);

// The statements of an active zelimo of customer, seller, classification and company 1 with its payments,
// given as "(id, idzelimo, valor, troco, tipo_documento)" tuples one after the other.
QStringList SqlZelimoComPagamentos(int zelimo, const QString &pagamentos);

// The first column of the first row of a statement on the connection, or an invalid value when none came
// back.
QVariant Escalar(TSQLConnection &conexao, const QString &sql);

// Damages a database file as a failing disk does: the pages that lead to the rows of `tabela` overwritten
// with zeros (the file keeps its size and its header, and still opens). The file must not be open. Returns
// how many pages were overwritten, 0 when none could be.
int DanificaTabela(const QString &arquivo, const QString &tabela);
// Damages a database file as a failing disk does: the pages holding the rows of `tabela` overwritten with
// bytes at random (the same on every run). The file must not be open. Returns how many pages were
// overwritten, 0 when none could be.
int EmbaralhaDadosTabela(const QString &arquivo, const QString &tabela);

// A case with its own till database open on the embedded engine through TillConnection.
class TillDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a schema or data text as written, outside any transaction of the case.
    void Exec(const QString &sql) { TillConnection.ExecuteDirect(sql); }
    // The first column of the first row of a statement, or an invalid value when none came back.
    QVariant Scalar(const QString &sql);

    TillDatabase Till;
    TSQLConnection TillConnection;
};
