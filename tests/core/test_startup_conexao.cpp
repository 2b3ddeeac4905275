// The connection data module's start-up roads against real files, a real till database and the test
// PostgreSQL: the settings file, the question and the settings form, the tables database, the integration
// server and the invoice-number pool.
#include "EsperaComando.h"
#include "IniFiles.h"
#include "Paths.h"
#include "PgServer.h"
#include "PortaMuda.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "test_conexao_fixture.h"
#include "TillDatabase.h"
#include "uDmConexao.h"
#include "uFrmConfiguracao.h"
#include "uLibrary.h"
#include "uTextoINI.h"
#include "ZelimoTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>

namespace {

const QString cFalhaServidor =
    QStringLiteral("Houve uma falha ao tentar conectar a base de dados. Favor informar a suporte: ");
// A till with no integration server set is told so once at start, with where to set it.
const QString cSemServidor = cFalhaServidor + cServidorNaoConfigurado;
const QString cPergunta = QStringLiteral(
    "Houve uma falha ao conectar ao Banco de Dados (Sessão Dados). Deseja configurar a conexão?");

class StartupConexao : public ConexaoTest {
protected:
    // Each number of the pool is committed on its own: without forced writes a full top-up takes a second,
    // not a quarter of a minute. Before the file is first opened.
    void SemEscritaForcada() {
        ASSERT_EQ(QProcess::execute(QStringLiteral("gfix"),
                                    {QStringLiteral("-write"), QStringLiteral("async"),
                                     QStringLiteral("-user"), QStringLiteral("SYSDBA"), TillDatabasePath()}),
                  0);
    }
    void Grava(const QString &secao, const QString &chave, const QString &valor) {
        TIniFile(ConfigZel()).WriteString(secao, chave, valor);
    }
    QString Le(const QString &secao, const QString &chave) {
        return TIniFile(ConfigZel()).ReadString(secao, chave, QStringLiteral("<ausente>"));
    }
    // A settings file with the till and tables databases of the case and the given server block.
    void ConfigComServidor(const QString &driver, const QString &host, const QString &banco, bool puro) {
        TDmConexao::CriaArquivoINIConexao();
        for (auto [chave, valor] :
             {std::pair{"DRIVERNAME", driver}, std::pair{"HOSTNAME", host}, std::pair{"DATABASE", banco},
              std::pair{"USER_NAME", QStringLiteral("postgres")}, std::pair{"PASSWORD", Protege(QString())}})
            Grava(QStringLiteral("SERVIDOR"), QString::fromLatin1(chave), GravaValorServidor(valor, puro));
    }
    void ConfigPostgres(bool puro = true) {
        ASSERT_TRUE(Pg.Create());
        ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), puro);
    }
    QVariant Scalar(const QString &sql) {
        TSQLConnection c;
        AbreBancoCaixa(c, TillDatabasePath());
        QSqlQuery q(c.Handle());
        if (!q.exec(sql) || !q.next()) return {};
        return q.value(0);
    }
    void ExecTill(const QString &sql) {
        TSQLConnection c;
        AbreBancoCaixa(c, TillDatabasePath());
        c.ExecuteDirect(sql);
    }
    // The pool of the till database as a case wants it: the upgraded schema's own table, emptied, then
    // `usados` numbers taken by zelimos and `livres` free ones, numbered from 501 on.
    void CriaPool(int livres, int usados) {
        TSQLConnection c;
        AbreBancoCaixa(c, TillDatabasePath());
        c.ExecuteDirect(QStringLiteral("delete from sequencia"));
        for (int i = 1; i <= livres + usados; ++i)
            c.ExecuteDirect(QStringLiteral("insert into sequencia (codigo, codigo_zelimo, sequencia, "
                                           "sequencia_temp, data) values (%1, %2, %3, %3, '2024-01-01')")
                                .arg(i)
                                .arg(i <= usados ? QString::number(i) : QStringLiteral("null"))
                                .arg(i + 500));
    }
    // The connection module as the main block hands it the settings form.
    void Cria() {
        TLigacoesConexao ligacoes;
        ligacoes.AbreConfiguracao = AbreConfiguracaoConexao;
        ligacoes.BibliotecaSSL = [this](const QString &valor) { BibliotecasLidas << valor; };
        Conexao = std::make_unique<TDmConexao>(std::move(ligacoes));
    }

    QStringList BibliotecasLidas; // each SSL-library choice the module handed up
};

} // namespace

TEST_F(StartupConexao, NoSettingsFileWritesTheDefaultsAndGoesOnWithoutTheServer) {
    // A server never configured is no server: nothing to connect, and the till is told it has none.
    Dialogs.ExpectBox(cSemServidor);
    Cria();
    EXPECT_EQ(Dialogs.Shown().size(), 1) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(Conexao->FDConexaoServer->Connected());
    EXPECT_FALSE(TDmConexao::ServidorConfigurado());
    EXPECT_EQ(Le(QStringLiteral("DADOS"), QStringLiteral("PATH")), TillDatabasePath());
    EXPECT_EQ(Le(QStringLiteral("DADOS"), QStringLiteral("USUARIO")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(Le(QStringLiteral("RETAGUARDA"), QStringLiteral("PATH")), TillDatabasePath());
    // The administrator password is the installation's, kept sealed.
    const QString senha = Le(QStringLiteral("DADOS"), QStringLiteral("SENHA"));
    EXPECT_TRUE(EhProtegido(senha));
    EXPECT_EQ(Desprotege(senha, VinculoConfigZel(QStringLiteral("DADOS"), QStringLiteral("SENHA"))),
              QStringLiteral("masterkey"));
    // Bound to its own key: the same value moved to the tables database's section does not open there.
    EXPECT_THROW(Desprotege(senha, VinculoConfigZel(QStringLiteral("RETAGUARDA"), QStringLiteral("SENHA"))),
                 Exception);
    // The server placeholders in the form the section is read in: scrambled, as no driver is written.
    const auto servidor = [this](const char *chave) {
        return LeValorServidor(Le(QStringLiteral("SERVIDOR"), QString::fromLatin1(chave)), false);
    };
    EXPECT_EQ(servidor("HOSTNAME"), QStringLiteral("IP aqui"));
    EXPECT_EQ(servidor("DATABASE"), QStringLiteral("Nome Banco de Dados aqui"));
    EXPECT_EQ(servidor("USER_NAME"), QStringLiteral("Usuario do banco"));
    EXPECT_EQ(servidor("PASSWORD"), QStringLiteral("Senha do banco aqui")) << "the placeholder is not sealed";
    EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("DRIVERNAME")), QStringLiteral("<ausente>"));
    EXPECT_EQ(Le(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("RESERVADO")), QStringLiteral("1000"));
    EXPECT_EQ(Le(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("MINIMO")), QStringLiteral("100"));
    EXPECT_EQ(Le(QStringLiteral("TEF"), QStringLiteral("TIMER")), QStringLiteral("<ausente>"));
    EXPECT_EQ(gPausaTEF, 1000);
    // Each reading of the file hands the SSL-library choice up; none is written by default.
    ASSERT_FALSE(BibliotecasLidas.isEmpty());
    BibliotecasLidas.removeDuplicates();
    EXPECT_EQ(BibliotecasLidas, QStringList{QString()});
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    EXPECT_TRUE(Conexao->ConexaoRet->Connected());
    EXPECT_EQ(gConexaoPrincipal, Conexao->ConexaoDBX.get());
    EXPECT_EQ(gConexaoRetaguarda, Conexao->ConexaoRet.get());
    EXPECT_FALSE(Application->Terminated());
    // The pool is left as it was: the table was not even looked for.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 0);
}

TEST_F(StartupConexao, PlainPostgreSqlServerFillsAnEmptyPool) {
    SemEscritaForcada();
    ConfigPostgres();
    Cria();
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Conexao->FDConexaoServer->Connected());
    EXPECT_EQ(gConexaoServidor, Conexao->FDConexaoServer.get());
    EXPECT_EQ(Conexao->FDConexaoServer->Port, Pg.Port());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 1000);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia where codigo = sequencia and sequencia = "
                                    "sequencia_temp and codigo_zelimo is null and data = '2025-01-15'"))
                  .toInt(),
              1000);
    EXPECT_EQ(Scalar(QStringLiteral("select max(sequencia) from sequencia")).toInt(), 1000);
}

TEST_F(StartupConexao, ScrambledServerBlockIsUnscrambled) {
    SemEscritaForcada();
    ConfigPostgres(false);
    EXPECT_NE(Le(QStringLiteral("SERVIDOR"), QStringLiteral("HOSTNAME")), Pg.Address());
    Cria();
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Conexao->FDConexaoServer->Connected());
}

// A server never configured (the new file's placeholders, typed in clear by an older version, or no host at
// all) is no server: start-up reaches for nothing and says once why the till has none and where to set it; a
// command that needs the server is told the same, and the connection stays without a host.
TEST_F(StartupConexao, NeverConfiguredServerIsNoServer) {
    struct TCaso {
        const char *Nome;
        std::function<void()> Prepara;
    };
    const TCaso casos[] = {
        {"the placeholders of a new file", [] { TDmConexao::CriaArquivoINIConexao(); }},
        {"the placeholder host in clear",
         [this] {
             TDmConexao::CriaArquivoINIConexao();
             Grava(QStringLiteral("SERVIDOR"), QStringLiteral("HOSTNAME"), QStringLiteral("IP aqui"));
         }},
        {"no host",
         [this] {
             TDmConexao::CriaArquivoINIConexao();
             TIniFile(ConfigZel()).DeleteKey(QStringLiteral("SERVIDOR"), QStringLiteral("HOSTNAME"));
         }},
        {"an empty host",
         [this] {
             ConfigComServidor(QStringLiteral("PostgreSql"), QStringLiteral(" "), QStringLiteral("zelimo"),
                               true);
         }},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nome);
        QFile::remove(ConfigZel());
        c.Prepara();
        gConexaoServidor = nullptr;
        const auto vistas = Dialogs.Shown().size();
        Dialogs.ExpectBox(cSemServidor);
        Cria();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Dialogs.Shown().size(), vistas + 1)
            << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(TDmConexao::ServidorConfigurado());
        EXPECT_FALSE(ServidorIntegracaoConfigurado());
        EXPECT_FALSE(Conexao->FDConexaoServer->Connected());
        EXPECT_EQ(gConexaoServidor, nullptr);
        try {
            Conexao->ConectaServidor();
            ADD_FAILURE() << "connected a server never configured";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), cServidorNaoConfigurado);
        }
        EXPECT_TRUE(Conexao->FDConexaoServer->HostName.isEmpty());
        EXPECT_TRUE(Conexao->FDConexaoServer->Password.isEmpty());
        EXPECT_EQ(gConexaoServidor, nullptr);
        // The pool is left as it was, as without a server in reach.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 0);
        Conexao.reset();
    }
    // Once a host is typed in, the same file names a server.
    ConfigPostgres();
    EXPECT_TRUE(TDmConexao::ServidorConfigurado());
}

TEST_F(StartupConexao, DriverNotWrittenExactlyIsTakenAsScrambled) {
    ASSERT_TRUE(Pg.Create());
    ConfigComServidor(QStringLiteral("postgresql"), Pg.Address(), Pg.DatabaseName(), true);
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    Cria();
    EXPECT_FALSE(Conexao->FDConexaoServer->Connected());
}

// The top-up runs when neither the renumbered free rows nor the free rows as first reserved exceed MINIMO,
// and adds RESERVADO numbers on from the highest CODIGO and the highest SEQUENCIA, dated today.
TEST_F(StartupConexao, PoolTopUp) {
    SemEscritaForcada();
    struct TCaso {
        const char *Nome;
        int Livres, Usados, Reservado, Minimo;
        int Linhas, MaiorSequencia;
    };
    const TCaso casos[] = {
        {"150 free: nothing added", 150, 10, 1000, 100, 160, 660},
        {"100 free: RESERVADO more from the highest", 100, 10, 1000, 100, 1110, 1610},
        {"RESERVADO 0: nothing ever added", 0, 0, 0, 100, 0, 0},
        {"RESERVADO 5 on 3 free", 3, 2, 5, 100, 10, 510},
        {"MINIMO 2 on 3 free: nothing added", 3, 2, 5, 2, 5, 505},
        {"MINIMO 3 on 3 free: the threshold itself tops up", 3, 2, 5, 3, 10, 510},
    };
    ASSERT_TRUE(Pg.Create());
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nome);
        CriaPool(c.Livres, c.Usados);
        ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), true);
        Grava(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("RESERVADO"),
              QString::number(c.Reservado));
        Grava(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("MINIMO"), QString::number(c.Minimo));
        Cria();
        EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), c.Linhas);
        EXPECT_EQ(Scalar(QStringLiteral("select coalesce(max(sequencia), 0) from sequencia")).toInt(),
                  c.MaiorSequencia);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia where sequencia <> sequencia_temp"))
                      .toInt(),
                  0);
        // The added numbers: CODIGO and SEQUENCIA on from the highest, free, dated today.
        const int acrescidos = c.Linhas - c.Livres - c.Usados;
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia where data = '2025-01-15' and "
                                        "codigo_zelimo is null and sequencia = codigo + 500"))
                      .toInt(),
                  acrescidos);
        EXPECT_EQ(gConexaoSequencia, Conexao->ConexaoSeq.get());
        Conexao.reset();
    }
}

// Renumbered free rows (SEQUENCIA given by the server, no longer the first reservation) count on their own:
// more of them than MINIMO keeps the pool as it is even with no first-reservation row left.
TEST_F(StartupConexao, PoolWithRenumberedFreeRowsAboveTheThreshold) {
    SemEscritaForcada();
    CriaPool(0, 0);
    for (int i = 1; i <= 4; ++i)
        ExecTill(
            QStringLiteral("insert into sequencia (codigo, sequencia, sequencia_temp) values (%1, %2, %1)")
                .arg(i)
                .arg(i + 9000));
    ASSERT_TRUE(Pg.Create());
    ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), true);
    Grava(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("MINIMO"), QStringLiteral("3"));
    Grava(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("RESERVADO"), QStringLiteral("5"));
    Cria();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 4);
    // At the threshold the top-up runs and numbers on from the highest SEQUENCIA.
    Conexao.reset();
    Grava(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("MINIMO"), QStringLiteral("4"));
    Cria();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 9);
    EXPECT_EQ(Scalar(QStringLiteral("select max(sequencia) from sequencia")).toInt(), 9009);
    EXPECT_EQ(Scalar(QStringLiteral("select max(codigo) from sequencia")).toInt(), 9);
}

// Each number is committed on its own: a refused insert stops the attempt where it is, the retry stops at the
// same number, its failure is told, and the rows added before it stay. Start-up goes on.
TEST_F(StartupConexao, PoolTopUpFailureKeepsTheNumbersAlreadyAdded) {
    SemEscritaForcada();
    CriaPool(0, 0);
    ExecTill(QStringLiteral("create exception E_SEQUENCIA_RECUSADA 'numero recusado'"));
    ExecTill(QStringLiteral("create trigger sequencia_recusa for sequencia before insert as begin "
                            "if (new.sequencia = 51) then exception E_SEQUENCIA_RECUSADA; end"));
    ASSERT_TRUE(Pg.Create());
    ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), true);
    Dialogs.ExpectBox(QStringLiteral("Falha no processo de geração dos novos sequências. Falha: "))
        .Containing();
    Cria();
    ASSERT_EQ(Dialogs.Shown().size(), 1);
    EXPECT_TRUE(Dialogs.Shown().first().Text.contains(QStringLiteral("numero recusado")))
        << Dialogs.Shown().first().Text.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 50);
    EXPECT_EQ(Scalar(QStringLiteral("select max(sequencia) from sequencia")).toInt(), 50);
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    EXPECT_EQ(gConexaoPrincipal, Conexao->ConexaoDBX.get());
    EXPECT_FALSE(Application->Terminated());
}

// The server out of reach: the start-up message, the pool as it was although it is below MINIMO, the
// sequence global not set here, and start-up going on with both databases.
TEST_F(StartupConexao, UnreachableServerLeavesThePoolAndStartUpGoesOn) {
    CriaPool(100, 10);
    ConfigComServidor(QStringLiteral("PostgreSql"), QStringLiteral("127.0.0.1:1"), QStringLiteral("nada"),
                      true);
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    gConexaoSequencia = nullptr;
    Cria();
    EXPECT_FALSE(Conexao->FDConexaoServer->Connected());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 110);
    EXPECT_EQ(gConexaoSequencia, nullptr);
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    EXPECT_TRUE(Conexao->ConexaoRet->Connected());
    EXPECT_EQ(gConexaoPrincipal, Conexao->ConexaoDBX.get());
    EXPECT_FALSE(Application->Terminated());
}

// The server nobody listens for: told once at start in the terminal's words (never the client's English
// text), flagged as told for the start's later steps; a connect on demand raises the same words, and one that
// succeeds lowers the flag.
TEST_F(StartupConexao, UnreachableServerIsToldInTheTerminalsWords) {
    ConfigComServidor(QStringLiteral("PostgreSql"), QStringLiteral("127.0.0.1:1"), QStringLiteral("nada"),
                      true);
    Dialogs.ExpectBox(cFalhaServidor + MensagemServidorInacessivel(QStringLiteral("127.0.0.1:1")));
    Cria();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(ServidorInacessivelAvisado());
    try {
        Conexao->ConectaServidor();
        ADD_FAILURE() << "connected to a closed port";
    } catch (const EServidorInacessivel &e) {
        EXPECT_EQ(e.Message(), MensagemServidorInacessivel(QStringLiteral("127.0.0.1:1")));
        EXPECT_TRUE(e.Detalhe.contains(QStringLiteral("refused"), Qt::CaseInsensitive))
            << e.Detalhe.toStdString();
    }
    ASSERT_TRUE(Pg.Create());
    ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), true);
    Conexao->ConectaServidor();
    EXPECT_FALSE(ServidorInacessivelAvisado());
}

// What the clients say of a server out of reach, and of one that answered and refused.
TEST(StartupConexaoTexto, FailuresThatMeanTheServerCouldNotBeReached) {
    const std::pair<const char *, bool> casos[] = {
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running "
         "on that host and accepting TCP/IP connections?",
         true},
        {"could not translate host name \"servidor\" to address: Name or service not known", true},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally",
         true},
        {"no connection to the server", true},
        {"connection to server at \"10.0.0.9\", port 5432 failed: No route to host", true},
        {"Unable to complete network request to host \"srv\".", true},
        {"Não foi possível falar com o servidor de banco de dados srv:5432 (espera de até 5 segundos). "
         "Verifique a rede e se o servidor está ligado.\ntimeout expired",
         true},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed "
         "for user \"zelimo\"",
         false},
        {"ERROR:  relation \"cliente\" does not exist", false},
    };
    for (const auto &[texto, inacessivel] : casos) {
        const EDatabaseError e(QString::fromUtf8(texto));
        EXPECT_EQ(ServidorInacessivel(e), inacessivel) << texto;
        const QString mostrado = TextoFalhaServidor(e);
        if (inacessivel)
            EXPECT_TRUE(mostrado.startsWith(QStringLiteral("Não foi possível"))) << mostrado.toStdString();
        else
            EXPECT_EQ(mostrado, QString::fromUtf8(texto));
        EXPECT_FALSE(inacessivel && mostrado.contains(QStringLiteral("expired"))) << mostrado.toStdString();
    }
    EXPECT_TRUE(ServidorInacessivel(EConexaoPerdida()));
    EXPECT_TRUE(ServidorInacessivel(EServidorInacessivel(QStringLiteral("srv"))));
}

// A server that takes the connection and never answers: start-up gives it up after [DADOS] ESPERA_CONEXAO
// seconds with the message naming it, and goes on with the till database usable.
TEST_F(StartupConexao, SilentServerIsGivenUpAfterTheWaitAndTheTillGoesOn) {
    PortaMuda porta;
    ASSERT_TRUE(porta.Escutando());
    CriaPool(100, 10);
    ConfigComServidor(QStringLiteral("PostgreSql"), QStringLiteral("127.0.0.1:%1").arg(porta.Porta()),
                      QStringLiteral("zelimo"), true);
    Grava(QStringLiteral("DADOS"), QStringLiteral("ESPERA_CONEXAO"), QStringLiteral("2"));
    Dialogs
        .ExpectBox(cFalhaServidor +
                   QStringLiteral("Não foi possível falar com o servidor de banco de dados 127.0.0.1:%1 "
                                  "(espera de até 2 segundos).")
                       .arg(porta.Porta()))
        .Containing();
    QElapsedTimer relogio;
    relogio.start();
    Cria();
    EXPECT_LT(relogio.elapsed(), 30000) << "far below the client's own wait";
    EXPECT_EQ(Conexao->igEsperaConexao, 2);
    EXPECT_FALSE(Conexao->FDConexaoServer->Connected());
    ASSERT_TRUE(Conexao->ConexaoDBX->Connected());
    TSQLQuery q;
    q.SQLConnection = Conexao->ConexaoDBX.get();
    q.SQL().Add(QStringLiteral("select count(*) from sequencia"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 110);
    EXPECT_FALSE(Application->Terminated());

    // Not written: a few seconds; every connection of the module takes it.
    TIniFile(ConfigZel()).DeleteKey(QStringLiteral("DADOS"), QStringLiteral("ESPERA_CONEXAO"));
    Conexao->LeArquivoINIConexao();
    EXPECT_EQ(Conexao->igEsperaConexao, 5);
    for (TSQLConnection *c : {Conexao->ConexaoDBX.get(), Conexao->ConexaoRet.get(), Conexao->ConexaoSeq.get(),
                              Conexao->ConexaoSeqSVR.get(), Conexao->FDConexaoServer.get()})
        EXPECT_EQ(c->ConnectTimeout, 5);
    // The integration server's statement and network bounds: 30 and 20 seconds unless written.
    EXPECT_EQ(EsperaComandoMs(Conexao->FDConexaoServer.get()), 30000);
    EXPECT_EQ(EsperaRedeSegundos(Conexao->FDConexaoServer.get()), 20);
    Grava(QStringLiteral("DADOS"), QStringLiteral("ESPERA_COMANDO"), QStringLiteral("12"));
    Grava(QStringLiteral("DADOS"), QStringLiteral("ESPERA_REDE"), QStringLiteral("0"));
    Conexao->LeArquivoINIConexao();
    EXPECT_EQ(EsperaComandoMs(Conexao->FDConexaoServer.get()), 12000);
    EXPECT_EQ(EsperaRedeSegundos(Conexao->FDConexaoServer.get()), 0);
}

// The tables database on a Firebird server that never answers: each try gives up after the wait, and the
// message names the server.
TEST_F(StartupConexao, SilentFirebirdServerOfTheTablesDatabaseIsGivenUp) {
    PortaMuda porta;
    ASSERT_TRUE(porta.Escutando());
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("RETAGUARDA"), QStringLiteral("PATH"),
          QStringLiteral("127.0.0.1/%1:/dados/MESAS.FDB").arg(porta.Porta()));
    Grava(QStringLiteral("DADOS"), QStringLiteral("ESPERA_CONEXAO"), QStringLiteral("2"));
    Dialogs.ExpectBox(cPergunta, mrYes).Containing();
    Dialogs.ExpectForm<TfrmConfiguracao>([](TfrmConfiguracao &) { return int(mrCancel); });
    Dialogs
        .ExpectBox(
            QStringLiteral("Falha ao conectar a base de dados. Favor informar a suporte verifique sessão "
                           "[RETAGUARDA]: Não foi possível falar com o servidor de banco de dados "
                           "127.0.0.1/%1 (espera de até 2 segundos).")
                .arg(porta.Porta()))
        .Containing();
    Dialogs.ExpectBox(cSemServidor);
    QElapsedTimer relogio;
    relogio.start();
    Cria();
    EXPECT_LT(relogio.elapsed(), 30000);
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    EXPECT_FALSE(Conexao->ConexaoRet->Connected());
}

// No pool table: it is created and filled in the same start.
TEST_F(StartupConexao, MissingPoolTableIsCreatedAndFilled) {
    SemEscritaForcada();
    ExecTill(QStringLiteral("drop table sequencia"));
    ASSERT_TRUE(Pg.Create());
    ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), true);
    Grava(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("RESERVADO"), QStringLiteral("20"));
    Cria();
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 20);
}

// The question says why the till database did not open, in the operator's words with its file, and the
// error log keeps the engine's own text for support.
TEST_F(StartupConexao, UnreachableTillDatabaseAnsweredNoEndsAtOnce) {
    TDmConexao::CriaArquivoINIConexao();
    const QString caminho = Folder.Path(QStringLiteral("nada/NADA.FDB"));
    Grava(QStringLiteral("DADOS"), QStringLiteral("PATH"), caminho);
    const QString causa =
        QStringLiteral("O arquivo do banco de dados do caixa (%1) não foi encontrado. Verifique o caminho do "
                       "banco de dados na configuração da conexão ou chame o suporte.")
            .arg(caminho);
    Dialogs.ExpectBox(cPergunta + QStringLiteral("\n\n") + causa, mrNo);
    EXPECT_THROW(Cria(), EEncerraPrograma);
    EXPECT_EQ(Dialogs.Shown().size(), 1);
    QFile log(NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                         QStringLiteral("\\ConexaoDados.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString linhas = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(linhas.contains(QStringLiteral("Rotina: DataModuleCreate"))) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("No such file or directory"))) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(caminho)) << linhas.toStdString();
}

TEST_F(StartupConexao, UnreachableTillDatabaseAnsweredYesOpensTheFormAndRetriesOnce) {
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("DADOS"), QStringLiteral("PATH"), Folder.Path(QStringLiteral("nada/NADA.FDB")));
    Dialogs.ExpectBox(cPergunta, mrYes).Containing();
    Dialogs.ExpectForm<TfrmConfiguracao>([](TfrmConfiguracao &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Configurar Conexão"));
        return int(mrCancel);
    });
    // The warning after the retry names its cause too, in the operator's words.
    Dialogs
        .ExpectBox(
            QStringLiteral("Contate o suporte para verificar os motivos de não conseguir conectar ao banco "
                           "de dados.\n\nO arquivo do banco de dados do caixa (%1) não foi encontrado. "
                           "Verifique o caminho do banco de dados na configuração da conexão ou chame o "
                           "suporte.")
                .arg(Folder.Path(QStringLiteral("nada/NADA.FDB"))))
        .WithCaption(QStringLiteral("Atenção"));
    Dialogs.ExpectBox(cSemServidor);
    Cria();
    EXPECT_FALSE(Conexao->ConexaoDBX->Connected());
    EXPECT_TRUE(Conexao->ConexaoRet->Connected());
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(StartupConexao, SettingsFixedInTheFormConnectOnTheRetry) {
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("DADOS"), QStringLiteral("PATH"), Folder.Path(QStringLiteral("nada/NADA.FDB")));
    Dialogs.ExpectBox(cPergunta, mrYes).Containing();
    const QString caminho = TillDatabasePath();
    Dialogs.ExpectForm<TfrmConfiguracao>([caminho](TfrmConfiguracao &form) {
        form.FormShow();
        form.edtDatabaseCaixa->setText(caminho);
        form.BtnSalvar->click();
        return int(mrOk);
    });
    Dialogs.ExpectBox(cSemServidor);
    Cria();
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    EXPECT_EQ(Le(QStringLiteral("DADOS"), QStringLiteral("PATH")), caminho);
}

// The tables database that does not open (missing, not a database) is told in the operator's words with its
// file, in the question and in the message of its own step, never in the engine's English.
TEST_F(StartupConexao, UnreachableTablesDatabaseEndsTheProgramAfterCreation) {
    const QString ausente = Folder.Path(QStringLiteral("nada/MESAS.FDB"));
    const QString texto = Folder.Path(QStringLiteral("TEXTO.FDB"));
    {
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("mesa 1\n").repeated(5000));
    }
    const struct {
        QString Caminho, Causa;
    } casos[] = {
        {ausente, QStringLiteral("O arquivo do banco de dados das mesas (%1) não foi encontrado. Verifique o "
                                 "caminho do banco de dados na configuração da conexão ou chame o suporte.")
                      .arg(ausente)},
        {texto,
         QStringLiteral("O arquivo %1 não é um banco de dados do sistema, ou está danificado: o banco de "
                        "dados das mesas não pode ser aberto. Verifique o caminho do banco de dados na "
                        "configuração da conexão; se ele está certo, restaure a última cópia de "
                        "segurança do banco de dados e chame o suporte.")
             .arg(texto)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caminho.toStdString());
        QFile::remove(ConfigZel());
        TDmConexao::CriaArquivoINIConexao();
        Grava(QStringLiteral("RETAGUARDA"), QStringLiteral("PATH"), c.Caminho);
        const auto vistas = Dialogs.Shown().size();
        Dialogs.ExpectBox(cPergunta + QStringLiteral("\n\n") + c.Causa, mrYes);
        Dialogs.ExpectForm<TfrmConfiguracao>([](TfrmConfiguracao &) { return int(mrCancel); });
        Dialogs.ExpectBox(
            QStringLiteral("Falha ao conectar a base de dados. Favor informar a suporte verifique "
                           "sessão [RETAGUARDA]: ") +
            c.Causa);
        Dialogs.ExpectBox(cSemServidor);
        Cria();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Dialogs.Shown().size(), vistas + 4);
        EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
        EXPECT_FALSE(Conexao->ConexaoRet->Connected());
        EXPECT_TRUE(Application->Terminated());
        Conexao.reset();
        Application->Reset();
    }
}

TEST_F(StartupConexao, ServerHostWithAPortUsesThatPort) {
    SemEscritaForcada();
    ConfigPostgres();
    Cria();
    EXPECT_EQ(Conexao->FDConexaoServer->HostName, Pg.Host());
    EXPECT_EQ(Conexao->FDConexaoServer->Port, Pg.Port());
    // Without a port the driver's own: 5432 for PostgreSQL, 3050 for Firebird.
    Grava(QStringLiteral("SERVIDOR"), QStringLiteral("HOSTNAME"), QStringLiteral("127.0.0.1"));
    Conexao->FDConexaoServerBeforeConnect();
    EXPECT_EQ(Conexao->FDConexaoServer->Port, 5432);
    for (auto [chave, valor] : {std::pair{"DRIVERNAME", "Firebird"}, std::pair{"HOSTNAME", "srv"},
                                std::pair{"DATABASE", "C:\\dados\\RET.FDB"}})
        Grava(QStringLiteral("SERVIDOR"), QString::fromLatin1(chave),
              GravaValorServidor(QString::fromLatin1(valor), false));
    Conexao->FDConexaoServerBeforeConnect();
    EXPECT_EQ(Conexao->FDConexaoServer->Port, 3050);
    EXPECT_EQ(Conexao->FDConexaoServer->Database, QStringLiteral("srv/3050:C:\\dados\\RET.FDB"));
}

TEST_F(StartupConexao, OlderClearPasswordsStillRead) {
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("DADOS"), QStringLiteral("SENHA"), QStringLiteral("masterkey"));
    Grava(QStringLiteral("TEF"), QStringLiteral("TIMER"), QStringLiteral("3"));
    Dialogs.ExpectBox(cSemServidor);
    Cria();
    EXPECT_EQ(Conexao->sPassPAF, QStringLiteral("masterkey"));
    EXPECT_EQ(gPausaTEF, 3000);
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    // Read once, the clear password is kept sealed from then on, bound to its own key.
    const QString selada = Le(QStringLiteral("DADOS"), QStringLiteral("SENHA"));
    EXPECT_TRUE(EhProtegidoVinculado(selada));
    EXPECT_EQ(Desprotege(selada, VinculoConfigZel(QStringLiteral("DADOS"), QStringLiteral("SENHA"))),
              QStringLiteral("masterkey"));
}

TEST_F(StartupConexao, ServerPasswordTypedInClearIsSealedWhenTheFileIsRead) {
    // In both forms of the section: plain (driver written "PostgreSql") and scrambled.
    ASSERT_TRUE(Pg.Create());
    for (const bool puro : {true, false}) {
        ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), puro);
        Grava(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD"),
              GravaValorServidor(QStringLiteral("s3gr3do"), puro));
        Cria();
        const QString gravada =
            LeValorServidor(Le(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD")), puro);
        EXPECT_TRUE(EhProtegidoVinculado(gravada)) << puro;
        EXPECT_FALSE(
            Le(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD")).contains(QLatin1String("s3gr3do")));
        EXPECT_EQ(
            Desprotege(gravada, VinculoConfigZel(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD"))),
            QStringLiteral("s3gr3do"));
        EXPECT_EQ(Conexao->FDConexaoServer->Password, QStringLiteral("s3gr3do")) << puro;
        EXPECT_TRUE(Conexao->FDConexaoServer->Connected()) << puro;
        Conexao.reset();
    }
}

TEST_F(StartupConexao, PlaceholderServerPasswordOfANewFileIsLeftAsItIs) {
    // In the section's own form, as a new file writes it, and typed in clear, as older files hold it.
    for (const bool claro : {false, true}) {
        TDmConexao::CriaArquivoINIConexao();
        if (claro)
            Grava(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD"),
                  QStringLiteral("Senha do banco aqui"));
        const QString antes = Le(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD"));
        Dialogs.ExpectBox(cSemServidor);
        Cria();
        EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD")), antes) << claro;
        Conexao.reset();
    }
}

TEST(StartupConexaoTexto, AmericanDate) {
    EXPECT_EQ(TDmConexao::DataAmericana(QStringLiteral("05/03/2024")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(TDmConexao::CaminhoBanco(QStringLiteral("srv:C:\\dados\\X.FDB")),
              QStringLiteral("srv:C:\\dados\\X.FDB"));
    EXPECT_EQ(TDmConexao::CaminhoBanco(QStringLiteral("/tmp/X.FDB")), QStringLiteral("/tmp/X.FDB"));
}
