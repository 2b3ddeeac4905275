/*
 * Collects the discount value and hands it back in sValor, with sOK telling a confirmed value from
 * a cancelled one. FormShow resets the results and the field, BtnConfirmarClick checks the text
 * and sets the results last, and BtnCancelarClick clears them. A refused value keeps the dialog
 * open with the text selected for retyping.
 */
#include "uFrmValorFormaPag.h"

#include "EventGuard.h"
#include "SysUtils.h"
#include "uEntradaItem.h"
#include "uLibrary.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmValorFormaPag::TFrmValorFormaPag(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmValorFormaPag"));
    setWindowTitle(QStringLiteral(" Informa Desconto "));
    GrpValor = new QGroupBox(QStringLiteral(" Informe o valor "), this);
    EdtDesconto = new QLineEdit(GrpValor);
    EdtDesconto->setObjectName(QStringLiteral("EdtDesconto"));
    EdtDesconto->setAlignment(Qt::AlignRight);
    auto *grupo = new QHBoxLayout(GrpValor);
    grupo->addWidget(EdtDesconto);
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrpValor);
    layout->addLayout(botoes);
    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
}

TFrmValorFormaPag::~TFrmValorFormaPag() = default;

void TFrmValorFormaPag::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // A show event sent by the window system, as on restoring the window, must not wipe a value
    // being typed.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmValorFormaPag::FormShow() {
    sOK = false;
    sValor = 0;
    // Each entry starts from zero, already selected, so the first digit typed replaces it.
    EdtDesconto->setText(FormataValor(0));
    EdtDesconto->selectAll();
    EdtDesconto->setFocus();
}

// An error raised by the parser leaves the method before any result is set, so sOK stays false and
// the dialog is not closed.
void TFrmValorFormaPag::BtnConfirmarClick() {
    // A text that is no amount raises the conversion error of the money parser.
    const double valor = StrToValor(EdtDesconto->text());
    // Zero passes: confirming the untouched field gives sOK true and sValor 0. A cancelled dialog
    // also has sValor 0, so the caller must look at sOK.
    if (valor < 0) {
        MessageDlg(QStringLiteral("o Desconto não pode ser negativo!"), mtWarning, mbOK);
        EdtDesconto->selectAll();
        EdtDesconto->setFocus();
        return;
    }
    // Bounds the discount by the limits that ValorValido keeps for this kind of value.
    if (!ValorValido(TCampoValor::Desconto, valor)) {
        MessageDlg(MsgValorInvalido(TCampoValor::Desconto), mtWarning, mbOK);
        EdtDesconto->selectAll();
        EdtDesconto->setFocus();
        return;
    }
    sOK = true;
    sValor = valor;
    SetModalResult(*this, mrOk);
}

void TFrmValorFormaPag::BtnCancelarClick() {
    sOK = false;
    sValor = 0;
    SetModalResult(*this, mrCancel);
}

void TFrmValorFormaPag::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}
