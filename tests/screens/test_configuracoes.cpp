// The company and configuration screen on a real upgraded till database: what it loads and shows, the saves
// of the company, its configuration and the technical data, sealed credentials, the printer list, the SSL
// library in ConfigZel.ini and the print mode of the company on screen.
#include "DBClient.h"
#include "DBCtrls.h"
#include "IniFiles.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "DmVarnelTest.h"
#include "uDmAcBr.h"
#include "uFrmConfiguracoes.h"
#include "uLibrary.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Sends the text to the widget as key events, without needing focus, so a data-aware edit reacts
// as it does to a user and puts its dataset into editing. The key code is 0 and just the text
// counts. Characters go in at the cursor or replace the selection, which is why callers use
// selectAll before typing a new value.
void Digita(QWidget *w, const QString &texto) {
    for (const QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class ConfiguracoesTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        // A fatal failure in the base setup returns from that function alone; without this check
        // the inserts below would run against a database that was not prepared.
        if (HasFatalFailure()) return;
        AcBr = std::make_unique<TDmAcBr>();
        // DmAcBr is the global the screen uses; AcBr owns the object behind it.
        DmAcBr = AcBr.get();
        // The companies made by Empresa are in SP, and the state's lookup box shows the
        // description stored here.
        Exec("INSERT INTO UF (UF, DESCRICAO) VALUES ('SP', 'SAO PAULO')");
        Exec("INSERT INTO UF (UF, DESCRICAO) VALUES ('RJ', 'RIO DE JANEIRO')");
    }
    void TearDown() override {
        // The form goes first, while the modules it works on still exist. The global pointer is
        // cleared before its owner destroys the object, so it does not point at freed memory in
        // between.
        Form.reset();
        LiberaModulo();
        DmAcBr = nullptr;
        AcBr.reset();
        DmVarnelTest::TearDown();
    }
    void Empresa(int id, const QString &razao) {
        Exec(QStringLiteral(
                 "INSERT INTO EMPRESA (ID, RAZAO_SOCIAL, UF, CRT, COD_ASSIN) VALUES (%1, '%2', 'SP', 0, 0)")
                 .arg(id)
                 .arg(razao));
    }
    // A CONFIG row as the terminal saves one: every switch the table requires, plus the given columns.
    void Config(int id, int tipoImpressao, const QString &extra = {}, const QString &valores = {}) {
        static const char *const obrigatorios[] = {"COMISSAO_INTEGRAL_SEG",
                                                   "COMISSAO_INTEGRAL_TER",
                                                   "COMISSAO_INTEGRAL_QUA",
                                                   "COMISSAO_INTEGRAL_QUI",
                                                   "COMISSAO_INTEGRAL_SEX",
                                                   "COMISSAO_INTEGRAL_SAB",
                                                   "COMISSAO_INTEGRAL_DOM",
                                                   "ZEL_TRAZ_NOTA_PENDENTE",
                                                   "ZEL_SEQ_SEGUNDA_VIA",
                                                   "ZEL_SENHA_CANCELA_ITEM",
                                                   "ZEL_SENHA_SANGRIA",
                                                   "ZEL_SENHA_SUPRIMENTO",
                                                   "ZEL_SANGRIA_1_VIA",
                                                   "ZEL_VENDEDO_NOVA_VENDA",
                                                   "ZEL_SENHA_SANGRIA_SUPRIMENTO",
                                                   "ZEL_UMA_VIA_SANGRIA_SUPRIMENTO",
                                                   "ZEL_ZERA_PIS_COFINS_SIMPLES",
                                                   "ZEL_LIBERA_ENVIO_CONTIGENCIA",
                                                   "ZEL_SENHA_GERENTE_MULTIPLICADO",
                                                   "ZEL_CPF_NOVA_VENDA",
                                                   "GERA_SEQUENCIA_PROPRIA",
                                                   "SEQUENCIA_INTELIGENTE"};
        QString colunas, falsos;
        // Both lists grow in the same step, so each column name has its 'F' at the same position
        // among the values.
        for (const char *c : obrigatorios) {
            colunas += QStringLiteral(", ") + QLatin1String(c);
            falsos += QStringLiteral(", 'F'");
        }
        // extra and valores must each begin with a comma and name as many columns as values, such
        // as ", NFE_WS_SENHA" with ", 'antiga'". QString::arg fills the lowest-numbered markers
        // first, so the calls have to follow the order %1 and %2, then %3, %4, and finally %5 and
        // %6.
        Exec(QStringLiteral("INSERT INTO CONFIG (ID_EMPRESA, TIPO_EMPRESA, TIPO_COMISSAO, TIPO_IMPRESSAO, "
                            "CADASTRAR_CHEQUES, ZEL_EDITAR_CLI, CONTROLAR_ESTCOMP, NFE_VERSAODF%1%2) "
                            "VALUES (%3, 0, 1, %4, 'N', 'N', 'N', 0%5%6)")
                 .arg(colunas, extra)
                 .arg(id)
                 .arg(tipoImpressao)
                 .arg(falsos, valores));
    }
    // Changes rows that the database already has and adds none. With such a row the screen opens
    // on the company; the test of the missing data deletes it instead.
    void DadosTecnicos() { Exec("UPDATE DADOS_TECNICOS SET DENOMINACAO = 'EMISSOR DE ZELIMO'"); }
    // The screen shown (not modal), with printer lists of the test's own.
    TFrmConfiguracoes &Abre() {
        // On a repeated call the new form is built before the earlier one is destroyed, and
        // references obtained from the earlier call are no longer valid afterwards.
        Form = std::make_unique<TFrmConfiguracoes>();
        // The three sources are replaced before show, because the screen fills its printer list
        // while it is being shown; later it would already hold the machine's own devices.
        Form->PortasSeriais = [] { return QStringList{"/dev/ttyS0"}; };
        Form->ImpressorasUSB = [] { return QStringList{"termica"}; };
        Form->FilasImpressao = [] { return QStringList{"Elgin"}; };
        Form->show();
        return *Form;
    }
    // Latin-1 maps each byte to one character, so comparisons also see the line endings exactly as
    // they are in the file.
    QString Ini() const { return QString::fromLatin1(Folder.Read(QStringLiteral("ConfigZel.ini"))); }

    // Form is declared after AcBr, so even without TearDown it would be destroyed before the
    // module it uses.
    std::unique_ptr<TDmAcBr> AcBr;
    std::unique_ptr<TFrmConfiguracoes> Form;
};

// Company, configuration and technical data are all stored before the screen opens, so this is the
// plain start: nothing is being inserted and there is nothing to confirm yet.
TEST_F(ConfiguracoesTest, ShowLoadsTheCompanyItsConfigurationAndTheLists) {
    Empresa(1, "LOJA UM");
    Config(1, 1);
    DadosTecnicos();
    auto &f = Abre();
    EXPECT_EQ(f.windowTitle(), "Cadastro de Empresa e Configurações");
    EXPECT_EQ(f.PageControl->currentWidget(), f.TabEmpresa); // sControle 0: the company first
    EXPECT_TRUE(f.GrpEmpresa->isEnabled());
    EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabDadosTecnicos)));
    EXPECT_EQ(f.Controle<TDBEdit>("EMPRESA.RAZAO_SOCIAL")->text(), "LOJA UM");
    // The column holds 'SP'; the box looks the key up in UF and shows the description.
    EXPECT_EQ(f.Controle<TDBLookupComboBox>("EMPRESA.UF")->currentText(), "SAO PAULO");
    EXPECT_TRUE(f.Controle<TDBEdit>("EMPRESA.ID")->isReadOnly());
    EXPECT_EQ(f.Controle<TDBRadioGroup>("CONFIG.TIPO_IMPRESSAO")->ItemIndex(), 1);
    EXPECT_EQ(f.findChild<TDBEdit *>("DbeDENOMINACAO")->text(), "EMISSOR DE ZELIMO");
    QStringList impressoras;
    for (int i = 0; i < f.CbxImpressora->count(); ++i)
        impressoras << f.CbxImpressora->itemText(i);
    // The order is serial ports, USB printers, print queues and then the fixed ports. USB and
    // queue names get a prefix that tells them apart, while serial ports keep their device path.
    EXPECT_EQ(impressoras, QStringList({"/dev/ttyS0", "USB:termica", "RAW:Elgin", "LPT1", "LPT2", "LPT3",
                                        "COM1", "COM2", "COM3"}));
    EXPECT_FALSE(f.ActConfirmarConfig->isEnabled());
    // Without the key in the settings file the list shows no entry.
    EXPECT_EQ(f.CbxSSLLib->currentIndex(), -1);
    EXPECT_EQ(DmAcBr->sDLL, "");
}

TEST_F(ConfiguracoesTest, PrinterListKeepsItsOrderAndAtMost64SerialPorts) {
    TFrmConfiguracoes f;
    QStringList portas;
    for (int i = 0; i < 70; ++i)
        portas << QStringLiteral("/dev/ttyUSB%1").arg(i);
    // The list is asked for directly, so the form is not shown. The function refers to portas,
    // which therefore has to outlive its use.
    f.PortasSeriais = [&] { return portas; };
    f.ImpressorasUSB = [] { return QStringList{"/dev/usb/lp0", "zebra"}; };
    f.FilasImpressao = [] { return QStringList{"Elgin", "Dascom"}; };
    const QStringList lista = f.ListaImpressoras();
    // Of the 70 ports the first 64 stay, so the last one is ttyUSB63 at index 63. Two USB printers
    // follow from 64, two queues from 66 and the six fixed ports from 68, 74 entries in all.
    ASSERT_EQ(lista.size(), 64 + 2 + 2 + 6);
    EXPECT_EQ(lista[63], "/dev/ttyUSB63");
    EXPECT_EQ(lista.mid(64, 4), QStringList({"USB:/dev/usb/lp0", "USB:zebra", "RAW:Elgin", "RAW:Dascom"}));
    EXPECT_EQ(lista.mid(68), QStringList({"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}));
    f.PortasSeriais = [] { return QStringList(); };
    // A source that is not set counts as one with no printers, just like one that answers an empty
    // list; the fixed ports remain.
    f.ImpressorasUSB = nullptr;
    f.FilasImpressao = [] { return QStringList(); };
    EXPECT_EQ(f.ListaImpressoras(), QStringList({"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}));
}

TEST_F(ConfiguracoesTest, MissingTechnicalDataIsAskedForAndSaved) {
    Empresa(1, "LOJA UM");
    Config(1, 0);
    // With no row left the screen itself starts an insert and shows the tab that is otherwise
    // hidden.
    Exec("DELETE FROM DADOS_TECNICOS");
    Exec("ALTER SEQUENCE DADOS_TECNICOS_ID RESTART WITH 5");
    auto &f = Abre();
    EXPECT_EQ(f.PageControl->currentWidget(), f.TabDadosTecnicos);
    EXPECT_TRUE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabDadosTecnicos)));
    EXPECT_EQ(DmVarnel->CdsDadosTecnicos->State(), dsInsert);
    const char *campos[] = {"EMPRESA",     "NR_LAUDO_TECNICO", "CNPJ",    "INSCEST", "INSCMUN",
                            "DENOMINACAO", "PAFECF",           "VERSAO",  "MD5",     "VERSAO_ERPAFECF",
                            "CONTATO",     "ENDERECO",         "TELEFONE"};
    // Each field gets an X so that none is left empty when the record is confirmed. EMPRESA is
    // then typed into once more, and since the new text follows the old one it ends as XSOFT.
    for (const char *c : campos)
        Digita(f.Controle<TDBEdit>(QStringLiteral("DADOS_TECNICOS.") + c), "X");
    Digita(f.Controle<TDBEdit>("DADOS_TECNICOS.EMPRESA"), "SOFT");
    // Answering no stores nothing but keeps the insert with its values, so the second click can
    // save the same record without typing it again.
    Dialogs.ExpectBox("Confirma os dados técnicos?", mrNo);
    f.BtnConfirmarTecnicos->click();
    EXPECT_EQ(Scalar("select count(*) from dados_tecnicos").toInt(), 0);
    Dialogs.ExpectBox("Confirma os dados técnicos?", mrYes);
    f.BtnConfirmarTecnicos->click();
    EXPECT_EQ(Scalar("select empresa from dados_tecnicos").toString(), "XSOFT");
    // The test types nothing into this column; it is filled in by the save.
    EXPECT_FALSE(Scalar("select md5registro from dados_tecnicos").toString().isEmpty());
    EXPECT_EQ(f.PageControl->currentIndex(), 0);
    EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabDadosTecnicos)));
}

// Confirming a company also makes sure that it has a CONFIG row. Both paths are covered: a stored
// company that has none yet, and a company that is new itself.
TEST_F(ConfiguracoesTest, CompanyConfirmSavesItAndGivesItAConfiguration) {
    Empresa(1, "LOJA UM");
    DadosTecnicos();
    auto &f = Abre();
    EXPECT_EQ(DmVarnel->CdsConfig->RecordCount(), 0);
    Digita(f.Controle<TDBEdit>("EMPRESA.FANTASIA"), "ZELIMOS");
    EXPECT_EQ(DmVarnel->CdsEmpresa->State(), dsEdit);
    f.ActConfirmar->trigger();
    EXPECT_EQ(Scalar("select fantasia from empresa where id = 1").toString(), "ZELIMOS");
    EXPECT_EQ(Scalar("select count(*) from config where id_empresa = 1").toInt(), 1);
    // The row is created with a value in this column although nobody entered one.
    EXPECT_EQ(Scalar("select tipo_calc_perc from config where id_empresa = 1").toInt(), 1);

    // A new company: F2, its fields, F4.
    Exec("SET GENERATOR EMPRESA_ID TO 10");
    f.ActIncluir->trigger();
    ASSERT_EQ(DmVarnel->CdsEmpresa->State(), dsInsert);
    Digita(f.Controle<TDBEdit>("EMPRESA.RAZAO_SOCIAL"), "LOJA DOIS");
    f.Controle<TDBRadioGroup>("EMPRESA.CRT")->Button(2)->click();
    f.ActConfirmar->trigger();
    // The id is read back from the dataset after the save, so the test does not depend on which
    // number the generator gives.
    const int nova = DmVarnel->CdsEmpresa->FieldByName("ID")->AsInteger();
    EXPECT_EQ(Scalar(QStringLiteral("select crt from empresa where id = %1").arg(nova)).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from config where id_empresa = %1").arg(nova)).toInt(),
              1);
}

TEST_F(ConfiguracoesTest, CancelAsksAndDropsTheCompanyAndConfigurationEdits) {
    Empresa(1, "LOJA UM");
    Config(1, 0);
    DadosTecnicos();
    auto &f = Abre();
    Digita(f.Controle<TDBEdit>("EMPRESA.RAZAO_SOCIAL"), "X");
    // With the typed letter above, two datasets are now in editing. A single question covers both,
    // and yes has to return both to browsing.
    f.Controle<TDBCheckBox>("CONFIG.CADASTRAR_CHEQUES")->click();
    Dialogs.ExpectBox("Confirma o cancelamento dos dados informados?", mrNo);
    f.ActCancelar->trigger();
    // After a no the edit is still open, and so there is something left for the second cancel to
    // drop.
    EXPECT_EQ(DmVarnel->CdsEmpresa->State(), dsEdit);
    Dialogs.ExpectBox("Confirma o cancelamento dos dados informados?", mrYes);
    f.ActCancelar->trigger();
    EXPECT_EQ(DmVarnel->CdsEmpresa->State(), dsBrowse);
    EXPECT_EQ(DmVarnel->CdsConfig->State(), dsBrowse);
    EXPECT_EQ(f.Controle<TDBEdit>("EMPRESA.RAZAO_SOCIAL")->text(), "LOJA UM");
    EXPECT_EQ(Scalar("select cadastrar_cheques from config").toString(), "N");
}

// Both companies start with mode 1, so a save that reached the wrong row would change the value
// checked for company 1.
TEST_F(ConfiguracoesTest, PrintModeIsWrittenForTheCompanyOnScreenOnly) {
    struct Caso {
        int Escolhido;
        int Gravado;
    };
    // Modes 0, 1 and 2 are stored as chosen; 5 is none of the options and is stored as -1. Case 1
    // picks the value the row already has, and that still has to leave the configuration ready to
    // confirm.
    const Caso casos[] = {{0, 0}, {2, 2}, {1, 1}, {5, -1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Escolhido);
        // The passes share one database, so each starts from fresh rows. The configurations go
        // before the companies they refer to.
        Exec("delete from config");
        Exec("delete from empresa");
        Empresa(1, "LOJA UM");
        Empresa(2, "LOJA DOIS");
        Config(1, 1);
        Config(2, 1);
        DadosTecnicos();
        auto &f = Abre();
        // The companies come in the table's order: the navigator walks to company 2.
        auto *navegador = f.findChild<TDBNavigator *>("DBNavigator1");
        navegador->BtnClick(TDBNavigator::nbFirst);
        if (DmVarnel->CdsEmpresa->FieldByName("ID")->AsInteger() != 2)
            navegador->BtnClick(TDBNavigator::nbNext);
        // Moving to another company must bring its own configuration with it; otherwise the mode
        // would be set on company 1.
        ASSERT_EQ(DmVarnel->CdsConfig->FieldByName("ID_EMPRESA")->AsInteger(), 2);
        if (c.Escolhido <= 2) {
            f.Controle<TDBRadioGroup>("CONFIG.TIPO_IMPRESSAO")->Button(c.Escolhido)->click();
        } else {
            // The radio group has no button for 5, so the value is put into the dataset directly,
            // as if the row had been stored with it.
            DmVarnel->CdsConfig->Edit();
            DmVarnel->CdsConfig->FieldByName("TIPO_IMPRESSAO")->SetAsInteger(c.Escolhido);
        }
        ASSERT_TRUE(f.ActConfirmarConfig->isEnabled());
        Dialogs.ExpectBox("Tipo de impressão salvo com sucesso.").WithCaption("Atenção");
        f.ActConfirmarConfig->trigger();
        EXPECT_EQ(Scalar("select tipo_impressao from config where id_empresa = 2").toInt(), c.Gravado);
        EXPECT_EQ(Scalar("select tipo_impressao from config where id_empresa = 1").toInt(), 1);
        EXPECT_FALSE(f.ActConfirmarConfig->isEnabled());
        // Checked inside the loop, so that a box that did not appear is reported with the case it
        // belongs to.
        Dialogs.VerifyAllShown();
    }
}

TEST_F(ConfiguracoesTest, CredentialsAreMaskedOnScreenAndSealedInTheDatabase) {
    Empresa(1, "LOJA UM");
    // The last two arguments add the column and its value to the insert, which gives a row with
    // one readable password and the other credentials empty.
    Config(1, 0, ", NFE_WS_SENHA", ", 'antiga'"); // stored in clear by an earlier version
    DadosTecnicos();
    auto &f = Abre();
    const char *senhas[] = {"NFE_SENHA_CERTF", "NFE_TOKEN", "NFE_WS_SENHA", "NFE_EMAIL_SENHA"};
    for (const char *c : senhas) {
        auto *e = f.Controle<TDBEdit>(QStringLiteral("CONFIG.") + c);
        ASSERT_NE(e, nullptr) << c;
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << c;
        // The mask character is given by its code; 35 is '#'.
        EXPECT_TRUE(e->styleSheet().contains("lineedit-password-character: 35")) << c;
        // No longer than its column holds sealed.
        EXPECT_EQ(e->maxLength(), TDmVarnel::CredencialConfigDe(QLatin1String(c))->Limite) << c;
    }
    auto *ws = f.Controle<TDBEdit>("CONFIG.NFE_WS_SENHA");
    EXPECT_EQ(ws->text(), "antiga"); // read, though stored in clear
    EXPECT_FALSE(ws->displayText().contains("antiga"));
    // NFE_WS_SENHA is left untouched on purpose: saving the row must seal the readable value as
    // well, not just the fields that were edited.
    Digita(f.Controle<TDBEdit>("CONFIG.NFE_SENHA_CERTF"), "segredo1");
    Digita(f.Controle<TDBEdit>("CONFIG.NFE_TOKEN"), "tok-123");
    Dialogs.ExpectBox("Tipo de impressão salvo com sucesso.");
    f.ActConfirmarConfig->trigger();
    const struct {
        const char *Campo, *Claro;
    } esperados[] = {{"NFE_SENHA_CERTF", "segredo1"}, {"NFE_TOKEN", "tok-123"}, {"NFE_WS_SENHA", "antiga"}};
    for (const auto &e : esperados) {
        const QString gravado = Scalar(QStringLiteral("select %1 from config").arg(e.Campo)).toString();
        EXPECT_TRUE(EhProtegido(gravado)) << e.Campo;
        EXPECT_FALSE(gravado.contains(e.Claro)) << e.Campo;
        // The value opens with the link made from its table and column name, so each credential is
        // checked against its own column, not merely for being sealed.
        EXPECT_EQ(Desprotege(gravado, VinculoColuna(QStringLiteral("CONFIG"), QLatin1String(e.Campo))), e.Claro)
            << e.Campo;
    }
    // The texts of the boxes shown so far must not contain what was typed into the masked fields.
    for (const QString &t : Dialogs.Texts())
        EXPECT_FALSE(t.contains("segredo1") || t.contains("tok-123"));
    // Shown again from the sealed row: the clear text only inside the masked edit.
    DmVarnel->Dados_Config(1);
    EXPECT_EQ(f.Controle<TDBEdit>("CONFIG.NFE_SENHA_CERTF")->text(), "segredo1");
}

TEST_F(ConfiguracoesTest, SslLibraryIsReadFromAndWrittenToTheSettingsFile) {
    Empresa(1, "LOJA UM");
    Config(1, 0);
    DadosTecnicos();
    // The file has to exist before the screen opens, since the library is read then and handed to
    // DmAcBr. The other section is there to show later that a save leaves it alone.
    ASSERT_TRUE(
        Folder.Write("ConfigZel.ini", "[DADOS]\r\nPATH=x\r\n[CRIPTOGRAFIA]\r\nSSLLIB=libOpenSSL\r\n"));
    auto &f = Abre();
    EXPECT_EQ(f.CbxSSLLib->currentText(), "libOpenSSL");
    EXPECT_EQ(DmAcBr->sDLL, "libOpenSSL");
    QStringList opcoes;
    for (int i = 0; i < f.CbxSSLLib->count(); ++i)
        opcoes << f.CbxSSLLib->itemText(i);
    // The positions matter to the tests that choose by index: 0 is libCapicom and 3 is libOpenSSL.
    EXPECT_EQ(opcoes, QStringList({"libCapicom", "libCapicomDelphiSoap", "libNone", "libOpenSSL"}));
    // Choosing puts the configuration into editing, so that it can be confirmed.
    f.CbxSSLLib->setCurrentIndex(0);
    // Qt emits activated for a choice made by the user but not for setCurrentIndex, so the signal
    // is sent by hand. Without it the configuration would stay in browsing and could not be
    // confirmed.
    emit f.CbxSSLLib->activated(0);
    EXPECT_EQ(DmVarnel->CdsConfig->State(), dsEdit);
    ASSERT_TRUE(f.ActConfirmarConfig->isEnabled());
    Dialogs.ExpectBox("Tipo de impressão salvo com sucesso.");
    f.ActConfirmarConfig->trigger();
    // Just the value of SSLLIB differs from the file written above: the other section, the order
    // and the CRLF line ends are kept.
    EXPECT_EQ(Ini(), "[DADOS]\r\nPATH=x\r\n[CRIPTOGRAFIA]\r\nSSLLIB=libCapicom\r\n");
    EXPECT_EQ(DmAcBr->sDLL, "libCapicom");
}

TEST_F(ConfiguracoesTest, SettingsFileFoundWhateverTheCaseOfItsName) {
    Empresa(1, "LOJA UM");
    Config(1, 0);
    DadosTecnicos();
    ASSERT_TRUE(Folder.Write("configzel.INI", "[CRIPTOGRAFIA]\r\nSSLLIB=libNone\r\n"));
    auto &f = Abre();
    EXPECT_EQ(f.CbxSSLLib->currentText(), "libNone");
    // Index 3 is libOpenSSL, a value other than the stored one, so the save has something to
    // change in the file.
    f.CbxSSLLib->setCurrentIndex(3);
    emit f.CbxSSLLib->activated(3);
    Dialogs.ExpectBox("Tipo de impressão salvo com sucesso.");
    f.ActConfirmarConfig->trigger();
    EXPECT_EQ(QString::fromLatin1(Folder.Read("configzel.INI")), "[CRIPTOGRAFIA]\r\nSSLLIB=libOpenSSL\r\n");
    // The save must go to the file that was found. Where names are case-sensitive, writing under
    // the usual spelling would leave two settings files side by side.
    EXPECT_FALSE(Folder.Exists("ConfigZel.ini"));
}

TEST_F(ConfiguracoesTest, GroupsFollowTheCompanyAndCommissionTypes) {
    Empresa(1, "LOJA UM");
    Config(1, 0);
    DadosTecnicos();
    auto &f = Abre();
    // The group that is shown or hidden is two levels above the control, so it is reached through
    // a field inside it.
    auto *indices = f.Controle("CONFIG.INDICE_TIJOLO")->parentWidget()->parentWidget();
    auto *dias = f.Controle("CONFIG.COMISSAO_INTEGRAL_SEG")->parentWidget()->parentWidget();
    // isHidden tells whether the widget itself was hidden; isVisible would also be false for a
    // group on a tab that is not in front.
    EXPECT_TRUE(indices->isHidden());
    EXPECT_TRUE(dias->isHidden()); // the commission type is 1
    // Company type 2 brings up the brick indexes, and commission type 0 further down brings up the
    // days; the stored row has 0 and 1.
    f.Controle<TDBRadioGroup>("CONFIG.TIPO_EMPRESA")->Button(2)->click();
    EXPECT_FALSE(indices->isHidden());
    f.Controle<TDBRadioGroup>("CONFIG.TIPO_COMISSAO")->Button(0)->click();
    EXPECT_FALSE(dias->isHidden());
    f.Controle<TDBCheckBox>("CONFIG.COMISSAO_INTEGRAL_SEX")->click();
    EXPECT_EQ(DmVarnel->CdsConfig->FieldByName("COMISSAO_INTEGRAL_SEX")->AsString(), "T");
    // No question is expected here, unlike the cancel that also covers the company. The row
    // returns to types 0 and 1, and the groups must follow although no button was clicked.
    f.ActCancelarConfig->trigger();
    EXPECT_TRUE(indices->isHidden());
    EXPECT_TRUE(dias->isHidden());
}

TEST_F(ConfiguracoesTest, CityCodeMustExistInTheCityTable) {
    Empresa(1, "LOJA UM");
    Config(1, 0);
    DadosTecnicos();
    // Over the municipality list the till ships: São Paulo is there, 3599999 is no municipality.
    auto &f = Abre();
    auto *cidade = f.Controle<TDBEdit>("EMPRESA.COD_MUNICIPIO");
    Digita(cidade, "3599999");
    // Moves the text from the edit into the dataset field. The exit handler is called directly
    // below, so no change of focus does this beforehand.
    cidade->WriteField();
    Dialogs.ExpectBox("O código da cidade informado é inválido. Verifique!!!");
    f.EdtCodMunicipioExit();
    // Checked at this point so that the box belongs to the wrong code; the valid code that follows
    // must bring none.
    Dialogs.VerifyAllShown();
    cidade->selectAll();
    Digita(cidade, "3550308");
    cidade->WriteField();
    f.EdtCodMunicipioExit(); // no box
    // An empty code takes the one the city search answers.
    cidade->selectAll();
    Digita(cidade, " ");
    cidade->WriteField();
    f.ConsultaMunicipio = [] { return QStringLiteral("3550308"); };
    // Makes the field null whatever the blank typed above left in it, so the exit handler meets an
    // empty code and turns to the search.
    DmVarnel->CdsEmpresa->FieldByName("COD_MUNICIPIO")->Clear();
    f.EdtCodMunicipioExit();
    EXPECT_EQ(DmVarnel->CdsEmpresa->FieldByName("COD_MUNICIPIO")->AsString(), "3550308");
}

TEST_F(ConfiguracoesTest, FileChoicesFillTheirColumns) {
    Empresa(1, "LOJA UM");
    Config(1, 0);
    DadosTecnicos();
    auto &f = Abre();
    // Replaces the file dialog, so the handlers get a path at once without a user.
    f.EscolheArquivo = [](const QString &, const QString &) {
        return QStringLiteral("/srv/nfce/xml/nota.xml");
    };
    // The first choice has to put the configuration into editing by itself, since nothing has been
    // typed before it.
    f.BtnLogoClick();
    EXPECT_EQ(DmVarnel->CdsConfig->State(), dsEdit);
    f.BtnPathArquivoClick();
    f.BtnLogoNFCeClick();
    EXPECT_EQ(DmVarnel->CdsConfig->FieldByName("PATHLOGOMARCA")->AsString(), "/srv/nfce/xml/nota.xml");
    // The path column keeps the directory with its closing slash, while the two logo columns keep
    // the whole file name.
    EXPECT_EQ(DmVarnel->CdsConfig->FieldByName("NFE_PATH_ARQUIVO")->AsString(), "/srv/nfce/xml/");
    EXPECT_EQ(DmVarnel->CdsConfig->FieldByName("NFE_PATH_LOGOMARCA")->AsString(), "/srv/nfce/xml/nota.xml");
    // An empty answer means that the dialog was cancelled, and the column must stay as it was.
    f.EscolheArquivo = [](const QString &, const QString &) { return QString(); }; // cancelled
    f.BtnCertificadoClick();
    EXPECT_TRUE(DmVarnel->CdsConfig->FieldByName("NFE_PATH_CERTF")->AsString().isEmpty());
    f.ConsultaCliente = [] { return 42; };
    f.BtnConsultarClick();
    EXPECT_EQ(DmVarnel->CdsConfig->FieldByName("CLIENTE_PADRAO")->AsInteger(), 42);
    // 0 is the answer of a customer search closed without a choice. It must not overwrite the
    // customer 42 chosen before.
    f.ConsultaCliente = [] { return 0; };
    f.BtnConsultarClick();
    EXPECT_EQ(DmVarnel->CdsConfig->FieldByName("CLIENTE_PADRAO")->AsInteger(), 42);
}

TEST_F(ConfiguracoesTest, CertificateSerialIsReadFromThePkcs12File) {
    const QString pasta = Folder.Home();
    // Runs the openssl program in the test's folder, which is why the file names below are
    // relative. It answers false if the program does not finish within 60 seconds or ends with a
    // code other than 0, so a step that failed stops the test there.
    const auto openssl = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(pasta);
        p.start("openssl", args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    // The serial is fixed so that the expected text is known: 0x1A2B3C4D is read back as
    // upper-case hexadecimal without the prefix.
    ASSERT_TRUE(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "k.pem", "-out", "c.pem",
                         "-subj", "/CN=Loja Um", "-days", "2", "-set_serial", "0x1A2B3C4D"}));
    ASSERT_TRUE(openssl({"pkcs12", "-export", "-in", "c.pem", "-inkey", "k.pem", "-out", "loja.pfx",
                         "-passout", "pass:senha-cert"}));
    const QString pfx = pasta + "/loja.pfx";
    EXPECT_EQ(TFrmConfiguracoes::SerieCertificado(pfx, "senha-cert"), "1A2B3C4D");
    // A wrong password, a file that is not PKCS#12 and a missing file all give an empty text
    // instead of an exception.
    EXPECT_EQ(TFrmConfiguracoes::SerieCertificado(pfx, "errada"), "");
    EXPECT_EQ(TFrmConfiguracoes::SerieCertificado(pasta + "/k.pem", ""), "");
    EXPECT_EQ(TFrmConfiguracoes::SerieCertificado(pasta + "/falta.pfx", ""), "");
    // An older file (legacy algorithms) sealed on Windows with a password of single-byte text.
    QFile arquivoSenha(pasta + "/senha.txt");
    ASSERT_TRUE(arquivoSenha.open(QIODevice::WriteOnly));
    // The letter ã is the single byte E3 here, whereas UTF-8 would need the two bytes C3 A3.
    // openssl takes the first line of the file as the password, so the line end is not part of it.
    arquivoSenha.write("Cart\xe3o-1\n"); // "Cartão-1" in Windows-1252
    arquivoSenha.close();
    ASSERT_TRUE(openssl({"pkcs12", "-export", "-legacy", "-in", "c.pem", "-inkey", "k.pem", "-out", "antigo.pfx",
                         "-passout", "file:senha.txt"}));
    // The password arrives as Unicode text, so the file opens only if its single-byte form is
    // tried as well.
    EXPECT_EQ(TFrmConfiguracoes::SerieCertificado(pasta + "/antigo.pfx", QStringLiteral("Cartão-1")), "1A2B3C4D");

    Empresa(1, "LOJA UM");
    Config(1, 0);
    DadosTecnicos();
    auto &f = Abre();
    f.EscolheArquivo = [&](const QString &, const QString &) { return pfx; };
    // Puts the path of the certificate into the configuration; reading the serial needs it
    // together with the password typed next.
    f.BtnCertificadoClick();
    Digita(f.Controle<TDBEdit>("CONFIG.NFE_SENHA_CERTF"), "errada");
    // The wrong password has to be reported by a box and must leave the serial empty.
    Dialogs.ExpectBox("Não foi possível ler o certificado informado. Verifique o arquivo e a senha!");
    f.BtnSerieCertificadoClick();
    EXPECT_TRUE(DmVarnel->CdsConfig->FieldByName("NFE_SERIE_CERTF")->AsString().isEmpty());
    auto *senha = f.Controle<TDBEdit>("CONFIG.NFE_SENHA_CERTF");
    // Without the selection the right password would be added behind the wrong one.
    senha->selectAll();
    Digita(senha, "senha-cert");
    // The path chosen earlier is still in the row, so correcting the password is enough, and no
    // box is expected this time.
    f.BtnSerieCertificadoClick();
    EXPECT_EQ(DmVarnel->CdsConfig->FieldByName("NFE_SERIE_CERTF")->AsString(), "1A2B3C4D");
}

} // namespace
