/*
 * Collects one amount greater than zero and hands it back in sValor, with vOk telling whether it
 * was confirmed. The caller sets sTextoLabel before showing the dialog, because FormShow turns it
 * into the window caption. BtnConfirmarClick parses the text afresh and sets the results only
 * after both checks pass; a refused amount keeps the dialog open with the text selected.
 */
#include "uFrmSupSangria.h"

#include "EventGuard.h"
#include "SysUtils.h"
#include "TecladoVirtual.h"
#include "uControlesTela.h"
#include "uEntradaItem.h"
#include "uLibrary.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmSupSangria::TFrmSupSangria(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmSupSangria"));
    GrpValor = new QGroupBox(QStringLiteral(" Informe o valor "), this);
    EdtValor = new QLineEdit(GrpValor);
    EdtValor->setObjectName(QStringLiteral("EdtValor"));
    EdtValor->setAlignment(Qt::AlignRight);
    EdtValor->setText(FormataValor(0));
    auto *grupo = new QHBoxLayout(GrpValor);
    grupo->addWidget(EdtValor);
    BtnConfirmar = BotaoTela(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"), this);
    BtnCancelar = BotaoTela(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), this);
    BtnTeclado = BotaoTela(QStringLiteral("BtnTeclado"), QStringLiteral("Teclado"), this);
    BtnTeclado->setToolTip(QStringLiteral("Teclado virtual"));
    // Without focus of its own, the button leaves the caret in EdtValor, and clicking it does not
    // count as leaving the amount.
    BtnTeclado->setFocusPolicy(Qt::NoFocus);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnTeclado);
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrpValor);
    layout->addLayout(botoes);

    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    GuardedConnect(BtnTeclado, &QPushButton::clicked, this, [this] { BtnTecladoClick(); });
}

TFrmSupSangria::~TFrmSupSangria() = default;

void TFrmSupSangria::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Only a show made by the program starts a new entry; restoring the window keeps the current
    // one.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmSupSangria::FormShow() {
    // Clears the results of an earlier showing. The text is not cleared, only selected, so typing
    // replaces it.
    vOk = false;
    sValor = 0;
    setWindowTitle(sTextoLabel);
    EdtValor->selectAll();
    EdtValor->setFocus();
}

bool TFrmSupSangria::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EdtValor && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup menu is not leaving the field, so the
        // text stays as typed.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Two decimals always shown; leaving the amount goes to "Confirmar".
            double valor = 0;
            // Text that is no amount is left alone here; BtnConfirmarClick refuses it.
            if (TryStrToValor(EdtValor->text(), valor)) EdtValor->setText(FormataValor(valor));
            // Focus moved by Tab or by code is sent to "Confirmar". A mouse click keeps its own
            // target, so "Cancelar" can still be clicked.
            if (reason == Qt::TabFocusReason || reason == Qt::OtherFocusReason) BtnConfirmar->setFocus();
        }
    }
    return TFrmPadrao::eventFilter(watched, event);
}

void TFrmSupSangria::BtnConfirmarClick() {
    // A text that is no amount counts as no amount.
    double valor = 0;
    // Written as !(valor > 0) so that a NaN is refused too, along with 0 and negative amounts.
    if (!TryStrToValor(EdtValor->text(), valor) || !(valor > 0)) {
        MessageDlg(QStringLiteral("O valor informador deve ser maior que zero!"), mtWarning, mbOK);
        EdtValor->selectAll();
        EdtValor->setFocus();
        return;
    }
    // Bounded as a payment: the session's totals must fit the money type and the server's columns.
    if (!ValorValido(TCampoValor::Pagamento, valor)) {
        MessageDlg(MsgValorInvalido(TCampoValor::Pagamento), mtWarning, mbOK);
        EdtValor->selectAll();
        EdtValor->setFocus();
        return;
    }
    vOk = true;
    sValor = valor;
    SetModalResult(*this, mrOk);
}

void TFrmSupSangria::BtnCancelarClick() {
    vOk = false;
    sValor = 0;
    SetModalResult(*this, mrCancel);
}

void TFrmSupSangria::BtnTecladoClick() {
    AbreTecladoVirtual(EdtValor);
}

void TFrmSupSangria::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}
