// A till database reached through a Firebird server that goes away and comes back: each statement meanwhile
// fails in our words (never the client's English), the connection attaches again by itself once the server
// answers, its kept statements are prepared again on the new attachment, and a transaction the server lost
// leaves nothing behind.
#include "FbServer.h"
#include "LeituraFirebird.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class ReconexaoFirebirdTest : public ::testing::Test {
protected:
    void SetUp() override {
        Servidor = FbServer::Shared();
        ASSERT_NE(Servidor, nullptr);
        Arquivo = Servidor->Folder() +
                  QStringLiteral("/reconexao-%1.fdb").arg(QFileInfo(Till.Path()).dir().dirName());
        QFile::remove(Arquivo);
        ASSERT_TRUE(QFile::copy(Till.Path(), Arquivo));
        QFile::setPermissions(Arquivo, QFile::ReadOwner | QFile::WriteOwner);
        Conexao.DriverName = QStringLiteral("Firebird");
        Conexao.Database = Servidor->Database(Arquivo);
        Conexao.User_Name = QStringLiteral("SYSDBA");
        Conexao.Password = FbServer::Senha();
        Conexao.ConnectTimeout = 5;
        ASSERT_NO_THROW(Conexao.Open());
        Conexao.ExecuteDirect(
            QStringLiteral("CREATE TABLE TR (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"));
        Conexao.ExecuteDirect(QStringLiteral("INSERT INTO TR VALUES (1, 'UM')"));
    }
    void TearDown() override {
        Conexao.Close();
        QFile::remove(Arquivo);
    }

    int Conta(const QString &onde = QString()) {
        auto c = Conexao.Abre(QStringLiteral("SELECT COUNT(*) FROM TR") + onde);
        if (!c || !c->Proxima()) {
            ADD_FAILURE() << "no count";
            return -1;
        }
        return c->Valor(0).toInt();
    }
    // The server stopped and started again while the till holds its attachment.
    void Reinicia() {
        Servidor->Para();
        ASSERT_TRUE(Servidor->Retoma());
    }
    // The step fails with the connection's own words, whatever the client said.
    static void FalhaPerdida(const std::function<void()> &passo, const char *oque) {
        SCOPED_TRACE(oque);
        try {
            passo();
            ADD_FAILURE() << "went through with the server gone";
        } catch (const EConexaoPerdida &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("O servidor do banco de dados não respondeu. Tente novamente."));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "another error: " << e.what();
        }
    }

    TillDatabase Till;
    FbServer *Servidor = nullptr;
    QString Arquivo;
    TSQLConnection Conexao;
};

TEST_F(ReconexaoFirebirdTest, WhileTheServerIsDownEveryStepFailsInOurWordsAndOnceBackTheTillGoesOn) {
    EXPECT_EQ(Conta(), 1);
    const TLeituraFirebird *antes = Conexao.Leitura();
    ASSERT_NE(antes, nullptr);
    Servidor->Para();
    FalhaPerdida([&] { Conta(); }, "a read");
    FalhaPerdida([&] { Conta(); }, "the next read");
    FalhaPerdida([&] { Conexao.StartTransaction(); }, "a transaction begun");
    EXPECT_FALSE(Conexao.InTransaction());
    FalhaPerdida([&] { Conexao.ExecuteDirect(QStringLiteral("INSERT INTO TR VALUES (9, 'NOVE')")); },
                 "a write outside a transaction");
    ASSERT_TRUE(Servidor->Retoma());

    // No restart of the till: the next transaction runs on a new attachment with its statements made again.
    Conexao.StartTransaction();
    EXPECT_EQ(Conexao.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {2, QStringLiteral("DOIS")}),
              1);
    Conexao.Commit();
    EXPECT_EQ(Conta(), 2);
    ASSERT_NE(Conexao.Leitura(), nullptr);
    EXPECT_GE(Conexao.Leitura()->Preparacoes(), 1);
    EXPECT_EQ(Conta(QStringLiteral(" WHERE ID = 9")), 0);
}

TEST_F(ReconexaoFirebirdTest, AfterARestartTheTillNoticesAtTheFirstStepAndOnlyAnUncertainWriteIsRefused) {
    // The server went away and came back between two steps: a read or a transaction begun just runs on a new
    // attachment (nothing was done yet); a write outside a transaction may or may not have reached the server
    // and is refused once, in our words.
    struct TCaso {
        const char *Passo;
        bool Refusado;
        std::function<void(TSQLConnection &)> Faz;
    };
    const TCaso casos[] = {
        {"a kept read", false, [](TSQLConnection &c) { c.Abre(QStringLiteral("SELECT COUNT(*) FROM TR")); }},
        {"a transaction begun", false,
         [](TSQLConnection &c) {
             c.StartTransaction();
             c.Executa(QStringLiteral("UPDATE TR SET V = 'UM' WHERE ID = 1"));
             c.Commit();
         }},
        {"a write outside a transaction", true,
         [](TSQLConnection &c) { c.ExecuteDirect(QStringLiteral("UPDATE TR SET V = 'UM' WHERE ID = 1")); }},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.Passo);
        EXPECT_EQ(Conta(), 1);
        ASSERT_NO_FATAL_FAILURE(Reinicia());
        if (caso.Refusado)
            FalhaPerdida([&] { caso.Faz(Conexao); }, caso.Passo);
        else
            EXPECT_NO_THROW(caso.Faz(Conexao));
        EXPECT_NO_THROW(caso.Faz(Conexao));
        EXPECT_EQ(Conta(), 1);
    }
}

TEST_F(ReconexaoFirebirdTest, ATransactionTheServerLostLeavesNothingAndItsUndoingRaisesNothing) {
    // Cut in the middle: the commit is refused in our words and none of the transaction's rows stay.
    Conexao.StartTransaction();
    Conexao.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {3, QStringLiteral("TRES")});
    ASSERT_NO_FATAL_FAILURE(Reinicia());
    FalhaPerdida([&] { Conexao.Commit(); }, "the commit");
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Conta(), 1);

    // Nested levels (a step of a booking): every level's undoing goes quietly, and the next booking books.
    Conexao.StartTransaction();
    Conexao.StartTransaction();
    Conexao.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {4, QStringLiteral("QUATRO")});
    ASSERT_NO_FATAL_FAILURE(Reinicia());
    FalhaPerdida(
        [&] {
            Conexao.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {5, QStringLiteral("C")});
        },
        "a statement of the lost transaction");
    EXPECT_NO_THROW(Conexao.Rollback());
    EXPECT_NO_THROW(Conexao.Rollback());
    EXPECT_FALSE(Conexao.InTransaction());
    Conexao.StartTransaction();
    Conexao.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {6, QStringLiteral("SEIS")});
    Conexao.Commit();
    EXPECT_EQ(Conta(), 2);
    EXPECT_EQ(Conta(QStringLiteral(" WHERE ID IN (3, 4, 5)")), 0);
}

} // namespace
