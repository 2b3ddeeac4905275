// The built terminal under the system's file-size limit: its till database at the limit and with no free page
// left, the start's writes (the pool top-up with the test PostgreSQL as its integration server, the main
// window's steps) soon need a page the file cannot take. The terminal is not killed by the system (exit 153):
// a box tells the cashier why in our words, and the terminal ends in order when asked.
#include "FalhaDisco.h"
#include "IniFiles.h"
#include "PgServer.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmConexao.h"
#include "ZelimoTest.h"

#include <csignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/resource.h>

namespace {

const QString cTamanhoMaximo = QString::fromUtf8(
    "O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema permite: a gravação não foi "
    "feita. Chame o suporte para verificar o limite de tamanho de arquivo do sistema.");

class StartupLimite : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
        ASSERT_TRUE(CopiaModeloCaixa(TillDatabasePath()));
        ASSERT_TRUE(Pg.Create());
        TDmConexao::CriaArquivoINIConexao();
        TIniFile ini(Folder.Path(QStringLiteral("ConfigZel.ini")));
        const std::pair<const char *, QString> servidor[] = {{"DRIVERNAME", QStringLiteral("PostgreSql")},
                                                             {"HOSTNAME", Pg.Address()},
                                                             {"DATABASE", Pg.DatabaseName()},
                                                             {"USER_NAME", Pg.User()},
                                                             {"PASSWORD", Protege(QString())}};
        for (const auto &[chave, valor] : servidor)
            ini.WriteString(QStringLiteral("SERVIDOR"), QString::fromLatin1(chave), valor);
    }
    // Takes every free page of the file under a limit at its size, as a till that has run for years would
    // have: the next page the terminal needs grows the file.
    void EnchePaginasLivres() {
        void (*antes)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite{};
        getrlimit(RLIMIT_FSIZE, &limite);
        const rlimit original = limite;
        limite.rlim_cur = rlim_t(QFileInfo(TillDatabasePath()).size());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        {
            TSQLConnection c;
            AbreBancoCaixa(c, TillDatabasePath());
            c.ExecuteDirect(QStringLiteral("create table enche (id integer, texto varchar(3000))"));
            bool cheio = false;
            for (int i = 1; i <= 20000 && !cheio; ++i) {
                try {
                    c.ExecuteDirect(QStringLiteral("insert into enche values (%1, (select list(u, '') from "
                                                   "(select uuid_to_char(gen_uuid()) u from rdb$types rows "
                                                   "80)))")
                                        .arg(i));
                } catch (const EFalhaDisco &) {
                    cheio = true;
                }
            }
            EXPECT_TRUE(cheio);
        }
        setrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, antes);
    }

    PgServer Pg;
};

} // namespace

TEST_F(StartupLimite, ATillDatabaseAtTheFileSizeLimitIsToldAndTheTerminalGoesOn) {
    EnchePaginasLivres();
    if (HasFatalFailure()) return;
    const qint64 tamanho = QFileInfo(TillDatabasePath()).size();

    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelimo.caixas.info=true"));
    terminal.setProcessEnvironment(ambiente);
    // The limit of the terminal's process alone, at its database's size.
    terminal.setChildProcessModifier([tamanho] {
        rlimit limite{};
        getrlimit(RLIMIT_FSIZE, &limite);
        limite.rlim_cur = rlim_t(tamanho);
        setrlimit(RLIMIT_FSIZE, &limite);
    });
    terminal.start(QStringLiteral(ZELIMO_EXE), {});
    ASSERT_TRUE(terminal.waitForStarted(10000));
    QByteArray saida;
    QElapsedTimer relogio;
    relogio.start();
    while (!saida.contains(cTamanhoMaximo.toUtf8()) && terminal.state() == QProcess::Running &&
           relogio.elapsed() < 120000) {
        terminal.waitForReadyRead(500);
        saida += terminal.readAll();
    }
    saida += terminal.readAll();
    ASSERT_EQ(terminal.state(), QProcess::Running)
        << "exit " << terminal.exitCode() << ": " << saida.toStdString();
    // In a box of the start (the first write that needs a page the file cannot take), in our words.
    EXPECT_TRUE(saida.contains(cTamanhoMaximo.toUtf8())) << saida.toStdString();
    EXPECT_FALSE(saida.contains("File too large")) << saida.toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(terminal.processId()), SIGTERM), 0);
    const bool terminou = terminal.waitForFinished(20000);
    if (!terminou) {
        terminal.kill();
        terminal.waitForFinished(5000);
    }
    ASSERT_TRUE(terminou) << (saida + terminal.readAll()).toStdString();
    EXPECT_EQ(terminal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(terminal.exitCode(), 0) << (saida + terminal.readAll()).toStdString();
    // The file did not grow past the limit, and it is whole for the next start.
    EXPECT_EQ(QFileInfo(TillDatabasePath()).size(), tamanho);
    TSQLConnection c;
    ASSERT_NO_THROW(AbreBancoCaixa(c, TillDatabasePath()));
    EXPECT_GT(Escalar(c, QStringLiteral("select count(*) from versao")).toInt(), 0);
}
