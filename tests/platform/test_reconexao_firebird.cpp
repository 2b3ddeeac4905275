// A till database reached through a Firebird server that goes away and comes back: each statement meanwhile
// fails in our words (never the client's English), the connection attaches again by itself once the server
// answers, its kept statements are prepared again on the new attachment, and a transaction the server lost
// leaves nothing behind.
#include "EsperaConexao.h"
#include "FbServer.h"
#include "LeituraFirebird.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <thread>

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
    // The step fails with the connection's own words, whatever the client said: by default those of a server
    // that went away in the middle of the step.
    static void FalhaPerdida(const std::function<void()> &passo, const char *oque,
                             const QString &texto = EConexaoPerdida::Texto()) {
        SCOPED_TRACE(oque);
        try {
            passo();
            ADD_FAILURE() << "went through with the server gone";
        } catch (const EConexaoPerdida &e) {
            EXPECT_EQ(e.Message(), texto);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "another error: " << e.what();
        }
    }
    // The words of a server that refuses the connection (stopped, nothing listening): out of reach.
    QString Recusado() const {
        QString servidor;
        EhBancoServidor(Conexao.Database, &servidor);
        return QStringLiteral("O servidor do banco de dados %1 não está acessível: a conexão foi recusada. "
                              "Verifique a rede e se o servidor está ligado, e tente novamente.")
            .arg(servidor);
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
    // Each step attaches again first, and the stopped server refuses it: out of reach, not silent.
    FalhaPerdida([&] { Conta(); }, "a read", Recusado());
    FalhaPerdida([&] { Conta(); }, "the next read", Recusado());
    FalhaPerdida([&] { Conexao.StartTransaction(); }, "a transaction begun", Recusado());
    EXPECT_FALSE(Conexao.InTransaction());
    FalhaPerdida([&] { Conexao.ExecuteDirect(QStringLiteral("INSERT INTO TR VALUES (9, 'NOVE')")); },
                 "a write outside a transaction", Recusado());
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

// ---- A server held still --------------------------------------------------------------------------------

// The server held still (SIGSTOP) for as long as the object lives, as a server that hangs: its connections
// stay open and nothing on them is answered.
class ServidorParado {
public:
    explicit ServidorParado(FbServer *servidor) : FServidor(servidor) { FServidor->Suspende(); }
    ~ServidorParado() { Solta(); }
    ServidorParado(const ServidorParado &) = delete;
    ServidorParado &operator=(const ServidorParado &) = delete;
    void Solta() {
        if (FServidor) FServidor->Continua();
        FServidor = nullptr;
    }
    // The cashier reads the message before the next step: the server found silent is asked again only then.
    static void ProximoPasso() {
        std::this_thread::sleep_for(std::chrono::milliseconds(cSilencioServidorMs));
    }

private:
    FbServer *FServidor;
};

// The bound of a call on the server, short for the tests, and what a step may take beyond it, as the cashier
// is promised: the server asked whether it is there, the cancel, the attachment dropped and what follows.
constexpr int cRespostaMs = 2000;
constexpr qint64 cAlemDoLimiteMs = 5000;
static_assert(TEsperaServidor::cEsperaSondaMs + TEsperaServidor::cEsperaCancelamentoMs < cAlemDoLimiteMs);

class ServidorParadoTest : public ReconexaoFirebirdTest {
protected:
    void SetUp() override {
        ReconexaoFirebirdTest::SetUp();
        if (HasFatalFailure()) return;
        Conexao.Close();
        Conexao.ResponseTimeout = cRespostaMs;
        ASSERT_NO_THROW(Conexao.Open());
    }
    // The step, run while the server is held still (from `paradoMs` on), fails within the bound in our words
    // naming the step.
    void SemResposta(const std::function<void()> &passo, const QString &etapa, int paradoMs = 0) {
        QElapsedTimer relogio;
        relogio.start();
        try {
            passo();
            ADD_FAILURE() << "went through with the server held still";
        } catch (const EServidorSemResposta &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("O servidor do banco de dados não respondeu em 2 segundos e %1. "
                                     "Tente novamente.")
                          .arg(etapa));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "another error: " << e.what();
        }
        EXPECT_GE(relogio.elapsed(), paradoMs + cRespostaMs);
        EXPECT_LT(relogio.elapsed(), paradoMs + cRespostaMs + cAlemDoLimiteMs);
    }
};

TEST_F(ServidorParadoTest, EachStepIsGivenUpAtTheBoundAndOnceTheServerAnswersTheTillGoesOnWhole) {
    // Each step with the server held still, and what the database holds once it answers again: a transaction
    // whose commit went unanswered is there whole or not at all.
    struct TCaso {
        const char *Passo;
        const char *Etapa;
        std::function<void(TSQLConnection &)> Antes; // with the server answering
        std::function<void(TSQLConnection &)> Faz;   // held still
    };
    const auto insere = [](TSQLConnection &c) {
        c.StartTransaction();
        c.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {7, QStringLiteral("SETE")});
        c.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {8, QStringLiteral("OITO")});
    };
    const TCaso casos[] = {
        {"a read", "a leitura dos dados não foi concluída", nullptr,
         [](TSQLConnection &c) { c.Abre(QStringLiteral("SELECT COUNT(*) FROM TR")); }},
        {"a statement in a transaction", "o comando não foi concluído",
         [](TSQLConnection &c) { c.StartTransaction(); },
         [](TSQLConnection &c) { c.Executa(QStringLiteral("UPDATE TR SET V = 'UNO' WHERE ID = 1")); }},
        {"a transaction begun", "o início da gravação não foi concluído", nullptr,
         [](TSQLConnection &c) { c.StartTransaction(); }},
        {"a commit", "a confirmação da gravação não foi concluída", insere,
         [](TSQLConnection &c) { c.Commit(); }},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.Passo);
        if (caso.Antes) caso.Antes(Conexao);
        {
            ServidorParado parado(Servidor);
            SemResposta([&] { caso.Faz(Conexao); }, QString::fromUtf8(caso.Etapa));
            EXPECT_NO_THROW(Conexao.Rollback());
            EXPECT_FALSE(Conexao.InTransaction());
        }
        // No restart of the till: the next step attaches again.
        ServidorParado::ProximoPasso();
        const int novas = Conta(QStringLiteral(" WHERE ID IN (7, 8)"));
        EXPECT_TRUE(novas == 0 || novas == 2) << novas;
        EXPECT_EQ(Conta(QStringLiteral(" WHERE V = 'UNO'")), 0);
        Conexao.ExecuteDirect(QStringLiteral("DELETE FROM TR WHERE ID IN (7, 8)"));
        EXPECT_EQ(Conta(), 1);
    }
}

TEST_F(ServidorParadoTest, AWaitOnAHeldRowIsGivenUpAtTheServersBoundWhateverTheRowWaitsBound) {
    // The row wait's own bound is far off: a server that answers keeps the statement waiting on the row (it
    // is asked at each bound and answers), one held still has it given up at the server's bound.
    Conexao.Close();
    Conexao.LockTimeout = 60000;
    ASSERT_NO_THROW(Conexao.Open());
    TSQLConnection trava;
    trava.DriverName = Conexao.DriverName;
    trava.Database = Conexao.Database;
    trava.User_Name = Conexao.User_Name;
    trava.Password = Conexao.Password;
    trava.StartTransaction();
    trava.Executa(QStringLiteral("UPDATE TR SET V = 'TRAVADO' WHERE ID = 1"));
    Conexao.StartTransaction();
    // Asked at its first bound, the server answers: the wait goes on past it, until the server is held still.
    static constexpr int cParadoMs = cRespostaMs * 2;
    std::thread parada([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(cParadoMs));
        Servidor->Suspende();
    });
    SemResposta([&] { Conexao.Executa(QStringLiteral("UPDATE TR SET V = 'UNO' WHERE ID = 1")); },
                QStringLiteral("o comando não foi concluído"), cParadoMs);
    parada.join();
    Servidor->Continua();
    EXPECT_NO_THROW(Conexao.Rollback());
    ServidorParado::ProximoPasso();
    trava.Rollback();
    EXPECT_EQ(Conta(QStringLiteral(" WHERE V = 'UM'")), 1);
}

TEST_F(ServidorParadoTest, AStepThatGoesOnAfterItsServerWasFoundSilentEndsWithinTheBoundPlusFiveSeconds) {
    // As a closing: its commit left unanswered, then the undoing, the zelimo read again (the attachment
    // checked, a connect again), a look at the tables database on the same server and a new transaction:
    // only the first waits for the server.
    TSQLConnection mesas;
    mesas.DriverName = Conexao.DriverName;
    mesas.Database = Conexao.Database;
    mesas.User_Name = Conexao.User_Name;
    mesas.Password = Conexao.Password;
    mesas.ConnectTimeout = Conexao.ConnectTimeout;
    mesas.ResponseTimeout = cRespostaMs;
    ASSERT_NO_THROW(mesas.Open());
    EXPECT_EQ(Escalar(mesas, QStringLiteral("SELECT COUNT(*) FROM TR")).toInt(), 1);
    Conexao.StartTransaction();
    Conexao.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {7, QStringLiteral("SETE")});
    QElapsedTimer relogio;
    {
        ServidorParado parado(Servidor);
        relogio.start();
        SemResposta([&] { Conexao.Commit(); }, QStringLiteral("a confirmação da gravação não foi concluída"));
        EXPECT_NO_THROW(Conexao.Rollback());
        FalhaPerdida([&] { Conta(); }, "the zelimo read again");
        FalhaPerdida([&] { Conta(); }, "and once more");
        FalhaPerdida([&] { Escalar(mesas, QStringLiteral("SELECT COUNT(*) FROM TR")); },
                     "the tables database");
        FalhaPerdida([&] { Conexao.StartTransaction(); }, "a transaction begun");
        EXPECT_LT(relogio.elapsed(), cRespostaMs + cAlemDoLimiteMs);
    }
    // Once the cashier has read the message, the next step attaches again and finds the commit's outcome.
    ServidorParado::ProximoPasso();
    const int novas = Conta(QStringLiteral(" WHERE ID = 7"));
    EXPECT_TRUE(novas == 0 || novas == 1) << novas;
    EXPECT_EQ(Escalar(mesas, QStringLiteral("SELECT COUNT(*) FROM TR WHERE ID = 1")).toInt(), 1);
}

TEST_F(ServidorParadoTest, TheEmbeddedEngineHasNoServerToWaitFor) {
    // A bound far below what a statement takes cuts nothing on a file the embedded engine opens.
    TSQLConnection local;
    local.DriverName = QStringLiteral("Firebird");
    local.Database = Till.Path();
    local.User_Name = QStringLiteral("SYSDBA");
    local.ResponseTimeout = 1;
    ASSERT_NO_THROW(local.Open());
    local.ExecuteDirect(QStringLiteral("CREATE TABLE TR (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"));
    for (int i = 0; i < 3; ++i) {
        auto l = local.Abre(QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B"));
        ASSERT_TRUE(l && l->Proxima());
        EXPECT_GT(l->Valor(0).toLongLong(), 0);
    }
    local.StartTransaction();
    EXPECT_EQ(local.Executa(QStringLiteral("INSERT INTO TR VALUES (?, ?)"), {9, QStringLiteral("NOVE")}), 1);
    local.Commit();
    EXPECT_EQ(Escalar(local, QStringLiteral("SELECT COUNT(*) FROM TR WHERE ID = 9")).toInt(), 1);
}

} // namespace
