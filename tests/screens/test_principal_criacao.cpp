// The steps the main window runs while it is created: leftover update
// files, the server address, the executable swap hook, the company and the terminal settings.
#include "IniFiles.h"
#include "Paths.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uConstantes.h"
#include "uFrmPrincipalZelimoCriacao.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

namespace {

// Each test sets the global settings and the files of a temporary folder, runs one startup step or
// the whole of CriaJanelaPrincipal, and checks the globals, the fields of PAF, the window and
// ArqVerifica.ini afterwards. The steps hand results to each other through those globals: the
// server address settled by one is written to the file and built into the support URL by another.
// Because globals outlive a test, SetUp clears them before each one.
class StartupCriacao : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        gIPServidor.clear();
        gURLSuporte.clear();
        gModoNFCe = 0;
        gIDEmpresa = 0;
    }
    // A successful settings step leaves gModoNFCe at 1, so it is put back for whatever test runs
    // next in the process.
    void TearDown() override {
        gModoNFCe = 0;
        ZelimoTest::TearDown();
    }
    // Opens the file anew on every call, so the answer comes from what was written to it. The
    // marker returned for a missing key tells it apart from a key that is there with an empty
    // value.
    QString Le(const QString &secao, const QString &chave) {
        return TIniFile(Folder.Path(QStringLiteral("ArqVerifica.ini")))
            .ReadString(secao, chave, QStringLiteral("<ausente>"));
    }
    TFuncoesPAF PAF;
    QWidget Janela;
};

} // namespace

TEST_F(StartupCriacao, LeftoverUpdateFilesAreRemovedWithAPauseEach) {
    ASSERT_TRUE(Folder.Write(QStringLiteral("VersaoAtual.exe"), "x"));
    ASSERT_TRUE(Folder.Write(QStringLiteral("update.ini"), "[ZELIMO]\r\n"));
    // A zip with a name that is not on the removal list, to show that the clean-up goes by name
    // and does not sweep all archives.
    ASSERT_TRUE(Folder.Write(QStringLiteral("outro.zip"), "x"));
    RemoveArquivosAtualizacao();
    EXPECT_FALSE(Folder.Exists(QStringLiteral("VersaoAtual.exe")));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("update.ini")));
    EXPECT_TRUE(Folder.Exists(QStringLiteral("outro.zip")));
    // One pause of 500 ms for each of the two files removed, recorded by the test clock.
    EXPECT_EQ(Clock.Sleeps(), (QList<unsigned>{500, 500}));
    RemoveArquivosAtualizacao();
    EXPECT_EQ(Clock.SleptMs(), 1000) << "a file that is not there costs no pause";
}

// An address of blanks alone counts as empty, while one that is set is left as it is.
TEST_F(StartupCriacao, ServerAddressDefaultsWhenEmpty) {
    const std::pair<QString, QString> casos[] = {{QString(), QStringLiteral("127.0.0.1")},
                                                 {QStringLiteral("  "), QStringLiteral("127.0.0.1")},
                                                 {QStringLiteral("10.1.1.1"), QStringLiteral("10.1.1.1")}};
    for (const auto &[antes, depois] : casos) {
        gIPServidor = antes;
        VerificaEnderecoServidor();
        EXPECT_EQ(gIPServidor, depois);
    }
}

TEST_F(StartupCriacao, MissingTerminalSettingsAreWrittenAndReadBack) {
    // Set before the call because the step copies the address into the new file and into the
    // support URL.
    gIPServidor = QStringLiteral("192.168.0.5");
    EXPECT_TRUE(VerificaConfiguracoesTerminal(&PAF, &Janela));
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("CAIXA")), QStringLiteral("001"));
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("Porta")), QStringLiteral("003"));
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("Modelo")), QStringLiteral("2"));
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("PATHMENUFISCAL")),
              ProgramFolder() + "Menu Fiscal/");
    EXPECT_EQ(Le(QStringLiteral("GERAL"), QStringLiteral("IP_SERVIDOR")), QStringLiteral("192.168.0.5"));
    // The file must not show the serial as plain 0, yet PAF.gSerial has to be 0 again, which
    // proves that the value is unscrambled on reading.
    EXPECT_NE(Le(QStringLiteral("PAFECF"), QStringLiteral("Serial")), QStringLiteral("0"))
        << "kept scrambled";
    EXPECT_EQ(PAF.gSerial, QStringLiteral("0"));
    EXPECT_EQ(PAF.gGT, QStringLiteral("0,00"));
    EXPECT_EQ(PAF.gModeloECF, 2);
    EXPECT_EQ(PAF.gCaixa, QStringLiteral("001"));
    EXPECT_EQ(gURLSuporte, QStringLiteral("http://192.168.0.5/suporte/zelimo/"));
    EXPECT_TRUE(Janela.windowState() & Qt::WindowMaximized);
    // Before it shows, the window already lies over the screen's work area, so it shows as large where the
    // window system leaves the maximised state alone (an X server without a window manager).
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(Janela.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(gModoNFCe, 1);
    EXPECT_TRUE(PAF.sControleECFAtivo);
}

TEST_F(StartupCriacao, ExistingTerminalSettingsAreOnlyRead) {
    // One key is enough to make the file exist, and an existing file gets no defaults. The port
    // therefore stays absent from the file and empty in PAF.
    TIniFile(Folder.Path(QStringLiteral("ArqVerifica.ini")))
        .WriteString(QStringLiteral("PAFECF"), QStringLiteral("CAIXA"), QStringLiteral("005"));
    EXPECT_TRUE(VerificaConfiguracoesTerminal(&PAF, &Janela));
    EXPECT_EQ(PAF.gCaixa, QStringLiteral("005"));
    EXPECT_EQ(PAF.gPortaECF, QString());
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("Porta")), QStringLiteral("<ausente>"));
    EXPECT_EQ(gIPServidor, QStringLiteral("127.0.0.1"));
}

TEST_F(StartupCriacao, FailedTerminalSettingsLeaveTheTerminalForQueriesOnly) {
    // A folder where the file should be: it can be neither written nor read.
    ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("ArqVerifica.ini"))));
    Dialogs.ExpectBox(QStringLiteral("Falha ao Verificar configurações de TEF. Informe ao suporte: "))
        .Containing();
    EXPECT_FALSE(VerificaConfiguracoesTerminal(&PAF, &Janela));
    // A failure must leave no half-made state: the mode stays 0, ECF control is off, the support
    // URL is empty and the window is not maximised.
    EXPECT_EQ(gModoNFCe, 0);
    EXPECT_FALSE(PAF.sControleECFAtivo);
    EXPECT_TRUE(gURLSuporte.isEmpty());
    EXPECT_FALSE(Janela.windowState() & Qt::WindowMaximized);

    Dialogs.ExpectBox(QStringLiteral("Falha ao Verificar configurações de TEF. Informe ao suporte: "))
        .Containing();
    // A null PAF takes the same route as an unreadable file, a box and a false result.
    EXPECT_FALSE(VerificaConfiguracoesTerminal(nullptr, &Janela));
}

TEST_F(StartupCriacao, CreationStepsRunInOrder) {
    ASSERT_TRUE(Folder.Write(QStringLiteral("zelimo.zip"), "x"));
    gIDEmpresa = 7;
    QStringList ordem;
    // The callback looks at the state halfway through. The leftover zip is gone and the address is
    // set, while the company is still 7 and the settings file is not there yet, which places the
    // version check between those two pairs of steps.
    CriaJanelaPrincipal(&Janela, &PAF, [&] {
        EXPECT_FALSE(Folder.Exists(QStringLiteral("zelimo.zip")));
        EXPECT_EQ(gIPServidor, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(gIDEmpresa, 7);
        EXPECT_FALSE(Folder.Exists(QStringLiteral("ArqVerifica.ini")));
        ordem << QStringLiteral("VerificaNovaVersao");
    });
    EXPECT_EQ(ordem, QStringList{QStringLiteral("VerificaNovaVersao")});
    // The company step replaces the 7 set above with 1, after the callback has run.
    EXPECT_EQ(gIDEmpresa, 1);
    EXPECT_TRUE(Folder.Exists(QStringLiteral("ArqVerifica.ini")));
    EXPECT_TRUE(PAF.sControleECFAtivo);
}

// The last creation step brings a till database as shipped to the current schema version.
TEST_F(StartupCriacao, CreationStepsUpgradeTheTillDatabase) {
    const QString arquivo = Folder.Path(QStringLiteral("Dados/DADOS.FDB"));
    // The script must succeed before anything is opened; the upgrade is then tried on the database
    // it has just built.
    ASSERT_EQ(QProcess::execute(QStringLiteral(ZELIMO_SOURCE_DIR "/scripts/mkdb"), {arquivo}), 0);
    TSQLConnection conexao;
    AbreBancoCaixa(conexao, arquivo);
    // The creation steps find the database through this global pointer. It points to a local
    // object, so it is cleared right after the call and cannot dangle once the test returns.
    gConexaoPrincipal = &conexao;
    // An empty callback is allowed here; the remaining steps, the upgrade among them, still run.
    CriaJanelaPrincipal(&Janela, &PAF, {});
    gConexaoPrincipal = nullptr;

    TSQLQuery qry;
    qry.SQLConnection = &conexao;
    qry.SQL().Add(QStringLiteral("select max(id) from versao"));
    qry.Open();
    // The highest id in versao must equal the last update block the program knows, so an upgrade
    // that stopped early would fail here.
    EXPECT_EQ(qry.Fields(0)->AsInteger(), UltimoBlocoAtualizacao());
}
