// The bound of each statement on a PostgreSQL connection: a server that took the connection and answered a
// first statement, then fell silent behind a machine that still acknowledges packets (a bridge that stops
// forwarding), fails every road a statement takes to it with the bound's message, well before the client
// library would give up (never); a server that is only slow has its statement cancelled and goes on serving.
// Connections carry the client library's keepalives and TCP user timeout.
#include "ComandoPostgres.h"
#include "EsperaComando.h"
#include "LeituraFirebird.h"
#include "PgServer.h"
#include "PonteMuda.h"
#include "SqlExpr.h"

#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <QElapsedTimer>
#include <QSqlQuery>

namespace {

constexpr int cPrazoMs = 2000;
constexpr qint64 cLimiteMs = 60000; // far beyond the bound and the cancel's wait, on a loaded machine

class EsperaComandoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pg.Create());
        ASSERT_TRUE(Pg.Exec(QStringLiteral("create table mudo (id integer primary key, texto varchar(20));"
                                           "insert into mudo values (1, 'um')")));
    }
    // A connection through the bridge, opened and answered once.
    void Conecta(TSQLConnection &c, PonteMuda &ponte) {
        Pg.ConfigureConnection(c);
        c.Port = ponte.Porta();
        DefineEsperasPostgres(&c, cPrazoMs, 20);
        c.Open();
        auto linhas = c.Abre(QStringLiteral("select 1"));
        ASSERT_TRUE(linhas && linhas->Proxima());
    }
    QString Mensagem(const PonteMuda &ponte) const {
        return MensagemComandoSemResposta(QStringLiteral("127.0.0.1:%1").arg(ponte.Porta()), cPrazoMs);
    }
    int Linhas(const QString &onde) {
        QSqlDatabase db = Pg.Open(QStringLiteral("conta%1").arg(++FConsultas));
        QSqlQuery q(db);
        q.exec(QStringLiteral("select count(*) from mudo where ") + onde);
        return q.next() ? q.value(0).toInt() : -1;
    }

    PgServer Pg;

private:
    int FConsultas = 0;
};

} // namespace

TEST_F(EsperaComandoTest, EveryRoadOfAStatementToASilentServerEndsAtTheBound) {
    const struct {
        const char *nome;
        std::function<void(TSQLConnection &)> passo;
    } casos[] = {
        {"select through a query",
         [](TSQLConnection &c) {
             TSQLQuery q;
             q.SQLConnection = &c;
             q.SQL().Add(QStringLiteral("select * from mudo where id = :pID"));
             q.ParamByName(QStringLiteral("pID"))->SetAsInteger(1);
             q.Open();
         }},
        {"statement without values", [](TSQLConnection &c) { c.ExecuteDirect(QStringLiteral("delete from mudo")); }},
        {"statement with values",
         [](TSQLConnection &c) {
             c.Executa(QStringLiteral("insert into mudo values (?, ?)"), {2, QStringLiteral("dois")});
         }},
        {"commit of a transaction",
         [](TSQLConnection &c) {
             c.StartTransaction();
             c.Executa(QStringLiteral("insert into mudo values (?, ?)"), {3, QStringLiteral("tres")});
             c.Executa(QStringLiteral("update mudo set texto = 'mudo' where id = 1"));
             c.Commit();
         }},
        {"client-library statement",
         [](TSQLConnection &c) {
             TComandoPostgres comando(c.Handle(), QStringLiteral("update mudo set texto = ? where id = 1"),
                                      EsperaComandoMs(&c));
             comando.Executa({QStringLiteral("silencio")});
         }},
        {"client-library cursor",
         [](TSQLConnection &c) {
             c.StartTransaction();
             TCursorPostgres cursor(c.Handle(), "leitura_muda", QStringLiteral("select * from mudo"), 10,
                                    EsperaComandoMs(&c));
             cursor.Proximo();
         }},
    };
    // The text that silences the bridge: each case's last statement.
    const char *gatilhos[] = {"from mudo where", "delete from mudo", "insert into mudo", "COMMIT",
                              "silencio", "fetch forward"};
    for (size_t i = 0; i < std::size(casos); ++i) {
        PonteMuda ponte(Pg.Port());
        ASSERT_TRUE(ponte.Escutando());
        ponte.SilenciaAo(gatilhos[i]);
        TSQLConnection c;
        Conecta(c, ponte);
        QElapsedTimer relogio;
        relogio.start();
        QString texto;
        try {
            casos[i].passo(c);
        } catch (const Exception &e) {
            texto = e.Message();
        }
        const qint64 ms = relogio.elapsed();
        EXPECT_TRUE(ponte.Silenciosa()) << casos[i].nome;
        EXPECT_EQ(texto, Mensagem(ponte)) << casos[i].nome;
        EXPECT_GE(ms, cPrazoMs - 100) << casos[i].nome;
        EXPECT_LT(ms, cLimiteMs) << casos[i].nome;
        try {
            if (c.InTransaction()) c.Rollback(); // a connection lost takes its transaction with it
        } catch (const Exception &e) {
            ADD_FAILURE() << casos[i].nome << ": " << e.Message().toStdString();
        }
        // Nothing half done: what the silent server never answered is not on it.
        EXPECT_EQ(Linhas(QStringLiteral("id = 1 and texto = 'um'")), 1) << casos[i].nome;
        EXPECT_EQ(Linhas(QStringLiteral("id <> 1")), 0) << casos[i].nome;
    }
}

// The connection the watch dropped is closed, and opened again at its next use.
TEST_F(EsperaComandoTest, ADroppedConnectionOpensAgainAtItsNextUse) {
    PonteMuda ponte(Pg.Port());
    ponte.SilenciaAo("from mudo");
    TSQLConnection c;
    Conecta(c, ponte);
    EXPECT_THROW(c.Executa(QStringLiteral("delete from mudo")), EDatabaseError);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(c.InTransaction());
    c.Port = Pg.Port(); // the server reached again
    EXPECT_EQ(c.Executa(QStringLiteral("update mudo set texto = 'de novo' where id = 1")), 1);
}

// A server that is there but slow has the statement cancelled at the bound: the same message, and the
// connection is opened again at its next use, which the cancel cannot reach.
TEST_F(EsperaComandoTest, ASlowServerHasTheStatementCancelledAndServesOn) {
    TSQLConnection c;
    Pg.ConfigureConnection(c);
    DefineEsperasPostgres(&c, cPrazoMs, 20);
    QElapsedTimer relogio;
    relogio.start();
    QString texto;
    try {
        c.Executa(QStringLiteral("select pg_sleep(120)"));
    } catch (const EDatabaseError &e) {
        texto = e.Message();
    }
    EXPECT_EQ(texto, MensagemComandoSemResposta(QStringLiteral("127.0.0.1:%1").arg(Pg.Port()), cPrazoMs));
    EXPECT_LT(relogio.elapsed(), cLimiteMs);
    EXPECT_FALSE(c.Connected());
    auto linhas = c.Abre(QStringLiteral("select texto from mudo where id = 1"));
    ASSERT_TRUE(linhas && linhas->Proxima());
    EXPECT_EQ(linhas->Valor(0).toString(), QStringLiteral("um"));
}

TEST_F(EsperaComandoTest, ConnectionsCarryKeepalivesAndTheUserTimeout) {
    TSQLConnection c;
    Pg.ConfigureConnection(c);
    DefineEsperasPostgres(&c, 30000, 20);
    c.Open();
    PGconn *pg = ConexaoPostgres(c.Handle());
    ASSERT_NE(pg, nullptr);
    QStringList dadas;
    PQconninfoOption *opcoes = PQconninfo(pg);
    for (PQconninfoOption *o = opcoes; o && o->keyword; ++o)
        if (o->val && (QByteArray(o->keyword).contains("keepalives") || QByteArray(o->keyword).contains("tcp_")))
            dadas << QStringLiteral("%1=%2").arg(QLatin1String(o->keyword), QLatin1String(o->val));
    PQconninfoFree(opcoes);
    dadas.sort();
    EXPECT_EQ(dadas, (QStringList{"keepalives=1", "keepalives_count=3", "keepalives_idle=10",
                                  "keepalives_interval=3", "tcp_user_timeout=20000"}));
}

TEST(OpcoesRede, FromTheWaitAndOnlyWhatIsNotGiven) {
    const struct {
        int segundos;
        const char *dadas;
        const char *esperadas;
    } casos[] = {
        {20, "", "keepalives=1;keepalives_idle=10;keepalives_interval=3;keepalives_count=3;tcp_user_timeout=20000"},
        {1, "", "keepalives=1;keepalives_idle=1;keepalives_interval=1;keepalives_count=3;tcp_user_timeout=1000"},
        {60, "connect_timeout=5;keepalives_idle=7", "keepalives=1;keepalives_interval=10;keepalives_count=3;tcp_user_timeout=60000"},
        {0, "", ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(OpcoesRede(caso.segundos, QString::fromLatin1(caso.dadas)), QString::fromLatin1(caso.esperadas))
            << caso.segundos << " " << caso.dadas;
}
