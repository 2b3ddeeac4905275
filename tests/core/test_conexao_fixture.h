// The connection data module's cases on a program folder of their own: the till database copied into its
// "Dados" folder, ConfigZel.ini beside the program, the test PostgreSQL at hand; the module the case makes
// is freed before the folder goes.
#pragma once

#include "Paths.h"
#include "PgServer.h"
#include "TillDatabase.h"
#include "uDmConexao.h"
#include "ZelimoTest.h"

#include <memory>
#include <QDir>
#include <QFile>

class ConexaoTest : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
        ASSERT_TRUE(QFile::copy(Till.Path(), TillDatabasePath()));
    }
    void TearDown() override {
        Conexao.reset();
        ZelimoTest::TearDown();
    }
    QString ConfigZel() const { return ProgramFolder() + QStringLiteral("ConfigZel.ini"); }

    TillDatabase Till;
    PgServer Pg;
    std::unique_ptr<TDmConexao> Conexao;
};
