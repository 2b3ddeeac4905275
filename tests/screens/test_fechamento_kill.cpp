// The booking of a sale is one till transaction: a process killed (SIGKILL) at any point of the booking
// leaves the sale wholly booked (confirmation, stock, receivables, cash movement) or not booked at all.
// The booking runs in a child process; the parent kills it at spread points and reads the database back.
#include "test_kill_fixture.h"

#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

namespace {

constexpr int cItens = 10;

// What a database holds of the sale, after the child ended or was killed.
struct TEstadoBaixa {
    QString Confirmada;
    int Movimentos = 0, Contas = 0, MovimentosEstoque = 0;
    double EstoqueBaixado = 0;
};

TEstadoBaixa LeEstado(const QString &banco) {
    TSQLConnection c;
    AbreBancoCaixa(c, banco);
    const auto escalar = [&c](const char *sql) { return Escalar(c, QString::fromLatin1(sql)); };
    TEstadoBaixa e;
    e.Confirmada = escalar("select max(confirmada) from zelimo").toString();
    e.Movimentos = escalar("select count(*) from caixa_mov where idzelimo > 0").toInt();
    e.Contas = escalar("select count(*) from contas").toInt();
    e.MovimentosEstoque = escalar("select count(*) from movimento_est").toInt();
    e.EstoqueBaixado = escalar("select sum(100 - quantidade) from estoque").toDouble();
    c.Close();
    return e;
}

} // namespace

class FechamentoKillTest : public KillTest {
protected:
    QString CasoFilho() const override { return QStringLiteral("FechamentoKillTest.DISABLED_FilhoBaixa"); }

    // The zelimo of ten products, one each, in a database ready to book it.
    void Prepara() {
        Exec(U("update zelimo_classificacao set baixar_estoque = 'S' where id = 1"));
        Exec(U("update or insert into forma_pagto (id, descricao, tipo_pagto, tipo_documento, gerar_conta, "
               "movimeno_caixa, "
               "ativo, forma_pagto, quant_pagtos) values (1, 'A PRAZO', 0, 0, 'S', 'S', 'T', 'A PRAZO', 3)"));
        SessaoAberta();
        for (int p = 11; p < 11 + cItens; ++p) {
            Produto({p, "", 1.0, "N", "N"});
            Exec(QStringLiteral("update produtos set ean13 = '%1', controlar_estoque = 'S' where id = %2")
                     .arg(QStringLiteral("%1").arg(p, 13, 10, QLatin1Char('0')))
                     .arg(p));
            Exec(QStringLiteral(
                     "insert into estoque (id, idempresa, idproduto, quantidade) values (%1, 1, %1, 100)")
                     .arg(p));
            Digita(QStringLiteral("%1").arg(p, 13, 10, QLatin1Char('0')));
            Tela->TimerItensTimer();
        }
        ASSERT_EQ(ItensGravados().size(), cItens);
    }
};

TEST_F(FechamentoKillTest, AKilledBookingLeavesTheSaleWholeOrAbsent) {
    Prepara();

    // One booking to its end: how long it takes, and what a whole booking leaves.
    ASSERT_NO_FATAL_FAILURE(CorreInteiro(60000));
    const TEstadoBaixa completo = LeEstado(Inteiro);
    ASSERT_EQ(completo.Confirmada, U("S"));
    ASSERT_EQ(completo.Movimentos, 1);
    ASSERT_EQ(completo.Contas, 3);
    ASSERT_EQ(completo.MovimentosEstoque, cItens);
    ASSERT_EQ(completo.EstoqueBaixado, double(cItens));

    // Kills spread over the booking's time; each leaves all of it or none of it.
    int inteiros = 0, ausentes = 0;
    // The early kills must catch the booking before its commit: narrower spreads until one does.
    ASSERT_NO_FATAL_FAILURE(MataAte(
        16,
        [&](const QString &banco) {
            const TEstadoBaixa e = LeEstado(banco);
            if (e.Confirmada == U("S")) {
                ++inteiros;
                EXPECT_EQ(e.Movimentos, completo.Movimentos);
                EXPECT_EQ(e.Contas, completo.Contas);
                EXPECT_EQ(e.MovimentosEstoque, completo.MovimentosEstoque);
                EXPECT_EQ(e.EstoqueBaixado, completo.EstoqueBaixado);
            } else {
                ++ausentes;
                EXPECT_EQ(e.Confirmada, U("N"));
                EXPECT_EQ(e.Movimentos, 0);
                EXPECT_EQ(e.Contas, 0);
                EXPECT_EQ(e.MovimentosEstoque, 0);
                EXPECT_EQ(e.EstoqueBaixado, 0.0);
            }
        },
        [&] { return ausentes > 0; }, 0.4));
    // The early kills caught the booking before its commit.
    EXPECT_GT(ausentes, 0);
    RecordProperty("inteiros", inteiros);
    RecordProperty("ausentes", ausentes);
}

// The child of the case above: books the sale of the database it is given, and says when it starts.
TEST_F(FechamentoKillTest, DISABLED_FilhoBaixa) {
    ASSERT_NO_FATAL_FAILURE(AbreModuloDoFilho());
    const int id = Scalar(U("select max(id) from zelimo")).toInt();
    ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
    AvisaPronto();
    TFrmEmiZelimo::BaixaVenda(*Dm);
    AvisaFeito();
}
