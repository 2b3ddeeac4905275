// Cash sessions: the open-session and today's-session queries, the closing, the withdrawal threshold, the
// movement defaults and by statement, and the database's refusal to delete a supply or withdrawal.
#include "DmVarnelTest.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

namespace {

const TDateTime kHoje = TestClock::At(2025, 1, 15);
const TDateTime kOntem = TestClock::At(2025, 1, 14);

class CaixaTest : public DmVarnelTest {
public:
    void SetUp() override {
        DmVarnelTest::SetUp();
        Clock.Set(TestClock::At(2025, 1, 15, 10, 30));
        Dm->PAFECF->gCaixa = QStringLiteral("001");
        Exec(QStringLiteral(
            "insert into usuarios (id, usuario, nome_usuario, ativo, tipo_usuario, id_funcionario) "
            "values (7, 'ANA', 'ANA LIMA', 'S', 0, 3)"));
        Exec(QStringLiteral(
            "insert into usuarios (id, usuario, nome_usuario, ativo, tipo_usuario, id_funcionario) "
            "values (8, 'BETO', 'BETO SOUZA', 'S', 0, 4)"));
    }
    static QString Dia(TDateTime d) { return DateTimeToQDateTime(d).toString(QStringLiteral("yyyy-MM-dd")); }
    // A session row as the opening leaves it, written by statement.
    void Sessao(int id, TDateTime abertura, int operador, const char *fechado = "N",
                const char *caixa = "001") {
        Exec(QStringLiteral(
                 "insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, fechado, "
                 "idempresa, caixa, idoperador) values (%1, '%2', '1899-12-30 08:00:00', 0, 3, '%3', 1, "
                 "'%4', %5)")
                 .arg(id)
                 .arg(Dia(abertura), QLatin1String(fechado), QLatin1String(caixa))
                 .arg(operador));
    }
    void Movimento(int id, int caixa, TDateTime data, const char *dc, double valor,
                   const char *idzelimo = "null") {
        Exec(QStringLiteral(
                 "insert into caixa_mov (id, id_caixa, data_mov, historico, origem, dc, valor, idfunc, "
                 "idzelimo) values (%1, %2, '%3', 'SUPRIMENTO DE CAIXA', 'MOVIMENTO', '%4', %5, 3, %6)")
                 .arg(id)
                 .arg(caixa)
                 .arg(Dia(data), QLatin1String(dc))
                 .arg(valor)
                 .arg(QLatin1String(idzelimo)));
    }
};

} // namespace

TEST_F(CaixaTest, OpenSessionOfTheTill) {
    struct Caso {
        const char *nome;
        std::function<void(CaixaTest &)> prepara;
        bool aberto;
        const char *operador;
        TDateTime data;
    };
    const Caso casos[] = {
        {"nenhum", [](CaixaTest &) {}, false, "", 0},
        {"de ontem", [](CaixaTest &t) { t.Sessao(1, kOntem, 7); }, true, "ANA LIMA", kOntem},
        {"de outro operador", [](CaixaTest &t) { t.Sessao(1, kHoje, 8); }, true, "BETO SOUZA", kHoje},
        {"dois abertos: o de menor id", [](CaixaTest &t) { t.Sessao(5, kHoje, 8), t.Sessao(2, kOntem, 7); },
         true, "ANA LIMA", kOntem},
        {"fechado ou de outro caixa",
         [](CaixaTest &t) { t.Sessao(1, kHoje, 7, "S"), t.Sessao(2, kHoje, 7, "N", "002"); }, false, "", 0},
    };
    for (const Caso &c : casos) {
        Exec(QStringLiteral("delete from caixa"));
        c.prepara(*this);
        QString nome = QStringLiteral("x");
        TDateTime data = -1;
        EXPECT_EQ(Dm->VerificaCaixaAberto(nome, data), c.aberto) << c.nome;
        EXPECT_EQ(nome, QString::fromUtf8(c.operador)) << c.nome;
        EXPECT_EQ(data, c.data) << c.nome;
    }
}

TEST_F(CaixaTest, YesterdaysSessionIsNotAnOpenSessionOfToday) {
    Sessao(1, kOntem, 7);
    EXPECT_FALSE(Dm->Dados_Caixa(kHoje, true));
    EXPECT_TRUE(Dm->Dados_Caixa(kOntem, true));
    Sessao(2, kHoje, 7, "S");
    EXPECT_FALSE(Dm->Dados_Caixa(kHoje, true));
    EXPECT_TRUE(Dm->Dados_Caixa(kHoje, false));
}

TEST_F(CaixaTest, TillNumberWithAQuoteIsAValueNotSql) {
    Sessao(1, kHoje, 7);
    Dm->PAFECF->gCaixa = QStringLiteral("0' or '1'='1");
    QString nome;
    TDateTime data = 0;
    EXPECT_FALSE(Dm->VerificaCaixaAberto(nome, data));
    EXPECT_FALSE(Dm->Dados_Caixa(kHoje, false));
}

TEST_F(CaixaTest, TodaysSessionByTheDatabaseClock) {
    Exec(
        QStringLiteral("insert into caixa (id, data_abertura, idfunc, fechado, idempresa, caixa, idoperador) "
                       "values (4, current_date, 3, 'S', 1, '001', 8)"));
    QString nome;
    int id = 0;
    ASSERT_TRUE(Dm->RetornaDadosCaixa(nome, id));
    EXPECT_EQ(id, 4);
    EXPECT_EQ(nome, QStringLiteral("BETO SOUZA"));
    Exec(QStringLiteral("delete from caixa"));
    EXPECT_FALSE(Dm->RetornaDadosCaixa(nome, id));
}

// The closing slip's session: the till's open one whatever its opening day (one kept open past midnight),
// else the one it closed last; another till's sessions never. Each case is a till of its own.
TEST_F(CaixaTest, TheClosingSlipTellsTheSessionOpenOrJustClosed) {
    // A session (id base + n) of the case's till.
    struct TCaixaCaso {
        CaixaTest &T;
        int Base;
        QByteArray Caixa;
        void Sessao(int n, TDateTime abertura, int operador, const char *fechado = "N") {
            T.Sessao(Base + n, abertura, operador, fechado, Caixa.constData());
        }
    };
    struct Caso {
        const char *nome;
        std::function<void(TCaixaCaso &)> prepara;
        int sessao; // its n; 0: none
        const char *operador;
    };
    const Caso casos[] = {
        {"nenhum", [](TCaixaCaso &) {}, 0, ""},
        {"aberto ontem", [](TCaixaCaso &c) { c.Sessao(3, kOntem, 8); }, 3, "BETO SOUZA"},
        {"fechado por ultimo",
         [](TCaixaCaso &c) {
             c.Sessao(2, kHoje, 7, "S");
             c.Sessao(5, kOntem, 8, "S");
         },
         5, "BETO SOUZA"},
        {"aberto depois de um fechado",
         [](TCaixaCaso &c) {
             c.Sessao(4, kOntem, 7, "S");
             c.Sessao(6, kHoje, 8);
         },
         6, "BETO SOUZA"},
        {"aberto antes de um fechado",
         [](TCaixaCaso &c) {
             c.Sessao(4, kOntem, 7);
             c.Sessao(6, kHoje, 8, "S");
         },
         4, "ANA LIMA"},
    };
    // Another till's open session, newer than every case's.
    Sessao(999, kHoje, 7, "N", "099");
    int k = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TCaixaCaso caso{*this, 100 * ++k, QByteArray::number(100 + k)};
        Dm->PAFECF->gCaixa = QString::fromLatin1(caso.Caixa);
        c.prepara(caso);
        QString nome;
        int id = 0;
        ASSERT_EQ(Dm->RetornaDadosCaixa(nome, id), c.sessao > 0);
        if (c.sessao == 0) continue;
        EXPECT_EQ(id, caso.Base + c.sessao);
        EXPECT_EQ(nome, QLatin1String(c.operador));
    }
}

TEST_F(CaixaTest, NewSessionAndMovementDefaults) {
    Dm->Dados_Caixa(kHoje, true);
    Dm->CdsCaixa->Append();
    TClientDataSet *c = Dm->CdsCaixa;
    EXPECT_GT(c->FieldByName(QStringLiteral("ID"))->AsInteger(), 0);
    EXPECT_EQ(c->FieldByName(QStringLiteral("DATA_ABERTURA"))->AsDateTime(), kHoje);
    EXPECT_NEAR(c->FieldByName(QStringLiteral("HORA_ABERTURA"))->AsDateTime(),
                TestClock::At(1899, 12, 30, 10, 30), 1e-9);
    EXPECT_EQ(c->FieldByName(QStringLiteral("FECHADO"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(c->FieldByName(QStringLiteral("IDEMPRESA"))->AsInteger(), 1);
    c->FieldByName(QStringLiteral("IDFUNC"))->SetAsInteger(3);
    c->FieldByName(QStringLiteral("IDOPERADOR"))->SetAsInteger(7);
    c->FieldByName(QStringLiteral("CAIXA"))->SetAsString(QStringLiteral("001"));
    ASSERT_TRUE(GravaTransacao(c));
    const int idCaixa = c->FieldByName(QStringLiteral("ID"))->AsInteger();

    Dm->Dados_CaixaMov(0);
    Dm->CdsCaixaMov->Append();
    TClientDataSet *m = Dm->CdsCaixaMov;
    EXPECT_EQ(m->FieldByName(QStringLiteral("ID_CAIXA"))->AsInteger(), idCaixa);
    EXPECT_EQ(m->FieldByName(QStringLiteral("IDFUNC"))->AsInteger(), 3);
    EXPECT_EQ(m->FieldByName(QStringLiteral("DATA_MOV"))->AsDateTime(), kHoje);
    m->FieldByName(QStringLiteral("HISTORICO"))->SetAsString(QStringLiteral("SANGRIA DE CAIXA"));
    m->FieldByName(QStringLiteral("ORIGEM"))->SetAsString(QStringLiteral("MOVIMENTO"));
    m->FieldByName(QStringLiteral("DC"))->SetAsString(QStringLiteral("D"));
    m->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(12.5);
    ASSERT_TRUE(GravaTransacao(m));
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa_mov")).toString(), QStringLiteral("N"));
    EXPECT_EQ(Scalar(QStringLiteral("select cast(hora_abertura as varchar(30)) from caixa")).toString(),
              QStringLiteral("1899-12-30 10:30:00.0000"));
}

TEST_F(CaixaTest, ClosingTheSessionOfADate) {
    struct Caso {
        const char *nome;
        TDateTime abertura, pedido;
        bool fecha;
        double saldo;
    };
    // The session's movements: 100 in and 30 out today, 40 in yesterday; every one of them counts, whatever
    // its day (a session opened yesterday holds today's too, as its drawer does).
    const Caso casos[] = {
        {"de hoje, data 0", kHoje, 0, true, 110},
        {"de hoje, data de hoje", kHoje, kHoje, true, 110},
        {"de ontem", kOntem, kOntem, true, 110},
        {"de ontem pedida hoje", kOntem, kHoje, false, 0},
    };
    for (const Caso &c : casos) {
        Exec(QStringLiteral("delete from caixa_mov where idzelimo = 1"));
        Exec(QStringLiteral("delete from caixa"));
        Sessao(1, c.abertura, 7);
        Movimento(1, 1, kHoje, "C", 100, "1");
        Movimento(2, 1, kHoje, "D", 30, "1");
        Movimento(3, 1, kOntem, "C", 40, "1");
        // Movements tied to no zelimo count in the totals; these are the zelimo-free ones of the table.
        Exec(QStringLiteral("update caixa_mov set idzelimo = null"));
        Dm->GravaFechamentoCaixaDiario(c.pedido);
        EXPECT_TRUE(Dialogs.Texts().isEmpty()) << c.nome;
        EXPECT_EQ(Scalar(QStringLiteral("select fechado from caixa")).toString(),
                  QString::fromLatin1(c.fecha ? "S" : "N"))
            << c.nome;
        if (c.fecha) {
            EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select valor_fechamento from caixa")).toDouble(), c.saldo)
                << c.nome;
            EXPECT_EQ(
                Scalar(QStringLiteral("select cast(cast(data_fechamento as date) as varchar(10)) from caixa"))
                    .toString(),
                QStringLiteral("2025-01-15"))
                << c.nome;
        } else {
            EXPECT_TRUE(Scalar(QStringLiteral("select data_fechamento from caixa")).isNull()) << c.nome;
        }
        // Supplies and withdrawals are refused deletion by the database itself.
        Exec(QStringLiteral("update caixa_mov set idzelimo = 1"));
    }
}

// A session kept open past midnight: its closing balance is the cash in its drawer, the sales, supplies
// and withdrawals of both days with every change handed back taken off; another session of the till and
// another till's session do not count.
TEST_F(CaixaTest, ClosingBalanceOfASessionKeptOpenPastMidnight) {
    Clock.Set(TestClock::At(2025, 1, 15, 2, 10));
    Sessao(1, kOntem, 7);
    Sessao(2, kOntem, 7, "S");
    Sessao(3, kOntem, 7, "N", "002");
    // zelimo, its session, the day of its movement, its payments (value, change, kind: 0 cash, 3 ticket).
    const struct {
        int Zelimo, Caixa;
        TDateTime Dia;
        const char *Pagamentos;
    } vendas[] = {
        {30, 1, kOntem, "(1, 30, 20, 5, 0)"},                   // 23:50, cash with change
        {31, 1, kHoje, "(2, 31, 20, 5, 3)"},                    // 00:10, a ticket with change
        {32, 1, kHoje, "(3, 32, 10, 0, 3), (4, 32, 10, 5, 0)"}, // mixed
        {33, 2, kOntem, "(5, 33, 500, 0, 0)"},                  // the closed session's
        {34, 3, kHoje, "(6, 34, 700, 0, 0)"},                   // the other till's
    };
    int id = 0;
    for (const auto &v : vendas) {
        for (const QString &sql : SqlZelimoComPagamentos(v.Zelimo, QString::fromLatin1(v.Pagamentos)))
            Exec(sql);
        Movimento(++id, v.Caixa, v.Dia, "C", 15, QByteArray::number(v.Zelimo).constData());
    }
    Movimento(++id, 1, kOntem, "C", 100); // the opening amount
    Movimento(++id, 1, kHoje, "D", 30);   // a withdrawal after midnight
    Movimento(++id, 1, kHoje, "D", 20);   // the closing's
    Dm->GravaFechamentoCaixaDiario(kOntem);
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select fechado from caixa where id = 1")).toString(),
              QStringLiteral("S"));
    // 100 + 20 + 10 in cash, 15 of change, 50 out.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select valor_fechamento from caixa where id = 1")).toDouble(),
                     65);
    EXPECT_EQ(Scalar(QStringLiteral("select fechado from caixa where id = 3")).toString(),
              QStringLiteral("N"));
}

TEST_F(CaixaTest, WithdrawalThreshold) {
    struct Caso {
        double retirada, entradas, saidas;
        bool acima;
    };
    // The default threshold (0) asks for a withdrawal whenever the balance is positive.
    const Caso casos[] = {{0, 0, 0, false},      {0, 0.01, 0, true}, {0, 5000, 0, true},
                          {0, 30, 30, false},    {0, 30, 40, false}, {50, 80, 30, false},
                          {50, 80.01, 30, true}, {50, 40, 0, false}, {0.01, 0.02, 0, true}};
    Sessao(1, kHoje, 7);
    int id = 0;
    for (const Caso &c : casos) {
        Exec(QStringLiteral("update caixa_mov set idzelimo = 1"));
        Exec(QStringLiteral("delete from caixa_mov"));
        Dm->PAFECF->Retirada = c.retirada;
        if (c.entradas > 0) Movimento(++id, 1, kHoje, "C", c.entradas);
        if (c.saidas > 0) Movimento(++id, 1, kHoje, "D", c.saidas);
        EXPECT_EQ(Dm->VerificaSaldoCaixaRetirada(), c.acima)
            << c.retirada << " " << c.entradas << " " << c.saidas;
    }
}

// After midnight the drawer still holds the evening's cash of the session kept open: the reminder weighs the
// whole session, and an older closed session or another till's do not count.
TEST_F(CaixaTest, WithdrawalThresholdOfASessionKeptOpenPastMidnight) {
    Clock.Set(TestClock::At(2025, 1, 15, 0, 30));
    Sessao(1, kOntem, 7, "S");
    Sessao(2, kOntem, 7);
    Sessao(3, kHoje, 7, "N", "002");
    Movimento(1, 1, kOntem, "C", 900);
    Movimento(2, 2, kOntem, "C", 80); // 23:00, before midnight
    Movimento(3, 3, kHoje, "C", 900);
    Dm->PAFECF->Retirada = 50;
    EXPECT_TRUE(Dm->VerificaSaldoCaixaRetirada());
    EXPECT_EQ(gTotalEntradasCaixa, Currency::FromDouble(80));
    Movimento(4, 2, kHoje, "D", 40); // a withdrawal after midnight
    EXPECT_FALSE(Dm->VerificaSaldoCaixaRetirada());
    Exec(QStringLiteral("update caixa set fechado = 'S' where id = 2"));
    EXPECT_FALSE(Dm->VerificaSaldoCaixaRetirada());
    EXPECT_EQ(gTotalEntradasCaixa, Currency());
}

TEST_F(CaixaTest, DeletingASupplyOrWithdrawalIsRefusedByTheDatabase) {
    Sessao(1, kHoje, 7);
    Movimento(1, 1, kHoje, "C", 10);
    Movimento(2, 1, kHoje, "D", 5, "0");
    Movimento(3, 1, kHoje, "C", 20, "9");
    for (int id : {1, 2}) {
        try {
            Exec(QStringLiteral("delete from caixa_mov where id = %1").arg(id));
            ADD_FAILURE() << "deleted " << id;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("NAO E PERMITIDO EXCLUIR SANGRIA OU SUPRIMENTO")))
                << e.Message().toStdString();
        }
    }
    EXPECT_NO_THROW(Exec(QStringLiteral("delete from caixa_mov where id = 3")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa_mov")).toInt(), 2);
}

TEST_F(CaixaTest, MovementByStatementOnTheCurrentSession) {
    Sessao(1, kHoje, 7);
    ASSERT_TRUE(Dm->Dados_Caixa(kHoje, true));
    EXPECT_TRUE(Dm->Grava_MovCaixa(QStringLiteral("RECBTO CONTA No 0000000057/1, VENC: 14/02/2025"),
                                   QStringLiteral("CONTAS A RECEBER"), QStringLiteral("C"),
                                   Currency::FromDouble(33.3333)));
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().Add(QStringLiteral("select id_caixa, data_mov, historico, origem, dc, valor, idfunc, idzelimo, "
                               "sincronizado from caixa_mov"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    EXPECT_EQ(q.Fields(1)->AsDateTime(), kHoje);
    EXPECT_EQ(q.Fields(2)->AsString(), QStringLiteral("RECBTO CONTA No 0000000057/1, VENC: 14/02/2025"));
    EXPECT_EQ(q.Fields(3)->AsString(), QStringLiteral("CONTAS A RECEBER"));
    EXPECT_EQ(q.Fields(4)->AsString(), QStringLiteral("C"));
    EXPECT_NEAR(q.Fields(5)->AsFloat(), 33.3333, 1e-9);
    EXPECT_EQ(q.Fields(6)->AsInteger(), 3);
    EXPECT_EQ(q.Fields(7)->AsInteger(), 0);
    EXPECT_EQ(q.Fields(8)->AsString(), QStringLiteral("N"));
    // A text longer than its column fails quietly.
    EXPECT_FALSE(Dm->Grava_MovCaixa(QString(80, QLatin1Char('X')), QStringLiteral("MOVIMENTO"),
                                    QStringLiteral("C"), Currency::FromDouble(1)));
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}
