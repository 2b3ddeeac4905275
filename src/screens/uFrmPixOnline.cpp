#include "uFrmPixOnline.h"

#include "Dialogs.h"
#include "EventGuard.h"

#include <QShowEvent>
#include <QTimer>

TFrmPixOnline::TFrmPixOnline(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmPixOnline"));
    setWindowTitle(QStringLiteral("Pagamento com PIX Online"));
    KeyPreview = false;
    TimerGerar = new QTimer(this);
    TimerGerar->setObjectName(QStringLiteral("TimerGerar"));
    TimerGerar->setInterval(500);
    GuardedConnect(TimerGerar, &QTimer::timeout, this, [this] { TimerGerarTimer(); });
    sConfirmado = false;
}

TFrmPixOnline::~TFrmPixOnline() = default;

void TFrmPixOnline::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmPixOnline::FormShow() {
    TimerGerar->start();
}

void TFrmPixOnline::TimerGerarTimer() {
    TimerGerar->stop();
    // The provider settings are not read yet: the terminal answers as when none are configured.
    ShowMessage(QStringLiteral("Não foi localiozado configuração para o PIX online"));
    sConfirmado = false;
    close();
}
