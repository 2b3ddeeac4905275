// The built terminal ended by the system: started offscreen on a fresh program folder and till database,
// held at start-up by the integration server's failure box (the server takes the connection and never
// answers), then sent SIGTERM, SIGINT or SIGHUP. It ends by itself within a few seconds, as when the operator
// closes it: exit code 0, no box and no engine text during the end, the single-instance lock let go, the
// database whole and free for the next start.
#include "IniFiles.h"
#include "PortaMuda.h"
#include "SingleInstance.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmConexao.h"
#include "uInicializacao.h"
#include "ZelimoTest.h"

#include <csignal>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

class EncerramentoSinal : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
        ASSERT_TRUE(CopiaModeloCaixa(TillDatabasePath()));
        ASSERT_TRUE(Servidor.Escutando());
        // The settings as a first run writes them, with the integration server on the silent port.
        TDmConexao::CriaArquivoINIConexao();
        TIniFile ini(Folder.Path(QStringLiteral("ConfigZel.ini")));
        ini.WriteString(QStringLiteral("SERVIDOR"), QStringLiteral("DRIVERNAME"),
                        QStringLiteral("PostgreSql"));
        ini.WriteString(QStringLiteral("SERVIDOR"), QStringLiteral("HOSTNAME"),
                        QStringLiteral("127.0.0.1:%1").arg(Servidor.Porta()));
        ini.WriteString(QStringLiteral("SERVIDOR"), QStringLiteral("DATABASE"), QStringLiteral("zelimo"));
        ini.WriteString(QStringLiteral("SERVIDOR"), QStringLiteral("USER_NAME"), QStringLiteral("zelimo"));
        ini.WriteString(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD"), QString());
        ini.WriteInteger(QStringLiteral("DADOS"), QStringLiteral("ESPERA_CONEXAO"), cEspera);
    }
    // Integrity of the file as the engine's validation sees it: no output, exit code 0.
    void ConfereBanco() {
        QProcess gfix;
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start(QStringLiteral("gfix"),
                   {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                    QStringLiteral("SYSDBA"), TillDatabasePath()});
        ASSERT_TRUE(gfix.waitForFinished(60000));
        EXPECT_EQ(gfix.exitCode(), 0);
        EXPECT_EQ(gfix.readAll().trimmed(), QByteArray());
        TSQLConnection c;
        ASSERT_NO_THROW(AbreBancoCaixa(c, TillDatabasePath())) << "the terminal let the database go";
        TSQLQuery q;
        q.SQLConnection = &c;
        q.SQL().Add(QStringLiteral("select count(*) from versao"));
        q.Open();
        EXPECT_GT(q.Fields(0)->AsInteger(), 0);
    }

    static constexpr int cEspera = 2; // seconds the start-up waits for the silent server
    PortaMuda Servidor;
};

} // namespace

TEST_F(EncerramentoSinal, EndsInOrderWithTheStartUpBoxOpen) {
    const struct {
        const char *Nome;
        int Sinal;
    } casos[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QProcess terminal;
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        terminal.setProcessEnvironment(AmbienteTerminal());
        terminal.start(QStringLiteral(ZELIMO_EXE), {});
        ASSERT_TRUE(terminal.waitForStarted(10000));
        // The start-up reaches the server; the failure box opens once the wait has passed.
        ASSERT_TRUE(Servidor.EsperaConexao(60000)) << terminal.readAll().toStdString();
        ProcessEventsFor(cEspera * 1000 + 2500);
        ASSERT_EQ(terminal.state(), QProcess::Running) << terminal.readAll().toStdString();
        EXPECT_TRUE(QFile::exists(TInstanciaUnica::ArquivoDoMutex(cMutexZelimo)));

        terminal.readAll();
        ASSERT_EQ(::kill(static_cast<pid_t>(terminal.processId()), caso.Sinal), 0);
        const bool terminou = terminal.waitForFinished(20000); // the terminal's own bound is 15 s
        if (!terminou) {
            terminal.kill();
            terminal.waitForFinished(5000);
        }
        const QByteArray depois = terminal.readAll();
        ASSERT_TRUE(terminou) << "still running after the signal: " << depois.toStdString();
        EXPECT_EQ(terminal.exitStatus(), QProcess::NormalExit) << depois.toStdString();
        EXPECT_EQ(terminal.exitCode(), 0) << depois.toStdString();
        // The open box answers as cancelled, and nothing else is shown or told during the end: the database
        // connections stay whole under it (the Firebird client's own signal handler would have dropped them,
        // and every step that still reads told it in a box).
        EXPECT_FALSE(depois.contains("zelimo.caixas: caixa ")) << depois.toStdString();
        EXPECT_FALSE(depois.contains("zelimo.caixas: encerrando")) << depois.toStdString();
        EXPECT_FALSE(depois.contains("invalid database handle")) << depois.toStdString();
        EXPECT_FALSE(depois.contains(EConexaoPerdida::Texto().toUtf8())) << depois.toStdString();
        EXPECT_FALSE(QFile::exists(TInstanciaUnica::ArquivoDoMutex(cMutexZelimo)));
        ConfereBanco();
    }
}
