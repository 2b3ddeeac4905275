/*
 * Shows a caller's text as one large bold panel in a dialog and writes a log line when the dialog
 * opens and another when it closes.
 */
#include "uFrmMensageemProd.h"

#include "Dialogs.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmMensageemProd::TFrmMensageemProd(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mensagem de sistema"));
    PnMensagem = new QLabel(this);
    PnMensagem->setAlignment(Qt::AlignCenter);
    PnMensagem->setWordWrap(true);
    PnMensagem->setFrameShape(QFrame::Panel);
    PnMensagem->setFrameShadow(QFrame::Raised);
    QFont fonte = PnMensagem->font();
    fonte.setPointSize(14);
    fonte.setBold(true);
    PnMensagem->setFont(fonte);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PnMensagem);
    resize(520, 140);
}

TFrmMensageemProd::~TFrmMensageemProd() = default;

// The panel's text is logged here, so the caller sets it before showing. For a 520x140 dialog on a
// 1920x1080 area at the origin, the centres are (259,69) and (959,539), which puts the corner at
// (700,470).
void TFrmMensageemProd::showEvent(QShowEvent *event) {
    // Centred on the screen, not on the sales screen.
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising, and do
    // not count as a new message.
    if (!event->spontaneous())
        qCInfo(lcCaixas, "mensagem \"%s\": %s", qUtf8Printable(windowTitle()),
               qUtf8Printable(PnMensagem->text()));
}

void TFrmMensageemProd::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) qCInfo(lcCaixas, "mensagem fechada \"%s\"", qUtf8Printable(windowTitle()));
}
