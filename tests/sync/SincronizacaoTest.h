// A case of the pull: the central data module on its own upgraded till database, and the integration server
// as a fresh database on the test PostgreSQL, reached through the server connection the terminal uses.
#pragma once

#include "PgServer.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmVarnel.h"
#include "ZelimoTest.h"

#include <memory>
#include <QTemporaryDir>

class SincronizacaoTest : public ZelimoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a text on the till database as written, outside any save.
    void Exec(const QString &sql);
    // The first column of the first row on the till database, or an invalid value when none came back.
    QVariant Scalar(const QString &sql);
    // The first column of the first row on the integration server.
    QVariant ScalarServidor(const QString &sql);
    // Runs texts on the integration server; fails the case on an error.
    void Servidor(const QString &sql) { ASSERT_TRUE(Pg.Exec(sql)) << sql.toStdString(); }

    QTemporaryDir Pasta;
    TSQLConnection Conexao;
    PgServer Pg;
    TSQLConnection ConexaoServidor;
    std::unique_ptr<TDmVarnel> Dm;
};
