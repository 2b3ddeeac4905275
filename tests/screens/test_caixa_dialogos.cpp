// The cash-opening, amount and state-table dialogs on a real till database.
#include "DialogosTest.h"

#include "DBClient.h"
#include "SysUtils.h"
#include "uFrameBotoes.h"
#include "uFrmAbreCaixa.h"
#include "uFrmGeraUF.h"
#include "uFrmSupSangria.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

// ---- Opening a cash session ------------------------------------------------------------------------------

namespace {

// Each case sets sIDFuncionario before it builds the dialog, because that value decides which
// employees the combo offers.
class AbreCaixaTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a data module that may not be ready.
        if (HasFatalFailure()) return;
        InsereFuncionario(11, QStringLiteral("BRUNO"));
        InsereFuncionario(12, QStringLiteral("CARLA"));
        // These three values come back from the saved row as CAIXA, NUMSERIEFAB and IDOPERADOR, so
        // the first test repeats them literally; change both together.
        DmVarnel->PAFECF->gCaixa = QStringLiteral("007");
        DmVarnel->PAFECF->gSerial = QStringLiteral("BE0123");
        DmVarnel->PAFECF->gIDOperador = 101;
        // As the open-session command does before showing the dialog.
        DmVarnel->Dados_Caixa(DataAtual(), true);
    }
    // Counts through SQL on the table instead of asking the dataset the dialog edits, so a row
    // still pending there is not taken for a saved session.
    int Sessoes() { return Scalar(QStringLiteral("select count(*) from caixa")).toInt(); }

    // Keeps the combo's own order, so comparing the result with a literal list checks the sorting
    // as well as the names.
    static QStringList Lista(const QComboBox *c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
};

} // namespace

TEST_F(AbreCaixaTest, LoggedEmployeeOnlyAndSessionSaved) {
    // A non-zero id narrows the list to that employee: 12 gives CARLA alone, already selected,
    // although BRUNO is in the table too.
    DmVarnel->sIDFuncionario = 12;
    TFrmAbreCaixa f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Abre caixa"));
    Ativa(f);
    EXPECT_EQ(Lista(f.CbxFuncionario), QStringList{QStringLiteral("CARLA")});
    EXPECT_EQ(f.CbxFuncionario->currentText(), QStringLiteral("CARLA"));
    EXPECT_TRUE(f.CbxFuncionario->hasFocus());
    EXPECT_EQ(f.sValor, 0);
    // The edit takes a decimal comma, so this text must reach both sValor and the VALOR_ABERTURA
    // column as 150.25.
    f.EdtValorAbertura->setText(QStringLiteral("150,25"));
    QTest::mouseClick(f.FrameConfirmaCancela->BtnConfirmar, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_DOUBLE_EQ(f.sValor, 150.25);
    EXPECT_EQ(Sessoes(), 1);
    // A query of its own reads the row back from the database, which shows that confirming wrote
    // it there and did not merely fill the form's fields.
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().SetText(QStringLiteral(
        "select caixa, numseriefab, idoperador, idfunc, valor_abertura, fechado, idempresa from caixa"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CAIXA"))->AsString(), QStringLiteral("007"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMSERIEFAB"))->AsString(), QStringLiteral("BE0123"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("IDOPERADOR"))->AsInteger(), 101);
    EXPECT_EQ(q.FieldByName(QStringLiteral("IDFUNC"))->AsInteger(), 12);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("VALOR_ABERTURA"))->AsFloat(), 150.25);
    EXPECT_EQ(q.FieldByName(QStringLiteral("FECHADO"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("IDEMPRESA"))->AsInteger(), 1);
}

TEST_F(AbreCaixaTest, NoEmployeeChosenIsRefusedThenCancelled) {
    // Zero stands for no employee fixed beforehand: the dialog then lists them all and preselects
    // none, which is what makes the refusal below reachable.
    DmVarnel->sIDFuncionario = 0;
    TFrmAbreCaixa f;
    Ativa(f);
    // The till's shipped employee is listed beside the case's own.
    EXPECT_EQ(Lista(f.CbxFuncionario), (QStringList{QStringLiteral("ADMINISTRADOR"), QStringLiteral("BRUNO"),
                                                    QStringLiteral("CARLA")}));
    EXPECT_EQ(f.CbxFuncionario->currentText(), QString());
    // The expectation has to be in place before the click, since the box comes up while the click
    // is being handled.
    Dialogs.ExpectBox(QStringLiteral("É necessário selefionar o funcinário!!!")).WithIcon(mtWarning);
    QTest::mouseClick(f.FrameConfirmaCancela->BtnConfirmar, Qt::LeftButton);
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Sessoes(), 0);
    QTest::mouseClick(f.FrameConfirmaCancela->BtnCancelar, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.sValor, 0);
    EXPECT_EQ(Sessoes(), 0);
    // Cancelling must also drop the row begun for the session. Left in insert state or in the
    // change log, it could be saved by a later use of the same dataset.
    EXPECT_EQ(DmVarnel->CdsCaixa->State(), dsBrowse);
    EXPECT_EQ(DmVarnel->CdsCaixa->ChangeCount(), 0);
}

TEST_F(AbreCaixaTest, ChosenEmployeeAndEscape) {
    DmVarnel->sIDFuncionario = 0;
    {
        TFrmAbreCaixa f;
        Ativa(f);
        // findText answers -1 for a name that is missing, which would clear the selection and make
        // the confirm fail for want of an employee instead of for the amount.
        f.CbxFuncionario->setCurrentIndex(f.CbxFuncionario->findText(QStringLiteral("BRUNO")));
        f.EdtValorAbertura->setText(QStringLiteral("abc"));
        // Text that is no number is reported with the conversion message, and the dialog stays
        // open with nothing saved.
        Dialogs.ExpectBox(QStringLiteral("'abc' não é um valor de ponto flutuante válido"));
        QTest::mouseClick(f.FrameConfirmaCancela->BtnConfirmar, Qt::LeftButton);
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(f.isVisible());
        // Escape after the failed confirm must act as a cancel: the form closes, sValor remains 0
        // and no session is left behind.
        QTest::keyClick(f.EdtValorAbertura, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.sValor, 0);
    }
    EXPECT_EQ(Sessoes(), 0);
    TFrmAbreCaixa f;
    Ativa(f);
    f.CbxFuncionario->setCurrentIndex(f.CbxFuncionario->findText(QStringLiteral("BRUNO")));
    f.EdtValorAbertura->setText(QStringLiteral("0"));
    QTest::mouseClick(f.FrameConfirmaCancela->BtnConfirmar, Qt::LeftButton);
    EXPECT_EQ(f.sValor, 0); // saved with no amount: the caller books nothing
    EXPECT_EQ(Sessoes(), 1);
    // 11 is the id SetUp gave BRUNO, so the name picked in the combo was turned into the right
    // key.
    EXPECT_EQ(Scalar(QStringLiteral("select idfunc from caixa")).toInt(), 11);
}

// The opening amount is booked as a supply: beyond the bound of one (or below zero) it is refused and
// nothing is saved; zero and the largest amount are saved.
TEST_F(AbreCaixaTest, OpeningAmountWithinWhatTheTillHolds) {
    DmVarnel->sIDFuncionario = 0;
    const QString recusa =
        QString::fromUtf8("Valor de abertura inválido. O valor deve ser de zero até 99.999.999,99!");
    TFrmAbreCaixa f;
    Ativa(f);
    f.CbxFuncionario->setCurrentIndex(f.CbxFuncionario->findText(QStringLiteral("BRUNO")));
    // Four texts lie above the limit, in plain and exponent notation, with 100000000,00 just one
    // cent over it; -5,00 covers the other side. One form takes them all, so each refusal must
    // leave it open and usable.
    for (const char *texto : {"1000000000000", "1e15", "100000000,00", "-5,00", "1e300"}) {
        SCOPED_TRACE(texto);
        f.EdtValorAbertura->setText(QString::fromLatin1(texto));
        Dialogs.ExpectBox(recusa).WithIcon(mtWarning);
        QTest::mouseClick(f.FrameConfirmaCancela->BtnConfirmar, Qt::LeftButton);
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.sValor, 0);
        EXPECT_EQ(Sessoes(), 0);
    }
    // The exact limit is accepted on the same form after five refusals, and the count of one
    // session shows that none of those left a row behind.
    f.EdtValorAbertura->setText(QStringLiteral("99999999,99"));
    QTest::mouseClick(f.FrameConfirmaCancela->BtnConfirmar, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_DOUBLE_EQ(f.sValor, 99999999.99);
    EXPECT_EQ(Sessoes(), 1);
    // Read from the column itself, to show that the largest amount is stored without losing its
    // cents.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select valor_abertura from caixa")).toDouble(), 99999999.99);
}

// ---- Amount ----------------------------------------------------------------------------------------------

using SupSangriaTest = DialogosTest;

TEST_F(SupSangriaTest, AmountAboveZeroOnly) {
    struct TCaso {
        const char *Texto;
        bool Aceito;
        double Valor;
        // Rows that give three values get this message; the ones above the limit override it with
        // a fourth.
        const char *Recusa = "O valor informador deve ser maior que zero!";
    };
    // Above the bound of a payment: what the session's totals and the server's columns cannot hold.
    const char *const alem = "Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!";
    // The dot is accepted as a thousands separator where it groups three digits: 1.000,00 gives
    // 1000, while 1.00,00 is refused. Empty and non-numeric texts get the same box as zero, not a
    // conversion error.
    const TCaso casos[] = {{"0,00", false, 0},
                           {"-5,00", false, 0},
                           {"", false, 0},
                           {"abc", false, 0},
                           {"1.000,00", true, 1000},
                           {"1.00,00", false, 0},
                           {"0,01", true, 0.01},
                           {"250,5", true, 250.5},
                           {"99999999,99", true, 99999999.99},
                           {"100000000,00", false, 0, alem},
                           {"1000000000000", false, 0, alem},
                           {"1e15", false, 0, alem},
                           {"1e300", false, 0, alem},
                           {"0,001", false, 0}}; // shown with two places when the edit is left: 0,00
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Texto);
        // A new form for each row keeps vOk and sValor of one case from leaking into the next.
        TFrmSupSangria f;
        // Must be set before the form is shown, as it becomes the window title.
        f.sTextoLabel = QStringLiteral("Sangria no ECF");
        Ativa(f);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Sangria no ECF"));
        EXPECT_EQ(f.GrpValor->title(), QStringLiteral(" Informe o valor "));
        EXPECT_TRUE(f.EdtValor->hasFocus());
        EXPECT_EQ(f.EdtValor->text(), QStringLiteral("0,00"));
        f.EdtValor->setText(QString::fromUtf8(c.Texto));
        if (!c.Aceito) Dialogs.ExpectBox(QString::fromUtf8(c.Recusa)).WithIcon(mtWarning);
        QTest::mouseClick(f.BtnConfirmar, Qt::LeftButton);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(f.vOk, c.Aceito);
        // Refused rows carry 0 as Valor, so this also checks that a rejected amount never reaches
        // sValor.
        EXPECT_DOUBLE_EQ(f.sValor, c.Valor);
        EXPECT_EQ(f.isVisible(), !c.Aceito);
    }
}

TEST_F(SupSangriaTest, LeavingTheAmountGoesToConfirmarAndCancelAnswersZero) {
    TFrmSupSangria f;
    f.sTextoLabel = QStringLiteral("Suprimento no ECF");
    // Stale answers are planted on purpose: showing the form must reset vOk, and cancelling must
    // bring sValor from 3 back to 0.
    f.vOk = true;
    f.sValor = 3;
    // The callback runs while ShowModal below is in progress and plays the operator on the open
    // form, so it has to be registered first.
    Dialogs.ExpectForm<TFrmSupSangria>([&](TFrmSupSangria &form) {
        Ativa(form);
        EXPECT_FALSE(form.vOk);
        // The typed text replaces the initial 0,00 instead of being added to it; leaving the edit
        // then formats 12,3 as 12,30.
        QTest::keyClicks(form.EdtValor, QStringLiteral("12,3"));
        QTest::keyClick(form.EdtValor, Qt::Key_Return);
        EXPECT_TRUE(form.BtnConfirmar->hasFocus());
        EXPECT_EQ(form.EdtValor->text(), QStringLiteral("12,30"));
        QTest::mouseClick(form.BtnCancelar, Qt::LeftButton);
        // The callback gives no result of its own, so the mrCancel that ShowModal answers comes
        // from the click on the cancel button.
        return mrNone;
    });
    EXPECT_EQ(ShowModal(f), mrCancel);
    EXPECT_FALSE(f.vOk);
    EXPECT_EQ(f.sValor, 0);
}

TEST_F(SupSangriaTest, EnterOnConfirmarConfirms) {
    TFrmSupSangria f;
    f.sTextoLabel = QStringLiteral("Fecha Jornada Fiscal");
    Ativa(f);
    QTest::keyClicks(f.EdtValor, QStringLiteral("7"));
    // The first Return merely moves from the amount to the button; the second, sent to the button,
    // confirms.
    QTest::keyClick(f.EdtValor, Qt::Key_Return);
    QTest::keyClick(f.BtnConfirmar, Qt::Key_Return);
    EXPECT_TRUE(f.vOk);
    EXPECT_DOUBLE_EQ(f.sValor, 7);
}

// The support log names each amount form by the caption its caller gives it, as the operator sees it: the
// form is logged once it shows.
TEST_F(SupSangriaTest, TheSupportLogNamesTheFormByItsCaption) {
    // A Qt message handler is a plain function pointer, so the lambda cannot capture and needs a
    // static list. Being static, it outlives the test and must be cleared in case the test is
    // repeated in the same process.
    static QStringList linhas;
    linhas.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("zelimo.caixas.info=true"));
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &contexto, const QString &texto) {
            if (QLatin1String(contexto.category) == QLatin1String("zelimo.caixas")) linhas << texto;
        });
    // With the scripted provider taken away, ShowModal really shows the form, which is the moment
    // the log line is written.
    TDialogProvider *roteiro = SetDialogProvider(nullptr);
    for (const char *legenda : {"Suprimento no ECF", "Sangria no ECF", "Fecha Jornada Fiscal"}) {
        TFrmSupSangria f;
        f.sTextoLabel = QString::fromUtf8(legenda);
        // Fires inside the modal loop and closes the form; without it ShowModal would wait for an
        // operator. Passing the form as context drops the timer if the form is destroyed first.
        QTimer::singleShot(50, &f, [&f] { f.BtnCancelarClick(); });
        EXPECT_EQ(ShowModal(f), mrCancel);
    }
    // Provider, message handler and filter rules are global to the process, so all three are put
    // back before the next test runs.
    SetDialogProvider(roteiro);
    qInstallMessageHandler(anterior);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("janela \"Suprimento no ECF\": TFrmSupSangria"),
                                   QStringLiteral("janela \"Sangria no ECF\": TFrmSupSangria"),
                                   QStringLiteral("janela \"Fecha Jornada Fiscal\": TFrmSupSangria")}));
}

// ---- State table -----------------------------------------------------------------------------------------

using GeraUFTest = DialogosTest;

TEST_F(GeraUFTest, GeneratesTheTwentySevenStatesOnceOnly) {
    // The table has to be empty, because generating is disabled as soon as it holds rows.
    Exec(QStringLiteral("delete from uf"));
    const QStringList esperados = {"AM", "AC", "RR", "RO", "RN", "RS", "GO", "MG", "RJ",
                                   "SP", "ES", "BA", "CE", "MT", "AP", "MS", "TO", "SE",
                                   "PE", "MA", "PI", "PR", "PA", "DF", "AL", "PB", "SC"};
    EXPECT_EQ(TFrmGeraUF::CodigosUF(), esperados);
    {
        TFrmGeraUF f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("UF"));
        EXPECT_EQ(f.ActGerar->text(), QStringLiteral("F2 - Gerar Tabela"));
        EXPECT_EQ(f.ActEncerrar->text(), QStringLiteral("F10 - Encerrar"));
        Ativa(f);
        EXPECT_TRUE(f.ActGerar->isEnabled());
        // The key goes to the grid, so this checks that F2 works as a shortcut of the form without
        // the button having focus.
        QTest::keyClick(f.DBGrid1, Qt::Key_F2);
        EXPECT_FALSE(f.ActGerar->isEnabled());
        EXPECT_EQ(f.DBGrid1->model()->rowCount(), 27);
        EXPECT_EQ(f.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
        QTest::keyClick(f.DBGrid1, Qt::Key_F10);
        EXPECT_FALSE(f.isVisible());
        // Closing the form must also close the shared dataset, which outlives it in the data
        // module.
        EXPECT_FALSE(DmVarnel->CdsUF->Active());
    }
    // Counted after the form is gone, so the 27 rows are in the database and not just in the grid.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from uf")).toInt(), 27);
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().SetText(QStringLiteral("select uf, descricao from uf"));
    q.Open();
    QStringList gravados;
    for (; !q.Eof(); q.Next()) {
        gravados << q.FieldByName(QStringLiteral("UF"))->AsString();
        EXPECT_FALSE(q.FieldByName(QStringLiteral("DESCRICAO"))->AsString().isEmpty())
            << gravados.last().toStdString();
    }
    // The query has no order by, so both lists are sorted before comparing. They stay lists and
    // not sets, so a duplicated state would still show.
    gravados.sort();
    QStringList ordenados = esperados;
    ordenados.sort();
    EXPECT_EQ(gravados, ordenados);

    // With rows, generating is not offered.
    TFrmGeraUF f;
    Ativa(f);
    EXPECT_FALSE(f.ActGerar->isEnabled());
    EXPECT_FALSE(f.BtnGerar->isEnabled());
    // Triggering a disabled QAction does nothing, so the count must stay at 27.
    f.ActGerar->trigger();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from uf")).toInt(), 27);
}
