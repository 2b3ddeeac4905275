// Instalments of a zelimo: due dates, numbering, no instalment, a failure that leaves nothing behind; the
// settlement mode's amount and cash movement.
#include "DmVarnelTest.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

namespace {

class ContasTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        Clock.Set(TestClock::At(2025, 3, 10, 9, 0));
    }
    struct Conta {
        QString numconta;
        int serie;
        QString vencimento;
        int idzelimo;
    };
    std::vector<Conta> Contas() {
        std::vector<Conta> r;
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SQL().Add(QStringLiteral("select numconta, serie, data_venc, idzelimo from contas order by id"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r.push_back({q.Fields(0)->AsString(), q.Fields(1)->AsInteger(),
                         DateToStr(q.Fields(2)->AsDateTime()), q.Fields(3)->AsInteger()});
        return r;
    }
};

} // namespace

TEST_F(ContasTest, DueDatesAndNumbering) {
    struct Caso {
        qint64 sequencia;
        const char *numeros[3];
    };
    const Caso casos[] = {
        {0, {"0000000057", "0000000057", "0000000057"}},
        {100, {"0000000100", "0000000101", "0000000102"}},
    };
    for (const Caso &c : casos) {
        Exec(QStringLiteral("delete from contas"));
        ASSERT_TRUE(Dm->Gerar_Contas(0, 57, 0, 4, 3, 30, QStringLiteral("MARIA"), QString(),
                                     TestClock::At(2025, 3, 10), 33.33, c.sequencia));
        const auto contas = Contas();
        ASSERT_EQ(contas.size(), 3u);
        const char *vencimentos[] = {"09/04/2025", "09/05/2025", "08/06/2025"};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(contas[k].numconta, QLatin1String(c.numeros[k])) << c.sequencia;
            EXPECT_EQ(contas[k].serie, k + 1);
            EXPECT_EQ(contas[k].vencimento, QLatin1String(vencimentos[k]));
        }
    }
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().Add(
        QStringLiteral("select tipo, status, valor_conta, contato, idcontato, idos, idempresa, data_lanc "
                       "from contas"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 0);
    EXPECT_EQ(q.Fields(1)->AsInteger(), 0);
    EXPECT_DOUBLE_EQ(q.Fields(2)->AsFloat(), 33.33);
    EXPECT_EQ(q.Fields(3)->AsString(), QStringLiteral("MARIA"));
    EXPECT_EQ(q.Fields(4)->AsInteger(), 4);
    EXPECT_EQ(q.Fields(5)->AsInteger(), 0);
    EXPECT_EQ(q.Fields(6)->AsInteger(), 1);
    EXPECT_EQ(q.Fields(7)->AsDateTime(), TestClock::At(2025, 3, 10));
}

TEST_F(ContasTest, NoInstalmentWritesNothing) {
    EXPECT_TRUE(Dm->Gerar_Contas(0, 57, 0, 4, 0, 30, QStringLiteral("MARIA"), QString(),
                                 TestClock::At(2025, 3, 10), 0, 0));
    EXPECT_TRUE(Contas().empty());
}

TEST_F(ContasTest, FailedInstalmentsAreNotSavedWithTheNextZelimo) {
    // The database refuses the amount, so the save of the instalments fails.
    Dialogs.ExpectAnyBox(); // the save routine shows the refusal
    Exec(QStringLiteral("alter table contas add constraint ck_contas_teste check (valor_conta < 1000)"));
    EXPECT_FALSE(Dm->Gerar_Contas(0, 57, 0, 4, 2, 30, QStringLiteral("MARIA"), QString(),
                                  TestClock::At(2025, 3, 10), 5000, 0));
    EXPECT_TRUE(Contas().empty());
    ASSERT_TRUE(Dm->Gerar_Contas(0, 58, 0, 4, 1, 30, QStringLiteral("JOAO"), QString(),
                                 TestClock::At(2025, 3, 10), 10, 0));
    const auto contas = Contas();
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0].idzelimo, 58);
}

TEST_F(ContasTest, SettlementBooksTheSettledAmountInTheCashSession) {
    Exec(
        QStringLiteral("insert into caixa (id, data_abertura, idfunc, fechado, idempresa, caixa, idoperador) "
                       "values (1, '2025-03-10', 3, 'N', 1, '001', 7)"));
    Dm->PAFECF->gCaixa = QStringLiteral("001");
    ASSERT_TRUE(Dm->Dados_Caixa(TestClock::At(2025, 3, 10), true));
    ASSERT_TRUE(Dm->Gerar_Contas(0, 57, 0, 4, 1, 30, QStringLiteral("MARIA"), QString(),
                                 TestClock::At(2025, 3, 10), 100, 0));
    const int id = Scalar(QStringLiteral("select id from contas")).toInt();
    Dm->sProcessoQui = 1;
    ASSERT_TRUE(Dm->Dados_Contas(id));
    Dm->CdsContas->Edit();
    Dm->CdsContas->FieldByName(QStringLiteral("VALOR_DESCONTO"))->SetAsFloat(10);
    Dm->CdsContas->FieldByName(QStringLiteral("JUROS"))->SetAsFloat(2.5);
    ASSERT_TRUE(GravaTransacao(Dm->CdsContas));
    Dm->sProcessoQui = 0;
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select valor_quitato from contas")).toDouble(), 92.5);
    EXPECT_EQ(Scalar(QStringLiteral("select status from contas")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select historico from caixa_mov")).toString(),
              QStringLiteral("RECBTO CONTA No 0000000057/1, VENC: 09/04/2025"));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select valor from caixa_mov")).toDouble(), 92.5);
}
