// The connection settings form: what it shows, what "Salvar" writes, the three connection tests (of what is
// saved, not of what is typed) and the terminal-settings page with "Gravar Arq. Ini".
#include "IniFiles.h"
#include "Paths.h"
#include "PgServer.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmConexao.h"
#include "uFrmConfiguracao.h"
#include "uFuncoesPAFECF.h"
#include "ZelimoTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Runs the form against real parts: a copy of the till database, a PostgreSQL database made for
// the test and a ConfigZel.ini in the program folder. The tests press the form's buttons and then
// read the file or the connections to see the effect.
class StartupConfiguracao : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        // The folder must exist before the copy, because QFile::copy creates no folders. It also
        // refuses to overwrite a file and returns false, which the next ASSERT reports.
        ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
        ASSERT_TRUE(QFile::copy(Till.Path(), TillDatabasePath()));
        ASSERT_TRUE(Pg.Create());
        // The file is created first and the server block is written into it afterwards. Both must
        // happen before TDmConexao is built, since the connection is expected to be up as soon as
        // the object exists.
        TDmConexao::CriaArquivoINIConexao();
        GravaServidor(QStringLiteral("PostgreSql"), Pg.Address(), Pg.DatabaseName(), true);
        // No pool to top up: RESERVADO 0.
        TIniFile(ConfigZel())
            .WriteString(QStringLiteral("CONTROLE_SEQUENCIAL"), QStringLiteral("RESERVADO"),
                         QStringLiteral("0"));
        Conexao = std::make_unique<TDmConexao>();
        ASSERT_TRUE(Conexao->FDConexaoServer->Connected());
        // The form works on this connection object and on PAF directly, so both have to outlive
        // it.
        Form = std::make_unique<TfrmConfiguracao>(*Conexao, &PAF);
        Form->FormShow();
    }
    // Taken down in reverse order: the form uses the connection, so it goes first, and the base
    // class cleans up last.
    void TearDown() override {
        Form.reset();
        Conexao.reset();
        ZelimoTest::TearDown();
    }
    QString ConfigZel() const { return ProgramFolder() + QStringLiteral("ConfigZel.ini"); }
    // The marker returned for a missing key keeps it apart from a key that is present but empty.
    QString Le(const QString &secao, const QString &chave) {
        return TIniFile(ConfigZel()).ReadString(secao, chave, QStringLiteral("<ausente>"));
    }
    // With puro true the values are written plain, as for PostgreSql; with false they are
    // scrambled, as for Firebird. The password is protected first and then goes through the same
    // step as the others, so reading it back means undoing the two layers in the opposite order.
    void GravaServidor(const QString &driver, const QString &host, const QString &banco, bool puro) {
        TIniFile ini(ConfigZel());
        const std::pair<const char *, QString> valores[] = {{"DRIVERNAME", driver},
                                                            {"HOSTNAME", host},
                                                            {"DATABASE", banco},
                                                            {"USER_NAME", QStringLiteral("postgres")},
                                                            {"PASSWORD", Protege(QStringLiteral("segredo"))}};
        for (const auto &[chave, valor] : valores)
            ini.WriteString(QStringLiteral("SERVIDOR"), QString::fromLatin1(chave),
                            GravaValorServidor(valor, puro));
    }
    // A control of another class than T gives null, and the failure message names the control that
    // was asked for.
    template <typename T> T *Controle(const char *nome) {
        auto *w = qobject_cast<T *>(Form->Controle(QString::fromLatin1(nome)));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }

    // Members are destroyed in reverse order of declaration, so the databases and PAF stay
    // declared above the connection and the form that use them.
    TillDatabase Till;
    PgServer Pg;
    TFuncoesPAF PAF;
    std::unique_ptr<TDmConexao> Conexao;
    std::unique_ptr<TfrmConfiguracao> Form;
};

} // namespace

TEST_F(StartupConfiguracao, ShowsTheSavedValues) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Configurar Conexão"));
    EXPECT_EQ(Form->cmbDriverServer->currentText(), QStringLiteral("PostgreSql"));
    EXPECT_EQ(Form->edtHostServer->text(), Pg.Address());
    EXPECT_EQ(Form->edtPasswordServer->text(), QStringLiteral("segredo"));
    EXPECT_EQ(Form->edtPasswordServer->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Form->edtDatabaseCaixa->text(), TillDatabasePath());
    EXPECT_EQ(Form->edtPasswordCaixa->text(), QStringLiteral("masterkey"));
    EXPECT_EQ(Form->PageControl->currentIndex(), 0);
    // The driver rule: PostgreSql hides the file button, Firebird shows it.
    EXPECT_TRUE(Form->SpbPathDados->isHidden());
    // The rule must react to the change of driver itself, without a reload. isHidden tells whether
    // the button was hidden explicitly, whereas isVisible would also depend on its parents being
    // shown.
    Form->cmbDriverServer->setCurrentText(QStringLiteral("Firebird"));
    EXPECT_FALSE(Form->SpbPathDados->isHidden());

    // A scrambled block shows unscrambled.
    GravaServidor(QStringLiteral("Firebird"), QStringLiteral("srv"), QStringLiteral("C:\\dados\\RET.FDB"),
                  false);
    // Showing the same form again must reload all fields from the file and drop what they held
    // before.
    Form->FormShow();
    EXPECT_EQ(Form->cmbDriverServer->currentText(), QStringLiteral("Firebird"));
    EXPECT_EQ(Form->edtHostServer->text(), QStringLiteral("srv"));
    EXPECT_EQ(Form->edtDatabaseServer->text(), QStringLiteral("C:\\dados\\RET.FDB"));
    EXPECT_EQ(Form->edtPasswordServer->text(), QStringLiteral("segredo"));
}

TEST_F(StartupConfiguracao, SaveWritesTheServerBlockInTheFormOfItsDriver) {
    struct TCaso {
        const char *Driver;
        bool Puro;
    };
    // Both rounds save into the same file, so the second also proves that a scrambled Firebird
    // block is fully replaced by a plain one.
    for (const TCaso &c : {TCaso{"Firebird", false}, TCaso{"PostgreSql", true}}) {
        const QString driver = QString::fromLatin1(c.Driver);
        Form->cmbDriverServer->setCurrentText(driver);
        Form->edtHostServer->setText(QStringLiteral("10.0.0.2:5433"));
        Form->edtDatabaseServer->setText(QStringLiteral("retaguarda"));
        Form->edtPasswordServer->setText(QStringLiteral("nova senha"));
        Form->edtPasswordCaixa->setText(QStringLiteral("outra"));
        Form->BtnSalvar->click();
        // Compares the raw text in the file: it equals the driver name only in the plain form, so
        // the result must be false for Firebird and true for PostgreSql.
        EXPECT_EQ(Le(QStringLiteral("SERVIDOR"), QStringLiteral("DRIVERNAME")) == driver, c.Puro) << c.Driver;
        EXPECT_EQ(LeValorServidor(Le(QStringLiteral("SERVIDOR"), QStringLiteral("HOSTNAME")), c.Puro),
                  QStringLiteral("10.0.0.2:5433"));
        // Removes the outer layer only. What remains must still be protected, and it opens with
        // the binding for this section and key.
        const QString senha =
            LeValorServidor(Le(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD")), c.Puro);
        EXPECT_TRUE(EhProtegido(senha));
        EXPECT_EQ(Desprotege(senha, VinculoConfigZel(QStringLiteral("SERVIDOR"), QStringLiteral("PASSWORD"))),
                  QStringLiteral("nova senha"));
        // The till password is read raw from its own section: it is protected but not scrambled,
        // whatever the server driver is.
        EXPECT_TRUE(EhProtegido(Le(QStringLiteral("DADOS"), QStringLiteral("SENHA"))));
        // A second form can only know the values from the file, so this proves the round trip and
        // not just that the first form kept its text.
        TfrmConfiguracao outro(*Conexao, &PAF);
        outro.FormShow();
        EXPECT_EQ(outro.cmbDriverServer->currentText(), driver);
        EXPECT_EQ(outro.edtHostServer->text(), QStringLiteral("10.0.0.2:5433"));
        EXPECT_EQ(outro.edtPasswordServer->text(), QStringLiteral("nova senha"));
        EXPECT_EQ(outro.edtPasswordCaixa->text(), QStringLiteral("outra"));
    }
}

TEST_F(StartupConfiguracao, ConnectionTestsTryWhatIsSavedNotWhatIsTyped) {
    // Neither value is saved yet, so the three tests below must still succeed with the settings in
    // the file.
    Form->edtDatabaseCaixa->setText(QStringLiteral("/nada/NADA.FDB"));
    Form->edtHostServer->setText(QStringLiteral("10.255.255.1"));
    // The expected box is announced before the click, because click() runs the button's handler
    // before it returns.
    Dialogs.ExpectBox(QStringLiteral("Conexão com o banco de dados do \"CAIXA\" estabelecida com sucesso."));
    Form->BtnTestarCaixa->click();
    Dialogs.ExpectBox(
        QStringLiteral("Conexão com o banco de dados do \"RETAGUARDA\" estabelecida com sucesso."));
    Form->BtnTestarRetaguarda->click();
    Dialogs.ExpectBox(
        QStringLiteral("Conexão com o banco de dados do \"SERVIDOR\" estabelecida com sucesso."));
    Form->BtnTestarServidor->click();

    // Saving stores all fields, including the till path typed at the start of the test. That is
    // why the till test further down fails as well, and not only the server test.
    Form->edtHostServer->setText(QStringLiteral("127.0.0.1:1"));
    Form->BtnSalvar->click();
    // Only the fixed start of the message is compared; the reason after "Falha: " comes from the
    // connection attempt.
    Dialogs.ExpectBox(QStringLiteral("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: "))
        .Containing();
    Form->BtnTestarServidor->click();
    EXPECT_FALSE(Conexao->FDConexaoServer->Connected()) << "the live connection stays as the test left it";
    Dialogs.ExpectBox(QStringLiteral("Falha ao tentar conectar com banco de dados do \"CAIXA\". Falha: "))
        .Containing();
    Form->BtnTestarCaixa->click();
    EXPECT_FALSE(Conexao->ConexaoDBX->Connected());
}

TEST_F(StartupConfiguracao, TerminalSettingsPageWritesTheFile) {
    EXPECT_EQ(Form->cbxModelo->currentIndex(), 0);
    Form->cbxModelo->setCurrentIndex(2);
    Form->edtSerial->setText(QStringLiteral("BE0912"));
    Form->edtTotalizador->setText(QStringLiteral("10,00"));
    Controle<QLineEdit>("edtCaixa")->setText(QStringLiteral("0042"));
    EXPECT_EQ(Controle<QLineEdit>("edtCaixa")->maxLength(), 4);
    EXPECT_EQ(Controle<QLineEdit>("edtMensPromo")->maxLength(), 33);
    Controle<QComboBox>("cbxDecimais")->setCurrentText(QStringLiteral("3"));
    Controle<QComboBox>("cbxModeloBal")->setCurrentIndex(2);
    Controle<QCheckBox>("chkPossuiTEF")->setChecked(true);
    Controle<QCheckBox>("chkRestaurante")->setChecked(true);
    Controle<QLineEdit>("edtRetirada")->setText(QStringLiteral("250,5"));
    Dialogs.ExpectBox(QStringLiteral("Arquivo gravado com sucesso!"));
    Form->BtnGravarIni->click();
    EXPECT_TRUE(DirectoryExists(ProgramFolder() + QStringLiteral("Menu Fiscal/")));
    EXPECT_EQ(PAF.gPathArqMenu, ProgramFolder() + QStringLiteral("Menu Fiscal/"));
    EXPECT_EQ(PAF.gCartoes, 1) << "Possui TEF with no card count allows one";
    // Saving updates some fields of the shared PAF object at once, such as the card count and the
    // menu path, but not the model: the 2 chosen above is in the file, while PAF still holds 0.
    EXPECT_EQ(PAF.gModeloECF, 0) << "the writer leaves the model field";

    // A fresh object reads the file back, so these checks cover what was written and not what the
    // form or PAF keeps in memory.
    TFuncoesPAF lido;
    lido.LeArquivoINI();
    EXPECT_EQ(lido.gModeloECF, 2);
    EXPECT_EQ(lido.gSerial, QStringLiteral("BE0912"));
    EXPECT_EQ(lido.gGT, QStringLiteral("10,00"));
    EXPECT_EQ(lido.gCaixa, QStringLiteral("0042"));
    EXPECT_EQ(lido.gDecimais, 3);
    EXPECT_EQ(lido.gModeloBal, 2);
    EXPECT_TRUE(lido.gTEF);
    EXPECT_TRUE(lido.gRestaurante);
    // The decimal comma typed as "250,5" must survive the trip through the file as 250.5.
    EXPECT_DOUBLE_EQ(lido.Retirada, 250.5);
    EXPECT_EQ(lido.gCartoes, 1);

    // Clearing the TEF box has to bring the card count back from 1 to 0 on the next save.
    Controle<QCheckBox>("chkPossuiTEF")->setChecked(false);
    Dialogs.ExpectBox(QStringLiteral("Arquivo gravado com sucesso!"));
    Form->BtnGravarIni->click();
    EXPECT_EQ(PAF.gCartoes, 0);
}

TEST_F(StartupConfiguracao, BadNumberOnTheTerminalPageWritesNothing) {
    // One bad number must stop the whole save: the error box appears and ArqVerifica.ini is not
    // even created, so no half-written settings are left behind.
    Controle<QComboBox>("ComboBaud")->setCurrentText(QStringLiteral("96x0"));
    Dialogs.ExpectError(QStringLiteral("'96x0' não é um valor inteiro válido"));
    Form->BtnGravarIni->click();
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("ArqVerifica.ini")));
}
