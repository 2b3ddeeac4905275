// The connection data module's start-up roads against real files, a real till database and the test
// PostgreSQL: the settings file, the question and the settings form, the tables database, the integration
// server and the invoice-number pool.
#include "IniFiles.h"
#include "Paths.h"
#include "PgServer.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmAcBr.h"
#include "uDmConexao.h"
#include "uFrmConfiguracao.h"
#include "uLibrary.h"
#include "uTextoINI.h"
#include "ZelimoTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// The embedded engine takes its lock and temp folders once per process, and every case gets a runtime folder
// of its own that goes with it: the run's cases share one folder that outlives them.
[[maybe_unused]] const bool cPastasFirebird = [] {
    const QByteArray base = QDir::tempPath().toUtf8() + "/zelimo-test-firebird-" +
                            QByteArray::number(QCoreApplication::applicationPid());
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", base + "/lock");
    if (qEnvironmentVariableIsEmpty("FIREBIRD_TMP")) qputenv("FIREBIRD_TMP", base + "/tmp");
    QDir().mkpath(QString::fromUtf8(base + "/lock"));
    QDir().mkpath(QString::fromUtf8(base + "/tmp"));
    return true;
}();

const QString cFalhaServidor =
    QStringLiteral("Houve uma falha ao tentar conectar a base de dados. Favor informar a suporte: ");
const QString cPergunta = QStringLiteral(
    "Houve uma falha ao conectar ao Banco de Dados (Sessão Dados). Deseja configurar a conexão?");

class StartupConexao : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
        ASSERT_TRUE(QFile::copy(Till.Path(), TillDatabasePath()));
        DmAcBr = &AcBr;
    }
    void TearDown() override {
        Conexao.reset();
        DmAcBr = nullptr;
        ZelimoTest::TearDown();
    }
    // Each number of the pool is committed on its own: without forced writes a full top-up takes a second,
    // not a quarter of a minute. Before the file is first opened.
    void SemEscritaForcada() {
        ASSERT_EQ(QProcess::execute(QStringLiteral("gfix"),
                                    {QStringLiteral("-write"), QStringLiteral("async"),
                                     QStringLiteral("-user"), QStringLiteral("SYSDBA"), TillDatabasePath()}),
                  0);
    }
    QString ConfigZel() const { return ProgramFolder() + QStringLiteral("ConfigZel.ini"); }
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
        c.DriverName = QStringLiteral("Firebird");
        c.Database = TillDatabasePath();
        c.User_Name = QStringLiteral("SYSDBA");
        c.Open();
        QSqlQuery q(c.Handle());
        if (!q.exec(sql) || !q.next()) return {};
        return q.value(0);
    }
    void ExecTill(const QString &sql) {
        TSQLConnection c;
        c.DriverName = QStringLiteral("Firebird");
        c.Database = TillDatabasePath();
        c.User_Name = QStringLiteral("SYSDBA");
        c.Open();
        c.ExecuteDirect(sql);
    }
    void CriaPool(int livres, int usados) {
        TSQLConnection c;
        c.DriverName = QStringLiteral("Firebird");
        c.Database = TillDatabasePath();
        c.User_Name = QStringLiteral("SYSDBA");
        c.Open();
        c.ExecuteDirect(
            QStringLiteral("Create table sequencia (codigo integer not null, codigo_zelimo integer, "
                           "sequencia integer not null, sequencia_temp integer not null, data timestamp, "
                           "primary key (codigo))"));
        for (int i = 1; i <= livres + usados; ++i)
            c.ExecuteDirect(QStringLiteral("insert into sequencia (codigo, codigo_zelimo, sequencia, sequencia_temp, data) values "
                                           "(%1, %2, %3, %3, '2024-01-01')")
                                .arg(i)
                                .arg(i <= usados ? QString::number(i) : QStringLiteral("null"))
                                .arg(i + 500));
    }
    void Cria() { Conexao = std::make_unique<TDmConexao>(); }

    TillDatabase Till;
    PgServer Pg;
    TDmAcBr AcBr;
    std::unique_ptr<TDmConexao> Conexao;
};

} // namespace

TEST_F(StartupConexao, NoSettingsFileWritesTheDefaultsAndGoesOnWithoutTheServer) {
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    Cria();
    EXPECT_EQ(Le(QStringLiteral("DADOS"), QStringLiteral("PATH")), TillDatabasePath());
    EXPECT_EQ(Le(QStringLiteral("DADOS"), QStringLiteral("USUARIO")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(Le(QStringLiteral("RETAGUARDA"), QStringLiteral("PATH")), TillDatabasePath());
    // The administrator password is the installation's, kept sealed.
    const QString senha = Le(QStringLiteral("DADOS"), QStringLiteral("SENHA"));
    EXPECT_TRUE(EhProtegido(senha));
    EXPECT_EQ(Desprotege(senha), QStringLiteral("masterkey"));
    EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("HOSTNAME")), QStringLiteral("IP aqui"));
    EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("DATABASE")),
              QStringLiteral("Nome Banco de Dados aqui"));
    EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("USER_NAME")),
              QStringLiteral("Usuario do banco"));
    EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD")),
              QStringLiteral("Senha do banco aqui"));
    EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("DRIVERNAME")), QStringLiteral("<ausente>"));
    EXPECT_EQ(Le(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("RESERVADO")), QStringLiteral("1000"));
    EXPECT_EQ(Le(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("MINIMO")), QStringLiteral("100"));
    EXPECT_EQ(Le(QStringLiteral("TEF"), QStringLiteral("TIMER")), QStringLiteral("<ausente>"));
    EXPECT_EQ(gPausaTEF, 1000);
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

TEST_F(StartupConexao, DriverNotWrittenExactlyIsTakenAsScrambled) {
    ASSERT_TRUE(Pg.Create());
    ConfigComServidor(QStringLiteral("postgresql"), Pg.Address(), Pg.DatabaseName(), true);
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    Cria();
    EXPECT_FALSE(Conexao->FDConexaoServer->Connected());
}

TEST_F(StartupConexao, DISABLED_PoolTopUp) {
    SemEscritaForcada();
    struct TCaso {
        const char *Nome;
        int Livres, Usados, Reservado;
        int Linhas, MaiorSequencia;
    };
    const TCaso casos[] = {
        {"150 free: nothing added", 150, 10, 1000, 160, 660},
        {"100 free: RESERVADO more from the highest", 100, 10, 1000, 1110, 1610},
        {"RESERVADO 0: nothing ever added", 0, 0, 0, 0, 0},
        {"RESERVADO 5 on 3 free", 3, 2, 5, 10, 510},
    };
    ASSERT_TRUE(Pg.Create());
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nome);
        CriaPool(c.Livres, c.Usados);
        ConfigComServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), true);
        Grava(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("RESERVADO"),
              QString::number(c.Reservado));
        Cria();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia")).toInt(), c.Linhas);
        EXPECT_EQ(Scalar(QStringLiteral("select coalesce(max(sequencia), 0) from sequencia")).toInt(),
                  c.MaiorSequencia);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sequencia where sequencia <> sequencia_temp"))
                      .toInt(),
                  0);
        Conexao.reset();
    }
}

TEST_F(StartupConexao, UnreachableTillDatabaseAnsweredNoEndsAtOnce) {
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("DADOS"), QStringLiteral("PATH"), Folder.Path(QStringLiteral("nada/NADA.FDB")));
    Dialogs.ExpectBox(cPergunta, mrNo);
    EXPECT_THROW(Cria(), EEncerraPrograma);
    EXPECT_EQ(Dialogs.Shown().size(), 1);
}

TEST_F(StartupConexao, UnreachableTillDatabaseAnsweredYesOpensTheFormAndRetriesOnce) {
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("DADOS"), QStringLiteral("PATH"), Folder.Path(QStringLiteral("nada/NADA.FDB")));
    Dialogs.ExpectBox(cPergunta, mrYes);
    Dialogs.ExpectForm<TfrmConfiguracao>([](TfrmConfiguracao &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Configurar Conexão"));
        return int(mrCancel);
    });
    Dialogs
        .ExpectBox(
            QStringLiteral("Contate o suporte para verificar os motivos de não conseguir conectar ao banco "
                           "de dados."))
        .WithCaption(QStringLiteral("Atenção"));
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    Cria();
    EXPECT_FALSE(Conexao->ConexaoDBX->Connected());
    EXPECT_TRUE(Conexao->ConexaoRet->Connected());
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(StartupConexao, SettingsFixedInTheFormConnectOnTheRetry) {
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("DADOS"), QStringLiteral("PATH"), Folder.Path(QStringLiteral("nada/NADA.FDB")));
    Dialogs.ExpectBox(cPergunta, mrYes);
    const QString caminho = TillDatabasePath();
    Dialogs.ExpectForm<TfrmConfiguracao>([caminho](TfrmConfiguracao &form) {
        form.FormShow();
        form.edtDatabaseCaixa->setText(caminho);
        form.BtnSalvar->click();
        return int(mrOk);
    });
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    Cria();
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    EXPECT_EQ(Le(QStringLiteral("DADOS"), QStringLiteral("PATH")), caminho);
}

TEST_F(StartupConexao, UnreachableTablesDatabaseEndsTheProgramAfterCreation) {
    TDmConexao::CriaArquivoINIConexao();
    Grava(QStringLiteral("RETAGUARDA"), QStringLiteral("PATH"),
          Folder.Path(QStringLiteral("nada/MESAS.FDB")));
    Dialogs.ExpectBox(cPergunta, mrYes);
    Dialogs.ExpectForm<TfrmConfiguracao>([](TfrmConfiguracao &) { return int(mrCancel); });
    Dialogs
        .ExpectBox(
            QStringLiteral("Falha ao conectar a base de dados. Favor informar a suporte verifique sessão "
                           "[RETAGUARDA]: "))
        .Containing();
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    Cria();
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
    EXPECT_FALSE(Conexao->ConexaoRet->Connected());
    EXPECT_TRUE(Application->Terminated());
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
    Dialogs.ExpectBox(cFalhaServidor).Containing();
    Cria();
    EXPECT_EQ(Conexao->sPassPAF, QStringLiteral("masterkey"));
    EXPECT_EQ(gPausaTEF, 3000);
    EXPECT_TRUE(Conexao->ConexaoDBX->Connected());
}

TEST(StartupConexaoTexto, AmericanDate) {
    EXPECT_EQ(TDmConexao::DataAmericana(QStringLiteral("05/03/2024")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(TDmConexao::CaminhoBanco(QStringLiteral("srv:C:\\dados\\X.FDB")),
              QStringLiteral("srv:C:\\dados\\X.FDB"));
    EXPECT_EQ(TDmConexao::CaminhoBanco(QStringLiteral("/tmp/X.FDB")), QStringLiteral("/tmp/X.FDB"));
}
