/*
 * Asks for a tab number and hands it back in sNumComanda, with sOk telling a confirmed number from
 * a cancelled one. Enter in the field only moves the focus to Confirmar, so the number is not
 * accepted by that first key press.
 */
#include "uFrmAbreComanda.h"

#include "Dialogs.h"
#include "EventGuard.h"
#include "TecladoVirtual.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmAbreComanda::TFrmAbreComanda(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmAbreComanda"));
    setWindowTitle(QStringLiteral("Comanda"));
    auto *grupo = new QGroupBox(QStringLiteral(" Informe o número da comanda "), this);
    EdtComanda = new QLineEdit(grupo);
    EdtComanda->setObjectName(QStringLiteral("EdtComanda"));
    BtnTeclado = new QPushButton(QStringLiteral("Teclado"), grupo);
    auto *linha = new QHBoxLayout(grupo);
    linha->addWidget(EdtComanda);
    linha->addWidget(BtnTeclado);
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    GuardedConnect(EdtComanda, &QLineEdit::returnPressed, this, [this] { BtnConfirmar->setFocus(); });
    GuardedConnect(BtnTeclado, &QPushButton::clicked, this, [this] {
        AbreTecladoVirtual(EdtComanda);
        // The focus goes back to the field once the keyboard call returns, ready for Enter or a
        // correction.
        EdtComanda->setFocus();
    });
}

TFrmAbreComanda::~TFrmAbreComanda() = default;

void TFrmAbreComanda::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    EdtComanda->setFocus();
    // Selecting the text lets a new number replace the one left from an earlier showing.
    EdtComanda->selectAll();
}

void TFrmAbreComanda::BtnConfirmarClick() {
    bool ok = false;
    // Outer blanks are ignored, so " 42 " gives 42. Empty text, "12a" or a number too large for an
    // int leaves ok false, and the dialog stays open with sOk and sNumComanda unchanged.
    const int numero = EdtComanda->text().trimmed().toInt(&ok);
    if (!ok) {
        MessageDlg(QStringLiteral("Valor informádo inválido!"), mtWarning, mbOK);
        return;
    }
    sNumComanda = numero;
    sOk = true;
    SetModalResult(*this, mrOk);
}

void TFrmAbreComanda::BtnCancelarClick() {
    sOk = false;
    sNumComanda = 0;
    SetModalResult(*this, mrCancel);
}
