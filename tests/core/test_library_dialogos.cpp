// Message boxes, the wait dialog, modal forms, Enter as Tab, the base form's key preview and the button
// frames.
#include "EncerramentoSinal.h"
#include "uAguarde.h"
#include "uFrameBotoes.h"
#include "uFrmPadrao.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <csignal>
#include <cstdlib>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// The wait dialog lives in the global gFormAguarde, so a test that fails halfway could leave it
// open for the next one. TearDown closes it before the base class tears down its own state.
class LibraryDialogos : public ZelimoTest {
protected:
    void TearDown() override {
        if (gFormAguarde) gFormAguarde->close();
        // No event loop runs between tests, so objects released with deleteLater would stay
        // queued. This call destroys them now, whichever object they belong to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ZelimoTest::TearDown();
    }
};

// A form that counts its instances, so a test sees it freed.
class TFrmContada : public QDialog {
    Q_OBJECT
public:
    // The count goes up here and down in the destructor, so Vivas is 0 only when each form built
    // has also been destroyed. FFalha just carries the argument to where a handler can read it.
    explicit TFrmContada(bool falha = false) : FFalha(falha) { ++Vivas; }
    ~TFrmContada() override { --Vivas; }
    static inline int Vivas = 0;
    bool FFalha;
};

// A form with three edits and a grid, previewing keys into a log.
class TFrmTeclas : public TFrmPadrao {
    Q_OBJECT
public:
    TFrmTeclas() {
        auto *layout = new QVBoxLayout(this);
        // Looping over the addresses of the members lets one body create and store all three
        // edits. Creation order is also the Qt focus order, Edt1, Edt2, Edt3 and then Grade, which
        // the Enter as Tab test relies on.
        for (QLineEdit **e : {&Edt1, &Edt2, &Edt3}) {
            *e = new QLineEdit(this);
            layout->addWidget(*e);
        }
        Grade = new QTableView(this);
        layout->addWidget(Grade);
    }
    QLineEdit *Edt1, *Edt2, *Edt3;
    QTableView *Grade;
    QStringList Log;
    bool EngoleF2 = true;

protected:
    // The key arrives by reference, and setting it to 0 is how the form swallows it. Logging comes
    // first so the log keeps the code as it arrived.
    void FormKeyDown(int &key, Qt::KeyboardModifiers) override {
        Log << QStringLiteral("down %1").arg(key);
        if (key == Qt::Key_F2 && EngoleF2) key = 0;
    }
    void FormKeyPress(QChar &key) override {
        Log << QStringLiteral("press %1").arg(key.unicode());
        EnterParaTab(this, key);
    }
};

// sendEvent delivers synchronously, so the event can live on the stack and its effects can be
// checked as soon as this returns. With no texto the event carries no character, as for a function
// key.
void Tecla(QWidget *alvo, int key, const QString &texto = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &e);
}

} // namespace

TEST_F(LibraryDialogos, ConfirmaAndAviso) {
    // Each row pairs the default asked for with the scripted answer. In {false, mrYes, mrNo, true}
    // the box opens with No as default, the answer is Yes, and Confirma returns true: the default
    // only picks the button, never the result.
    struct TCaso {
        bool PadraoSim;
        int Resposta;
        int PadraoEsperado;
        bool Esperado;
    };
    for (const TCaso c : {TCaso{true, mrYes, mrYes, true},
                          {true, mrNo, mrYes, false},
                          {false, mrYes, mrNo, true},
                          {false, mrNo, mrNo, false}}) {
        // The answer has to be scripted before Confirma is called, since the call returns only
        // once the box has been answered.
        Dialogs.ExpectBox(QStringLiteral("Confirma a exclusão deste registro?"), c.Resposta)
            .WithCaption(QStringLiteral("Confirmação"))
            .WithIcon(mtConfirmation);
        EXPECT_EQ(Confirma(QStringLiteral("Confirma a exclusão deste registro?"), c.PadraoSim), c.Esperado);
        EXPECT_EQ(Dialogs.Shown().last().Buttons, (QList<int>{mrYes, mrNo}));
        EXPECT_EQ(Dialogs.Shown().last().DefaultButton, c.PadraoEsperado);
    }
    Dialogs.ExpectBox(QStringLiteral("Sistema habilitado apenas para consultas!"))
        .WithCaption(QStringLiteral("Atenção"))
        .WithIcon(mtWarning);
    Aviso(QStringLiteral("Atenção"), QStringLiteral("Sistema habilitado apenas para consultas!"));
    EXPECT_EQ(Dialogs.Shown().last().Buttons, QList<int>{mrOk});
}

TEST_F(LibraryDialogos, MostraAguardeShowsUpdatesAndCloses) {
    QWidget principal;
    EXPECT_EQ(gFormAguarde, nullptr);
    MostraAguarde(&principal, true, QStringLiteral("Enviando vendas ao servidor..."));
    ASSERT_NE(gFormAguarde, nullptr);
    // QPointer turns null when the object is destroyed, so the test can tell the global being
    // cleared from the dialog really being freed.
    QPointer<TfAguarde> dialogo = gFormAguarde;
    EXPECT_TRUE(dialogo->isVisible());
    // The dialog is not modal, so it is the disabled main window that keeps the user from working
    // meanwhile.
    EXPECT_FALSE(dialogo->isModal());
    EXPECT_FALSE(principal.isEnabled());
    EXPECT_EQ(dialogo->edtInformacao->text(), QStringLiteral("Enviando vendas ao servidor..."));
    EXPECT_TRUE(dialogo->edtInformacao->isVisible());
    EXPECT_EQ(dialogo->size(), QSize(504, 190));

    // Updating reuses the one dialog.
    MostraAguarde(&principal, true, QStringLiteral("Recebendo produtos..."));
    EXPECT_EQ(gFormAguarde, dialogo.data());
    EXPECT_EQ(dialogo->edtInformacao->text(), QStringLiteral("Recebendo produtos..."));

    MostraAguarde(&principal, false, QString());
    EXPECT_EQ(gFormAguarde, nullptr);
    EXPECT_TRUE(principal.isEnabled());
    // The global is already null here, but a deletion left for the event loop still has to be run
    // before the QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogo.isNull());
}

TEST_F(LibraryDialogos, MostraAguardeWithABlankTextShowsOnlyThePicture) {
    // Three spaces are not an empty string, yet they count as no text: the label is hidden and the
    // height is 151 instead of 190.
    MostraAguarde(nullptr, true, QStringLiteral("   "));
    ASSERT_NE(gFormAguarde, nullptr);
    EXPECT_FALSE(gFormAguarde->edtInformacao->isVisible());
    EXPECT_TRUE(gFormAguarde->imgAguarde->isVisible());
    EXPECT_EQ(gFormAguarde->size(), QSize(504, 151));
}

TEST_F(LibraryDialogos, MostraAguardeHidingWithNoDialogCreatesAndFreesOne) {
    MostraAguarde(nullptr, false, QStringLiteral("x"));
    EXPECT_EQ(gFormAguarde, nullptr);
}

TEST_F(LibraryDialogos, AbreFormModalShowsAndFreesTheForm) {
    // The handler runs in place of the user while the form is open, hence one live instance; its
    // return value is the modal result.
    Dialogs.ExpectForm<TFrmContada>([](TFrmContada &f) {
        EXPECT_EQ(TFrmContada::Vivas, 1);
        if (f.FFalha) throw Exception(QStringLiteral("falha"));
        return int(mrOk);
    });
    AbreFormModal<TFrmContada>();
    EXPECT_EQ(TFrmContada::Vivas, 0);
    // Here the handler throws, so the form must be freed while the exception passes through
    // AbreFormModal, and the caller must still receive it.
    Dialogs.ExpectForm<TFrmContada>([](TFrmContada &f) -> int { throw Exception(QStringLiteral("falha")); });
    EXPECT_THROW(AbreFormModal<TFrmContada>(true), Exception);
    EXPECT_EQ(TFrmContada::Vivas, 0);
}

TEST_F(LibraryDialogos, KeyPreviewAndEnterAsTab) {
    TFrmTeclas form;
    form.show();
    // Focus only takes effect in the active window. Without this, focusWidget would not report
    // Edt1 and the checks below would mean nothing.
    QApplication::setActiveWindow(&form);
    form.Edt1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.Edt1);

    // The "\r" text matters: FormKeyPress works on the character, and it is there that
    // EnterParaTab moves the focus on.
    Tecla(form.Edt1, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), form.Edt2);
    Tecla(form.Edt2, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), form.Edt3);

    // The form sees each key once, before the control; a key it swallows never reaches the control.
    form.Log.clear();
    Tecla(form.Edt3, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(form.Edt3->text(), QStringLiteral("a"));
    // The key code for A is the same in either case, while the press carries the character typed,
    // 97 for a lower-case a. A second pair would mean the form saw the key again, for instance as
    // it propagated from child to parent.
    EXPECT_EQ(form.Log, (QStringList{QStringLiteral("down %1").arg(Qt::Key_A), QStringLiteral("press 97")}));
    form.Log.clear();
    Tecla(form.Edt3, Qt::Key_F2);
    EXPECT_EQ(form.Log, QStringList{QStringLiteral("down %1").arg(Qt::Key_F2)});

    // Enter in a grid stays in the grid.
    form.Grade->setFocus();
    // EnterParaTab is called directly so that the character can be inspected afterwards: still
    // "\r" means it was not consumed.
    QChar enter = QLatin1Char('\r');
    EnterParaTab(&form, enter);
    EXPECT_EQ(enter, QLatin1Char('\r'));
    EXPECT_EQ(QApplication::focusWidget(), form.Grade);
    QChar outra = QLatin1Char('x');
    form.Edt1->setFocus();
    EnterParaTab(&form, outra);
    EXPECT_EQ(outra, QLatin1Char('x'));
    EXPECT_EQ(QApplication::focusWidget(), form.Edt1);
}

TEST_F(LibraryDialogos, BaseFormIsFixedAndCentred) {
    TFrmPadrao form;
    // QFont reports the family that was requested, so this holds even where the font is not
    // installed.
    EXPECT_EQ(form.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form.font().pointSize(), 8);
    // TFrmTeclas never sets KeyPreview, so its key log depends on this default.
    EXPECT_TRUE(form.KeyPreview);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    form.show();
    // Equal minimum and maximum sizes are what stop the user from resizing the form.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST_F(LibraryDialogos, ButtonFramesCaptions) {
    TFrameBotaoHorizontal horizontal;
    TFrameBotaoVertical vertical;
    // The casts give both pointers the same type, without which the braced list could not be
    // deduced.
    for (TFrameBotoes *frame :
         {static_cast<TFrameBotoes *>(&horizontal), static_cast<TFrameBotoes *>(&vertical)}) {
        const QPair<TBitBtn *, const char *> botoes[] = {
            {frame->BtnIncluir, "F2 - Incluir"},     {frame->BtnExcluir, "F3 - Excluir"},
            {frame->BtnConfirmar, "F4 - Confirmar"}, {frame->BtnCancelar, "F5 - Cancelar"},
            {frame->BtnPesquisar, "F6 - Pesquisar"}, {frame->BtnRelatorio, "F7 - Relatório"},
            {frame->BtnEncerrar, "F10 - Encerrar"}};
        for (const auto &[botao, legenda] : botoes) {
            EXPECT_EQ(botao->text(), QString::fromUtf8(legenda));
            EXPECT_EQ(botao->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            EXPECT_EQ(botao->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_TRUE(botao->font().bold());
            EXPECT_EQ(botao->Tag, 0);
        }
    }
    TFrameConfirmaCancela par;
    EXPECT_EQ(par.BtnConfirmar->text(), QStringLiteral("Confirmar"));
    EXPECT_EQ(par.BtnCancelar->text(), QStringLiteral("Cancelar"));
}

#include "test_library_dialogos.moc"

// Once a signal asked the program to end, the wait dialog is shown no more (in a process of its own: the
// signal is the process's).
TEST(LibraryDialogosEncerramento, TheWaitDialogIsNotShownOnceASignalAskedTheEnd) {
    // In this style the child process runs the test binary afresh up to this statement, instead of
    // continuing from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler must be installed before the signal is raised, or SIGTERM would kill the child
    // and no exit code would be seen. Its callback does nothing, so execution reaches
    // MostraAguarde. The child exits with 0 when the dialog is absent or hidden and 1 when it is
    // visible; _Exit skips destructors and exit handlers.
    EXPECT_EXIT(
        {
            InstalaEncerramentoPorSinal([](int) {}, 600000);
            std::raise(SIGTERM);
            MostraAguarde(nullptr, true, QStringLiteral("verificando pendencias!"));
            std::_Exit(gFormAguarde && gFormAguarde->isVisible() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
