// The two database checks of the pending card-transaction recovery on a real till database.
#include "SqlExpr.h"
#include "TestClock.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

namespace {

// Points the global connection at the test database, through which the methods of PAF reach the
// rows that the helpers insert.
class FuncoesPAFBanco : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        gConexaoPrincipal = &TillConnection;
    }
    void TearDown() override {
        // Cleared before the base class tears down, so the global does not outlive the connection
        // it points to.
        gConexaoPrincipal = nullptr;
        TillDatabaseTest::TearDown();
    }
    // Just the id, the receipt number and the confirmation vary; the other columns get fixed
    // values.
    void Zelimo(int id, int coo, const char *confirmada) {
        Exec(QStringLiteral(
                 "insert into zelimo (id, idcliente, id_vendedor, id_classificacao, idempresa, coo, "
                 "confirmada) values (%1, 1, 1, 1, 1, %2, '%3')")
                 .arg(id)
                 .arg(coo)
                 .arg(QString::fromLatin1(confirmada)));
    }
    void Controle(int id, int coo, const char *sigla, const char *data) {
        Exec(QStringLiteral(
                 "insert into controledocecf (id, coo, sigla, data, idempresa) values (%1, %2, '%3', "
                 "'%4', 1)")
                 .arg(id)
                 .arg(coo)
                 .arg(QString::fromLatin1(sigla), QString::fromLatin1(data)));
    }
    // Fixes today, which decides which receipt-opening rows count in the check below.
    TestClock Clock; // 15/01/2025
    TFuncoesPAF PAF;
};

} // namespace

TEST_F(FuncoesPAFBanco, ClosedReceiptCheck) {
    // Starts at a value that no row has, so the 0 expected next must have been written by the
    // method.
    int id = -1;
    // No receipt-opening row today: it looks for a zelimo with receipt number 0.
    EXPECT_TRUE(PAF.VerificaCupomFiscalFechado(id));
    EXPECT_EQ(id, 0);
    Zelimo(10, 0, "N");
    EXPECT_FALSE(PAF.VerificaCupomFiscalFechado(id));
    EXPECT_EQ(id, 10);

    // Of the three rows, 55 alone is both RV and dated today. The 99 has another sigla and the 77
    // is from the day before, so neither may be picked although both numbers are higher.
    Controle(1, 55, "RV", "2025-01-15");
    Controle(2, 99, "RG", "2025-01-15");
    Controle(3, 77, "RV", "2025-01-14");
    EXPECT_TRUE(PAF.VerificaCupomFiscalFechado(id)) << "no zelimo with receipt 55";
    EXPECT_EQ(id, 0);
    Zelimo(11, 55, "S");
    EXPECT_TRUE(PAF.VerificaCupomFiscalFechado(id));
    EXPECT_EQ(id, 11);
    // The same row gives the opposite answer once unconfirmed. The return value tells whether it
    // is confirmed, while id names the row found in both cases.
    Exec(QStringLiteral("update zelimo set confirmada = 'N' where id = 11"));
    EXPECT_FALSE(PAF.VerificaCupomFiscalFechado(id));
    EXPECT_EQ(id, 11);
}

TEST_F(FuncoesPAFBanco, DeletingPaymentsOfAZelimo) {
    Zelimo(10, 1, "N");
    Zelimo(20, 2, "N");
    int n = 0;
    // Zelimo 10 gets one confirmed and two unconfirmed payments, and 20 gets one unconfirmed.
    for (auto [zelimo, confirmado] :
         {std::pair{10, "S"}, std::pair{10, "N"}, std::pair{10, "N"}, std::pair{20, "N"}})
        Exec(QStringLiteral(
                 "insert into zelimo_formapag (id, idzelimo, vincular, confirmado) values (%1, %2, 'N', "
                 "'%3')")
                 .arg(++n)
                 .arg(zelimo)
                 .arg(QString::fromLatin1(confirmado)));
    // With false the confirmed payment stays: 3 rows less the 2 unconfirmed leave 1. With true
    // that one goes as well.
    PAF.ApagarFormasPagCupom(10, false);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 10")).toInt(), 1);
    PAF.ApagarFormasPagCupom(10, true);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 10")).toInt(), 0);
    // The unconfirmed row of the other zelimo outlives both calls, so the deletion is bound to the
    // id given.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 20")).toInt(), 1);
}
