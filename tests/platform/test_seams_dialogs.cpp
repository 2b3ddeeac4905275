// The dialog seam, the application object's boxes and the event guard, through the scripted answerer.
#include "Controls.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Forms.h"
#include "ScriptedDialogs.h"
#include "SysUtils.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

namespace {

// Each case queues its answers on Dialogs, makes the calls that open boxes or forms, then reads
// back what Shown() recorded. Application is shared by the whole process, so it is reset on both
// sides of a case and no title or termination flag leaks into the next.
class SeamDialogs : public ::testing::Test {
protected:
    void SetUp() override { Application->Reset(); }
    void TearDown() override {
        // An answer still queued here means an expected dialog never came up, which fails the case
        // even where its body has no check of its own.
        Dialogs.VerifyAllShown();
        Application->Reset();
    }
    ScriptedDialogs Dialogs;
};

// Flags is the input; Icon, Buttons and DefaultButton are what the recorded box must show. Answer
// is both scripted and expected back.
struct BoxCase {
    const char *Name;
    int Flags;
    TMsgDlgType Icon;
    QList<int> Buttons;
    int DefaultButton;
    int Answer;
};

TEST_F(SeamDialogs, MessageBoxFlagsGiveIconButtonsAndDefault) {
    // A row without an icon flag gives mtCustom, and one without a button flag gives a lone OK.
    // MB_DEFBUTTON2 picks the second entry of Buttons: with {IDOK, IDCANCEL} the default is
    // IDCANCEL. The last two rows answer with a button other than the default, which shows that
    // the result comes from the answer given.
    const BoxCase cases[] = {
        {"ok", MB_OK, mtCustom, {IDOK}, IDOK, IDOK},
        {"warning", MB_OK | MB_ICONWARNING, mtWarning, {IDOK}, IDOK, IDOK},
        {"exclamation", MB_ICONEXCLAMATION, mtWarning, {IDOK}, IDOK, IDOK},
        {"stop", MB_OK | MB_ICONSTOP, mtError, {IDOK}, IDOK, IDOK},
        {"information", MB_ICONINFORMATION, mtInformation, {IDOK}, IDOK, IDOK},
        {"yes no", MB_YESNO | MB_ICONQUESTION, mtConfirmation, {IDYES, IDNO}, IDYES, IDYES},
        {"yes no, no default",
         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         mtConfirmation,
         {IDYES, IDNO},
         IDNO,
         IDNO},
        {"yes no cancel", MB_YESNOCANCEL, mtCustom, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {"ok cancel", MB_OKCANCEL | MB_DEFBUTTON2, mtCustom, {IDOK, IDCANCEL}, IDCANCEL, IDOK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Dialogs.ExpectBox(QStringLiteral("Deseja realmente sair da Tela de Venda ?"), c.Answer)
            .WithCaption(QStringLiteral("Atenção"));
        EXPECT_EQ(Application->MessageBox(QStringLiteral("Deseja realmente sair da Tela de Venda ?"),
                                          QStringLiteral("Atenção"), c.Flags),
                  c.Answer);
        const ShownDialog &shown = Dialogs.Shown().last();
        EXPECT_EQ(shown.Icon, c.Icon);
        EXPECT_EQ(shown.Buttons, c.Buttons);
        EXPECT_EQ(shown.DefaultButton, c.DefaultButton);
    }
    // One record for each row: no call opened a second box.
    EXPECT_EQ(Dialogs.Shown().size(), qsizetype(std::size(cases)));
}

// Since the two sets of constants are equal, an answer from MessageBox can be compared with an mr
// value and the reverse. The flags occupy separate bits, so they combine with OR: 4 | 0x20 | 0x100
// is 0x124.
TEST_F(SeamDialogs, IdAnswersEqualModalResults) {
    EXPECT_EQ(IDOK, mrOk);
    EXPECT_EQ(IDCANCEL, mrCancel);
    EXPECT_EQ(IDYES, mrYes);
    EXPECT_EQ(IDNO, mrNo);
    EXPECT_EQ(MB_YESNO, 4);
    EXPECT_EQ(MB_ICONQUESTION, 0x20);
    EXPECT_EQ(MB_DEFBUTTON2, 0x100);
}

TEST_F(SeamDialogs, ShowMessageUsesTheApplicationTitle) {
    Dialogs.ExpectBox(QStringLiteral("Operação concluída"));
    ShowMessage(QStringLiteral("Operação concluída"));
    ASSERT_EQ(Dialogs.Shown().size(), 1);
    EXPECT_EQ(Dialogs.Shown()[0].Caption, QStringLiteral("Emissor de Zelimo"));
    EXPECT_EQ(Dialogs.Shown()[0].Icon, mtCustom);
    EXPECT_EQ(Dialogs.Shown()[0].Buttons, QList<int>{mrOk});
}

TEST_F(SeamDialogs, MessageDlgCaptionsButtonsAndDefault) {
    struct Case {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        const char16_t *Caption;
        QList<int> Shown;
        int DefaultButton;
    };
    // The caption follows the type, and mtCustom falls back to the application title. The buttons
    // come out in the order Yes, No, Cancel or OK, Cancel, and the first one shown is the default,
    // so mbNo | mbCancel defaults to mrNo.
    const Case cases[] = {
        {mtWarning, mbOK, u"Aviso", {mrOk}, mrOk},
        {mtError, mbOK, u"Erro", {mrOk}, mrOk},
        {mtInformation, mbOKCancel, u"Informação", {mrOk, mrCancel}, mrOk},
        {mtConfirmation, mbYes | mbNo, u"Confirmação", {mrYes, mrNo}, mrYes},
        {mtConfirmation, mbNo | mbCancel, u"Confirmação", {mrNo, mrCancel}, mrNo},
        {mtCustom, mbYesNoCancel, u"Emissor de Zelimo", {mrYes, mrNo, mrCancel}, mrYes},
    };
    for (const auto &c : cases) {
        // The last button is the answer. In rows with several buttons it differs from the default,
        // so a call that merely returned its default would fail here.
        Dialogs.ExpectBox(QStringLiteral("Texto"), c.Shown.last()).WithCaption(QString::fromUtf16(c.Caption));
        EXPECT_EQ(MessageDlg(QStringLiteral("Texto"), c.Type, c.Buttons, 0), c.Shown.last());
        EXPECT_EQ(Dialogs.Shown().last().Buttons, c.Shown);
        EXPECT_EQ(Dialogs.Shown().last().DefaultButton, c.DefaultButton);
        EXPECT_EQ(Dialogs.Shown().last().Icon, c.Type);
    }
}

TEST_F(SeamDialogs, InputBoxAndInputQuery) {
    // The answers are queued in the order of the four calls below, and each caption appears once
    // answered and once cancelled.
    Dialogs.ExpectInput(QStringLiteral("Número do Zelimo"), QStringLiteral("123"));
    Dialogs.ExpectInputCancel(QStringLiteral("Número do Zelimo"));
    Dialogs.ExpectInput(QStringLiteral("Alterar IP Servidor"), QStringLiteral("10.0.0.2"));
    Dialogs.ExpectInputCancel(QStringLiteral("Alterar IP Servidor"));

    EXPECT_EQ(
        InputBox(QStringLiteral("Número do Zelimo"), QStringLiteral("Informe o Numero do Zelimo"), QString()),
        QStringLiteral("123"));
    // A cancelled InputBox gives back the default it was passed, so the caller can't tell a cancel
    // from an accepted default.
    EXPECT_EQ(InputBox(QStringLiteral("Número do Zelimo"), QStringLiteral("Informe o Numero do Zelimo"),
                       QStringLiteral("padrão")),
              QStringLiteral("padrão"));
    QString ip = QStringLiteral("127.0.0.1");
    EXPECT_TRUE(InputQuery(QStringLiteral("Alterar IP Servidor"), QStringLiteral("Novo IP:"), ip));
    EXPECT_EQ(ip, QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(InputQuery(QStringLiteral("Alterar IP Servidor"), QStringLiteral("Novo IP:"), ip));
    EXPECT_EQ(ip, QStringLiteral("10.0.0.2"));

    ASSERT_EQ(Dialogs.Shown().size(), 4);
    EXPECT_EQ(Dialogs.Shown()[0].Text, QStringLiteral("Informe o Numero do Zelimo"));
    EXPECT_EQ(Dialogs.Shown()[1].Value, QStringLiteral("padrão"));
    EXPECT_EQ(Dialogs.Shown()[2].Value, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Dialogs.Shown()[3].Answer, mrCancel);
}

// A small form as the screens build them: a field and a confirm button that sets the modal result.
class TFrmTeste : public QDialog {
    Q_OBJECT
public:
    // Both children have the form as parent, which deletes them. Q_OBJECT on the class is needed
    // for the qobject_cast by which WhenShown finds this form.
    TFrmTeste() {
        setWindowTitle(QStringLiteral("Liberação"));
        EdtSenha = new QLineEdit(this);
        BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
        // Guarded keeps exceptions from escaping into Qt's signal code. Abort() relies on it: it
        // leaves the handler before SetModalResult, so an empty password shows the warning and the
        // form stays open.
        connect(BtnConfirmar, &QPushButton::clicked, this, Guarded([this] {
                    if (EdtSenha->text().isEmpty()) {
                        Application->MessageBox(QStringLiteral("Informe a senha."), QStringLiteral("Atenção"),
                                                MB_OK | MB_ICONWARNING);
                        Abort();
                    }
                    SetModalResult(*this, mrOk);
                }));
    }
    // The fields are public so that a script can type and click as a user would.
    QLineEdit *EdtSenha;
    QPushButton *BtnConfirmar;
};

TEST_F(SeamDialogs, ModalFormsAreDrivenByTheScript) {
    // The typed form of ExpectForm hands the script a TFrmTeste, so its fields can be reached
    // directly. The two scripts below receive a plain QDialog.
    Dialogs.ExpectForm<TFrmTeste>([](TFrmTeste &form) {
        EXPECT_TRUE(form.isVisible());
        form.EdtSenha->setText(QStringLiteral("1234"));
        form.BtnConfirmar->click();
        return mrNone; // the form's own result
    });
    // A form can be matched by its window title, as here, or by its class name, as in the next
    // script. Returning mrCancel ends it with that result without any button being pressed.
    Dialogs.ExpectForm(QStringLiteral("Liberação"), [](QDialog &) { return int(mrCancel); });
    Dialogs.ExpectForm(QStringLiteral("TFrmTeste"), [](QDialog &form) {
        form.reject(); // closed by its frame
        return mrNone;
    });

    // One form object serves all three runs, so each ShowModal must start afresh: the second gives
    // mrCancel although the first left mrOk behind.
    TFrmTeste form;
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(ShowModal(form), mrCancel);
    EXPECT_EQ(ShowModal(form), mrCancel);
    ASSERT_EQ(Dialogs.Shown().size(), 3);
    EXPECT_EQ(Dialogs.Shown()[0].Caption, QStringLiteral("Liberação"));
    // For a form, the record keeps the window title in Caption and the class name in Text.
    EXPECT_EQ(Dialogs.Shown()[0].Text, QStringLiteral("TFrmTeste"));
}

TEST_F(SeamDialogs, BoxesOpenedInsideAFormAreScriptedInOrder) {
    // The form is queued before the box because it opens first; the box comes up while this script
    // is still running. The first click ends in Abort(), so only the second, with a password
    // typed, sets mrOk.
    Dialogs.ExpectForm<TFrmTeste>([](TFrmTeste &form) {
        form.BtnConfirmar->click(); // no password: the warning, then the silent abort
        form.EdtSenha->setText(QStringLiteral("1"));
        form.BtnConfirmar->click();
        return mrNone;
    });
    Dialogs.ExpectBox(QStringLiteral("Informe a senha."))
        .WithCaption(QStringLiteral("Atenção"))
        .WithIcon(mtWarning);

    TFrmTeste form;
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(Dialogs.Texts(),
              (QStringList{QStringLiteral("TFrmTeste"), QStringLiteral("Informe a senha.")}));
}

TEST_F(SeamDialogs, SubstringExpectation) {
    // The text to find includes the colon. The message begins with "Falha ao", which doesn't
    // match, and "Falha:" comes only near its end, so the match may lie anywhere in the text.
    Dialogs.ExpectBox(QStringLiteral("Falha:")).Containing();
    ShowMessage(
        QStringLiteral("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: recusado"));
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(SeamDialogs, AnyBoxNarrowedByItsIcon) {
    Dialogs.ExpectAnyBox(mrNo).WithIcon(mtConfirmation);
    EXPECT_EQ(MessageDlg(QStringLiteral("Qualquer texto"), mtConfirmation, mbYesNo), mrNo);
    // ShowMessage opens its box with mtCustom, so this entry doesn't match and stays queued.
    // VerifyAllShown then reports it and must also drop it, because TearDown checks once more.
    Dialogs.ExpectAnyBox().WithIcon(mtWarning);
    EXPECT_NONFATAL_FAILURE(ShowMessage(QStringLiteral("sem ícone")), "unexpected message box");
    EXPECT_NONFATAL_FAILURE(Dialogs.VerifyAllShown(), "was never shown");
}

TEST_F(SeamDialogs, UnexpectedBoxFailsTheTestWithItsText) {
    EXPECT_NONFATAL_FAILURE(ShowMessage(QStringLiteral("Ninguém esperava")), "Ninguém esperava");
    // A box with the wrong text doesn't use up the waiting entry: "Segundo" is answered with No,
    // and "Primeiro" is still there for the check below to report. EXPECT_NONFATAL_FAILURE accepts
    // exactly one failure, so the inner EXPECT_EQ has to hold.
    EXPECT_NONFATAL_FAILURE(
        {
            Dialogs.ExpectBox(QStringLiteral("Primeiro"));
            EXPECT_EQ(Application->MessageBox(QStringLiteral("Segundo"), QStringLiteral("Atenção"),
                                              MB_YESNO | MB_DEFBUTTON2),
                      IDNO);
        },
        "expected message box text \"Primeiro\"");
    EXPECT_NONFATAL_FAILURE(Dialogs.VerifyAllShown(), "\"Primeiro\" was never shown");
    QString value = QStringLiteral("x");
    EXPECT_NONFATAL_FAILURE(
        EXPECT_FALSE(InputQuery(QStringLiteral("Motivo"), QStringLiteral("Informe"), value)),
        "unexpected input box");
    // An unexpected input box acts like a cancelled one and leaves the caller's value as it was.
    EXPECT_EQ(value, QStringLiteral("x"));
    // Unexpected dialogs are recorded too, with Expected false.
    ASSERT_EQ(Dialogs.Shown().size(), 3);
    EXPECT_FALSE(Dialogs.Shown()[0].Expected);
}

// A question nobody expected is answered with the button that ends what asked, so a road that asks again
// at every Yes ("Impressora não responde. Tentar novamente?") fails the case at once, not at its timeout.
TEST_F(SeamDialogs, AnUnexpectedQuestionIsAnsweredWithTheButtonThatStops) {
    // The limit of 5 keeps the loop finite if Yes were ever given. MB_DEFBUTTON1 makes Yes the
    // default, so a count of 0 shows that the default isn't what answers an unexpected box.
    int perguntas = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            while (perguntas < 5 &&
                   Application->MessageBox(QStringLiteral("Impressora não responde. Tentar novamente?"),
                                           QStringLiteral("Atenção"), MB_YESNO | MB_DEFBUTTON1) == IDYES)
                ++perguntas;
        },
        "Tentar novamente?");
    EXPECT_EQ(perguntas, 0);
    // With OK and Cancel, the stopping button is Cancel, again not the default.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(Application->MessageBox(QStringLiteral("Gravar?"), QStringLiteral("Atenção"), MB_OKCANCEL),
                  IDCANCEL),
        "Gravar?");
}

TEST_F(SeamDialogs, AnswerThatIsNoButtonOfTheBoxFails) {
    // The text matches, so the entry is used up, but a ShowMessage box has only OK and mrYes can't
    // be pressed on it.
    Dialogs.ExpectBox(QStringLiteral("Só OK"), mrYes);
    EXPECT_NONFATAL_FAILURE(ShowMessage(QStringLiteral("Só OK")), "is not a button");
}

TEST_F(SeamDialogs, GuardShowsEscapedErrorsInTheDefaultErrorBox) {
    // These stand in the order of the throws below. The program's own exception and a standard one
    // show their message; a thrown int carries none and gets the fixed text.
    Dialogs.ExpectError(QStringLiteral("'abc' não é um valor inteiro válido"));
    Dialogs.ExpectError(QStringLiteral("falha de biblioteca"));
    Dialogs.ExpectError(QStringLiteral("Erro desconhecido"));

    EXPECT_FALSE(Guard([] { throw EConvertError(QStringLiteral("'abc' não é um valor inteiro válido")); }));
    EXPECT_FALSE(Guard([] { throw std::runtime_error("falha de biblioteca"); }));
    EXPECT_FALSE(Guard([] { throw 42; }));
    // True means the body ran to its end. Each throw above gives false, so a caller can tell
    // whether the work was completed.
    EXPECT_TRUE(Guard([] {}));
    for (const auto &shown : Dialogs.Shown()) {
        EXPECT_EQ(shown.Caption, QStringLiteral("Emissor de Zelimo"));
        EXPECT_EQ(shown.Icon, mtError);
        EXPECT_EQ(shown.Buttons, QList<int>{mrOk});
    }
}

TEST_F(SeamDialogs, GuardedSignalsTimersAndEventHandlers) {
    Dialogs.ExpectError(QStringLiteral("do botão"));
    Dialogs.ExpectError(QStringLiteral("do temporizador"));

    // The first clicked handler throws, yet the second must still run: the guard stops the error
    // inside its own handler, so Qt goes on to the next connection.
    QPushButton button;
    bool checkedSeen = false;
    // The handler may take the signal's arguments or drop them.
    QObject::connect(&button, &QPushButton::clicked, &button,
                     Guarded([](bool) { throw Exception(QStringLiteral("do botão")); }));
    GuardedConnect(&button, &QPushButton::clicked, &button, [&] { checkedSeen = true; });
    // click() also emits pressed, so this handler runs. Its Abort() shows no box, which is why
    // only two errors are queued.
    GuardedConnect(&button, &QPushButton::pressed, &button, [] { Abort(); });
    button.click();
    EXPECT_TRUE(checkedSeen);

    QTimer timer;
    timer.setSingleShot(true);
    bool fired = false;
    GuardedConnect(&timer, &QTimer::timeout, &timer, [&] {
        // Set before the throw, or the loop below would never see that the timer had run.
        fired = true;
        throw Exception(QStringLiteral("do temporizador"));
    });
    timer.start(0);
    // Processing events may take more than one pass to reach the timer; the count of 100 ends the
    // loop if it never fires.
    for (int i = 0; i < 100 && !fired; ++i)
        Application->ProcessMessages();
    EXPECT_TRUE(fired);
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(SeamDialogs, TerminateOutsideTheLoopOnlyRaisesTheFlag) {
    EXPECT_FALSE(Application->Terminated());
    Application->Terminate();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->Run(), 0); // asked to end before the loop: returns at once
    // Run() returns at once while the flag is up, so Reset must lower it before the application
    // can be used again.
    Application->Reset();
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(SeamDialogs, ExeNameLiesInTheProgramFolder) {
    // A null QByteArray means the variable was not set, while an empty one means it was set to
    // nothing. Testing isNull() when restoring keeps the two apart.
    const QByteArray saved = qgetenv("ZELIMO_HOME");
    qputenv("ZELIMO_HOME", "/tmp/zelimo-casa");
    // A failed EXPECT lets the case go on, so the environment is restored even then; an ASSERT
    // would return before that.
    EXPECT_EQ(Application->ExeName(), QStringLiteral("/tmp/zelimo-casa/test_platform"));
    if (saved.isNull())
        qunsetenv("ZELIMO_HOME");
    else
        qputenv("ZELIMO_HOME", saved);
}

TEST_F(SeamDialogs, ButtonCaptionsArePortuguese) {
    EXPECT_EQ(ButtonCaption(mrYes), QStringLiteral("Sim"));
    EXPECT_EQ(ButtonCaption(mrNo), QStringLiteral("Não"));
    EXPECT_EQ(ButtonCaption(mrOk), QStringLiteral("OK"));
    EXPECT_EQ(ButtonCaption(mrCancel), QStringLiteral("Cancelar"));
}

TEST(SeamScreen, HourglassWhileALongStepRuns) {
    // The cursor belongs to the whole application, so the case first makes sure that none was left
    // overridden.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Screen->Cursor = crHourGlass;
    EXPECT_EQ(TCursor(Screen->Cursor), crHourGlass);
    // An ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->Cursor = crSQLWait; // changed, not stacked
    // Qt keeps override cursors on a stack. Had crSQLWait been pushed on top of crHourGlass, this
    // single return to the default would leave one behind.
    Screen->Cursor = crDefault;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Screen->Cursor = crDefault;
    EXPECT_EQ(TCursor(Screen->Cursor), crDefault);
}

// The terminal's own dialogs: a Qt message box with the Portuguese buttons, the right icon and default
// button.
class QtDialogs : public ::testing::Test {
protected:
    // Runs answer on the modal box once it is up (polled from the box's own event loop).
    template <typename Box> void WhenShown(std::function<void(Box &)> answer) {
        // Must be armed before the call that opens the box, because that call blocks until the box
        // closes. Until a modal widget of type Box is active, each tick does nothing and the
        // polling goes on.
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (auto *box = qobject_cast<Box *>(QApplication::activeModalWidget())) {
                // The timer is inside its own signal here, so it is deleted later rather than now.
                // It is stopped before answer runs, so that events processed during the answer
                // can't call it a second time.
                poll->deleteLater();
                poll->stop();
                answer(*box);
            }
        });
        poll->start(5);
    }
    // Without a provider, the calls reach the real Qt dialogs. The previous one is kept and put
    // back in TearDown, so that other cases find it again.
    void SetUp() override { Previous = SetDialogProvider(nullptr); }
    void TearDown() override { SetDialogProvider(Previous); }
    TDialogProvider *Previous = nullptr;
};

// Qt orders the buttons of a message box by platform, so the texts are sorted to compare alike
// everywhere.
QStringList ButtonTexts(const QMessageBox &box) {
    QStringList texts;
    for (auto *b : box.buttons())
        texts.append(b->text());
    texts.sort();
    return texts;
}

TEST_F(QtDialogs, MessageBoxHasPortugueseButtonsIconAndDefault) {
    QStringList texts;
    QString defaultText, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Everything is copied into locals while the box is up and checked only after the call
    // returns, when the box has closed.
    WhenShown<QMessageBox>([&](QMessageBox &box) {
        texts = ButtonTexts(box);
        defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        // The button is found by its Portuguese text. If the caption were missing, nothing would
        // be clicked and the box would stay open.
        for (auto *b : box.buttons())
            if (b->text() == QStringLiteral("Não")) b->click();
    });
    EXPECT_EQ(Application->MessageBox(QStringLiteral("Deseja realmente sair da Tela de Venda ?"),
                                      QStringLiteral("Atenção"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
    EXPECT_EQ(defaultText, QStringLiteral("Não"));
    EXPECT_EQ(title, QStringLiteral("Atenção"));
    EXPECT_EQ(text, QStringLiteral("Deseja realmente sair da Tela de Venda ?"));
    EXPECT_EQ(icon, QMessageBox::Question);

    WhenShown<QMessageBox>([&](QMessageBox &box) {
        texts = ButtonTexts(box);
        icon = box.icon();
        // The default of mbOKCancel is OK, so clicking it must return mrOk.
        box.defaultButton()->click();
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Texto"), mtError, mbOKCancel, 0), mrOk);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("OK")}));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(QtDialogs, InputBoxAndFormsRunModally) {
    WhenShown<QInputDialog>([](QInputDialog &box) {
        EXPECT_EQ(box.labelText(), QStringLiteral("Novo IP:"));
        EXPECT_EQ(box.textValue(), QStringLiteral("127.0.0.1"));
        box.setTextValue(QStringLiteral("10.1.1.1"));
        box.accept();
    });
    EXPECT_EQ(InputBox(QStringLiteral("Alterar IP Servidor"), QStringLiteral("Novo IP:"),
                       QStringLiteral("127.0.0.1")),
              QStringLiteral("10.1.1.1"));

    // The real box follows the same rule as the scripted one: a cancel gives back the default.
    WhenShown<QInputDialog>([](QInputDialog &box) { box.reject(); });
    EXPECT_EQ(InputBox(QStringLiteral("Alterar IP Servidor"), QStringLiteral("Novo IP:"),
                       QStringLiteral("127.0.0.1")),
              QStringLiteral("127.0.0.1"));

    // The same form class runs here through a real modal loop, and closing it by reject() must
    // again come back as mrCancel.
    TFrmTeste form;
    WhenShown<TFrmTeste>([](TFrmTeste &f) {
        f.EdtSenha->setText(QStringLiteral("x"));
        f.BtnConfirmar->click();
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    WhenShown<TFrmTeste>([](TFrmTeste &f) { f.reject(); });
    EXPECT_EQ(ShowModal(form), mrCancel);
}

// An error thrown by an event handler stops at the application's event dispatch.
class ThrowingWidget : public QWidget {
protected:
    bool event(QEvent *e) override {
        // Only QEvent::User throws; other events keep their normal handling.
        if (e->type() == QEvent::User) throw Exception(QStringLiteral("do evento"));
        return QWidget::event(e);
    }
};

TEST_F(SeamDialogs, EventDispatchIsGuarded) {
    // An ASSERT, because under a plain QApplication the exception would leave sendEvent and break
    // off the case.
    ASSERT_NE(dynamic_cast<TGuardedApplication *>(qApp), nullptr);
    Dialogs.ExpectError(QStringLiteral("do evento"));
    ThrowingWidget widget;
    QEvent event(QEvent::User);
    // sendEvent delivers at once, so the error box has been answered when it returns. The check
    // that it was shown is the one in TearDown.
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

#include "test_seams_dialogs.moc"
