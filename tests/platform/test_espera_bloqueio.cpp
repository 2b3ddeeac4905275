// A statement waiting on a row another connection holds gives up at its bound, on the real Firebird file.
#include "EsperaBloqueio.h"
#include "QtPrinters.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSqlQuery>

namespace {

class EsperaBloqueioTest : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        Exec("CREATE TABLE TB (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
        Exec("INSERT INTO TB (ID, V) VALUES (1, 0)");
        Outro.DriverName = QStringLiteral("Firebird");
        Outro.Database = TillConnection.Database;
        Outro.User_Name = TillConnection.User_Name;
        Outro.Password = TillConnection.Password;
    }
    void TearDown() override {
        Outro.Close();
        TillDatabaseTest::TearDown();
    }
    static void Atualiza(TSQLConnection &c, int valor) {
        c.Executa(QStringLiteral("UPDATE TB SET V = ? WHERE ID = 1"), {valor});
    }
    TSQLConnection Outro; // another till on the same database
};

} // namespace

TEST_F(EsperaBloqueioTest, AStatementWaitingOnAHeldRowFailsAtItsBoundAndTheConnectionGoesOn) {
    TillConnection.StartTransaction();
    Atualiza(TillConnection, 1); // holds the row until its transaction ends

    // Outside a transaction the statement runs through the driver, whose wait the watch bounds (inside one,
    // the connection's client bounds it with the transaction's lock wait).
    Outro.LockTimeout = 1000;
    QElapsedTimer relogio;
    relogio.start();
    try {
        Atualiza(Outro, 2);
        ADD_FAILURE() << "the held row was written";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), TEsperaBloqueio::Mensagem(1000));
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Registro em uso por outro caixa: a espera passou de 1 segundos. Tente novamente."));
    }
    EXPECT_LT(relogio.elapsed(), 15000);

    // Once the row is free, the same connection writes it; a fast statement is never cancelled.
    TillConnection.Rollback();
    Outro.StartTransaction();
    Atualiza(Outro, 3);
    Outro.Commit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TB WHERE ID = 1")).toInt(), 3);
    for (int i = 0; i < 50; ++i) {
        Outro.StartTransaction();
        Atualiza(Outro, i);
        Outro.Commit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TB WHERE ID = 1")).toInt(), 49);
}
