#include "uFrmPadrao.h"

#include "Forms.h"
#include "Janelas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TFrmPadrao::TFrmPadrao(QWidget *parent)
    : QDialog(parent ? parent : Application->MainForm,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setSizeGripEnabled(false);
    qApp->installEventFilter(this);
}

TFrmPadrao::~TFrmPadrao() {
    qApp->removeEventFilter(this);
}

void TFrmPadrao::FormKeyDown(int &, Qt::KeyboardModifiers) {}

void TFrmPadrao::FormKeyPress(QChar &) {}

void TFrmPadrao::setVisible(bool visible) {
    // Sized and placed before its window is made, so the window system is never told another size (a box
    // the form opens while it shows runs a loop that would take that size back).
    if (visible) Centraliza();
    QDialog::setVisible(visible);
}

void TFrmPadrao::showEvent(QShowEvent *event) {
    Centraliza();
    QDialog::showEvent(event);
    // A form that opens is the one the operator works in: on top of the program's other windows (the splash
    // and the main window too, where no window manager stacks them) and with the keyboard.
    if (!event->spontaneous()) {
        raise();
        activateWindow();
    }
}

void TFrmPadrao::Centraliza() {
    // Single border: the size the form has when it first shows is its size.
    if (!FCentralizado) {
        FCentralizado = true;
        if (WindowState == wsMaximized) {
            MaximizaJanela(*this);
            return;
        }
        adjustSize();
        setFixedSize(size());
        const QWidget *principal = Application->MainForm;
        const QRect area = principal && principal->isVisible() ? principal->frameGeometry()
                           : QGuiApplication::primaryScreen()
                               ? QGuiApplication::primaryScreen()->availableGeometry()
                               : QRect();
        if (area.isValid()) move(area.center() - rect().center());
    }
}

bool TFrmPadrao::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto *controle = qobject_cast<QWidget *>(watched);
    if (!controle || controle->window() != this) return false;
    // A key the control leaves travels on to its parents; the form sees it once, at its first receiver: the
    // control with the focus, or the form itself when none has it.
    QWidget *foco = QApplication::focusWidget();
    const bool primeiro = foco && foco->window() == this ? controle == foco : controle == this;
    if (!primeiro) return false;
    auto *tecla = static_cast<QKeyEvent *>(event);
    int key = tecla->key();
    if (KeyPreview) FormKeyDown(key, tecla->modifiers());
    if (key == 0) return true;
    // Enter on the button that has the focus presses it, as the dialog key of the platform: it never reaches
    // the form's key press (where Enter moves on to the next control).
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto *botao = qobject_cast<QAbstractButton *>(foco);
            botao && botao == controle && botao->isEnabled()) {
            botao->click();
            return true;
        }
    }
    if (!KeyPreview) return false;
    if (!tecla->text().isEmpty()) {
        QChar ch = tecla->text().at(0);
        FormKeyPress(ch);
        if (ch.isNull()) return true;
    }
    return false;
}
