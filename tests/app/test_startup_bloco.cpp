// The main block as scripts/run starts it, on a fresh program folder with a till database made from db/: no
// server configured is told once with where to set it, a configured one out of reach is told, start-up goes
// on to the upgraded database and the main window, and the message loop runs; a second copy, and an operator
// who chooses to end, stop before anything is made.
#include "IniFiles.h"
#include "SingleInstance.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uConstantes.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFrmConfiguracao.h"
#include "uFrmSplash.h"
#include "uFuncoesPAFECF.h"
#include "uInicializacao.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace {

const QString cFalhaServidor =
    QStringLiteral("Houve uma falha ao tentar conectar a base de dados. Favor informar a suporte: ");
const QString cSemServidor = cFalhaServidor + cServidorNaoConfigurado;

class StartupBloco : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        gModoNFCe = 0;
    }
    void TearDown() override {
        gModoNFCe = 0;
        ZelimoTest::TearDown();
    }
    // The till database as scripts/run makes it: the base schema of db/, not yet upgraded.
    void BancoNovo() {
        QProcess mkdb;
        mkdb.setProcessChannelMode(QProcess::MergedChannels);
        mkdb.start(QStringLiteral(ZELIMO_SOURCE_DIR "/scripts/mkdb"), {TillDatabasePath()});
        ASSERT_TRUE(mkdb.waitForFinished(240000));
        ASSERT_EQ(mkdb.exitCode(), 0) << mkdb.readAll().toStdString();
        // A throw-away file needs no forced writes.
        QProcess::execute(QStringLiteral("gfix"),
                          {QStringLiteral("-write"), QStringLiteral("async"), TillDatabasePath(),
                           QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    }
    // What the message loop finds once it runs; the program is then ended (as "Encerrar" asks it).
    struct TVisto {
        int Resultado = -1;
        bool Janela = false, Splash = false;
        QString Titulo, Aplicacao;
        int ModoNFCe = 0;
        bool Vendas = false;
    };
    TVisto Executa() {
        TVisto visto;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&visto] {
            if (!Application->MainForm || !Application->MainForm->isVisible()) return;
            visto.Janela = true;
            visto.Splash = FrmSplash && FrmSplash->isVisible();
            visto.Titulo = Application->MainForm->windowTitle();
            visto.Aplicacao = Application->Title;
            visto.ModoNFCe = gModoNFCe;
            visto.Vendas = DmVarnel && DmVarnel->PAFECF && DmVarnel->PAFECF->sControleECFAtivo;
            Application->Terminate();
        });
        vigia.start();
        // Watchdog: a start-up that hangs ends the program instead of the run.
        QTimer guarda;
        guarda.setSingleShot(true);
        QObject::connect(&guarda, &QTimer::timeout, [] { Application->Terminate(); });
        guarda.start(240000);
        visto.Resultado = ExecutaBlocoPrincipal();
        return visto;
    }
    QVariant Scalar(const QString &sql) {
        TSQLConnection c;
        AbreBancoCaixa(c, TillDatabasePath());
        TSQLQuery q;
        q.SQLConnection = &c;
        q.SetParamCheck(false);
        q.SQL().Add(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
    }
};

} // namespace

TEST_F(StartupBloco, FreshFolderGoesOnWithoutAServerToTheUpgradeAndTheMainWindow) {
    BancoNovo();
    if (HasFatalFailure()) return;

    Dialogs.ExpectBox(cSemServidor);
    const TVisto visto = Executa();
    EXPECT_EQ(visto.Resultado, 0);

    EXPECT_TRUE(visto.Janela) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(visto.Splash);
    EXPECT_EQ(visto.Titulo, QStringLiteral("Emissor de zelimos"));
    EXPECT_EQ(visto.Aplicacao, QStringLiteral("Emissor de Zelimo"));
    EXPECT_EQ(visto.ModoNFCe, 1);
    EXPECT_TRUE(visto.Vendas);
    // No server was ever configured: nothing to connect, and one box says where to set it.
    EXPECT_EQ(Dialogs.Shown().size(), 1) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();

    // The settings files written with their defaults, the database at the last block, the pool as it was.
    EXPECT_EQ(TIniFile(Folder.Path(QStringLiteral("ConfigZel.ini")))
                  .ReadString(QStringLiteral("DADOS"), QStringLiteral("PATH"), QString()),
              TillDatabasePath());
    EXPECT_EQ(TIniFile(Folder.Path(QStringLiteral("ArqVerifica.ini")))
                  .ReadString(QStringLiteral("PAFECF"), QStringLiteral("CAIXA"), QString()),
              QStringLiteral("001"));
    EXPECT_EQ(Scalar(QStringLiteral("select max(id) from versao")).toInt(), UltimoBlocoAtualizacao());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), 0);
    // Everything the block made is gone with it.
    EXPECT_EQ(Application->MainForm, nullptr);
    EXPECT_EQ(DmVarnel, nullptr);
    EXPECT_EQ(DmConexao, nullptr);
    EXPECT_EQ(FrmSplash, nullptr);
}

// A server that was configured and is out of reach is told once, and start-up goes on to the main window.
TEST_F(StartupBloco, ConfiguredServerOutOfReachIsToldOnce) {
    BancoNovo();
    if (HasFatalFailure()) return;
    TDmConexao::CriaArquivoINIConexao();
    TIniFile ini(Folder.Path(QStringLiteral("ConfigZel.ini")));
    for (auto [chave, valor] : {std::pair{"DRIVERNAME", "PostgreSql"}, std::pair{"HOSTNAME", "127.0.0.1:1"},
                                std::pair{"DATABASE", "zelimo"}, std::pair{"USER_NAME", "zelimo"}})
        ini.WriteString(QStringLiteral("SERVIDOR"), QString::fromLatin1(chave), QString::fromLatin1(valor));
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    const TVisto visto = Executa();
    EXPECT_EQ(visto.Resultado, 0);
    EXPECT_TRUE(visto.Janela) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Dialogs.Shown().size(), 1) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(StartupBloco, SecondCopyMakesNothing) {
    TInstanciaUnica primeira(cMutexZelimo);
    ASSERT_TRUE(primeira.Adquirida());
    Dialogs.ExpectBox(QStringLiteral("O aplicativo já esta aberto!!!"));
    EXPECT_EQ(ExecutaBlocoPrincipal(), 0);
    EXPECT_EQ(Dialogs.Shown().size(), 1);
    EXPECT_FALSE(Folder.Exists(QStringLiteral("ConfigZel.ini")));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("Instalacao.ini")));
}

TEST_F(StartupBloco, TillDatabaseOutOfReachAnsweredNoEndsAtOnce) {
    TDmConexao::CriaArquivoINIConexao();
    TIniFile(Folder.Path(QStringLiteral("ConfigZel.ini")))
        .WriteString(QStringLiteral("DADOS"), QStringLiteral("PATH"),
                     Folder.Path(QStringLiteral("nada/X.FDB")));
    Dialogs
        .ExpectBox(
            QStringLiteral(
                "Houve uma falha ao conectar ao Banco de Dados (Sessão Dados). Deseja configurar a conexão?"),
            mrNo)
        .Containing();
    EXPECT_EQ(ExecutaBlocoPrincipal(), 0);
    EXPECT_EQ(Dialogs.Shown().size(), 1);
    // Neither the central data module nor the main window was made.
    EXPECT_FALSE(Folder.Exists(QStringLiteral("ArqVerifica.ini")));
    EXPECT_EQ(Application->MainForm, nullptr);
    EXPECT_EQ(DmConexao, nullptr);
}

// The till database out of reach and the settings form closed unchanged: the retry fails and is told (the
// server, never configured, is told as such), the central data module's creation fails in the default error
// box, the upgrade cannot look the version up (its message, then the default error box of the version that is
// no number), and the main window still opens.
TEST_F(StartupBloco, TillDatabaseOutOfReachAnsweredYesStillOpensTheMainWindow) {
    // The tables database is there (the default path); only the till database is out of reach.
    TillDatabase mesas;
    ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
    ASSERT_TRUE(QFile::copy(mesas.Path(), TillDatabasePath()));
    TDmConexao::CriaArquivoINIConexao();
    TIniFile(Folder.Path(QStringLiteral("ConfigZel.ini")))
        .WriteString(QStringLiteral("DADOS"), QStringLiteral("PATH"),
                     Folder.Path(QStringLiteral("nada/X.FDB")));
    Dialogs
        .ExpectBox(
            QStringLiteral(
                "Houve uma falha ao conectar ao Banco de Dados (Sessão Dados). Deseja configurar a conexão?"),
            mrYes)
        .Containing();
    Dialogs.ExpectForm<TfrmConfiguracao>([](TfrmConfiguracao &) { return int(mrCancel); });
    Dialogs
        .ExpectBox(QStringLiteral(
            "Contate o suporte para verificar os motivos de não conseguir conectar ao banco de dados."))
        .Containing();
    Dialogs.ExpectBox(cSemServidor);
    // The central data module cannot read the database either: its creation error goes to the default box.
    Dialogs.ExpectBox(QStringLiteral("X.FDB")).Containing().WithIcon(mtError);
    Dialogs.ExpectBox(QStringLiteral("Falha na consulta inicial ao banco de dados."));
    Dialogs.ExpectError(QStringLiteral("'' não é um valor inteiro válido"));
    const TVisto visto = Executa();
    EXPECT_EQ(visto.Resultado, 0);
    EXPECT_TRUE(visto.Janela) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(visto.ModoNFCe, 1);
    EXPECT_FALSE(Folder.Exists(QStringLiteral("nada/X.FDB")));
}

// A till in use whose database a failing disk damaged (the pages that lead to its company overwritten) still
// opens: the start tells it as damaged, in the operator's words and with what to do, never in the engine's
// English, and never takes it for a new till (no state list, no company set-up over it).
TEST_F(StartupBloco, ADamagedTillDatabaseIsToldAsDamagedAndNeverTakenForANewTill) {
    ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
    ASSERT_TRUE(CopiaModeloCaixa(TillDatabasePath()));
    {
        TSQLConnection c;
        AbreBancoCaixa(c, TillDatabasePath());
        c.ExecuteDirect(
            QStringLiteral("insert into empresa (id, razao_social, crt, cod_assin, uf) values (1, "
                           "'LOJA DEMO LTDA', 1, 0, 'SP')"));
    }
    ASSERT_GT(DanificaTabela(TillDatabasePath(), QStringLiteral("EMPRESA")), 0);
    const QString danificado =
        QStringLiteral("O arquivo do banco de dados do caixa está danificado: o sistema não consegue ler "
                       "parte dele, e nada foi "
                       "gravado. Restaure a última cópia de segurança do banco de dados e chame o suporte.");
    Dialogs.ExpectBox(cSemServidor);
    Dialogs.ExpectError(danificado);
    // Once told, the program is ended (as "Encerrar" asks it); a state list or a company form would fail the
    // case as boxes nobody expected.
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [this] {
        if (Dialogs.Pending() == 0) Application->Terminate();
    });
    vigia.start();
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, [] { Application->Terminate(); });
    guarda.start(120000);
    EXPECT_EQ(ExecutaBlocoPrincipal(), 0);
    Dialogs.VerifyAllShown();
    for (const QString &texto : Dialogs.Texts()) {
        EXPECT_FALSE(texto.contains(QStringLiteral("corrupt"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("wrong"))) << texto.toStdString();
    }
    EXPECT_EQ(Dialogs.Shown().size(), 2) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
}
