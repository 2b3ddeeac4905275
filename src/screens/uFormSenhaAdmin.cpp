/*
 * Asks for the administrator password in a borderless dialog and leaves the answer in result. A
 * fresh show clears that answer; OK or Enter compares the typed text with the installation setting
 * and closes the dialog whether or not it matches, so another try needs another showing.
 */
#include "uFormSenhaAdmin.h"

#include "EventGuard.h"
#include "Instalacao.h"
#include "uFrmLoginUsuario.h"
#include "uLibrary.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFormSenhaAdmin::TFormSenhaAdmin(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FormSenhaAdmin"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    MascaraSenha(Edit1, QLatin1Char('*'));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setAutoDefault(false);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Edit1, 1);
    layout->addWidget(BtnOK);
    GuardedConnect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

TFormSenhaAdmin::~TFormSenhaAdmin() = default;

void TFormSenhaAdmin::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Shows that come from the window system, such as a restore, must not wipe an answer already
    // given.
    if (event->spontaneous()) return;
    result = false;
    Edit1->setFocus();
}

void TFormSenhaAdmin::BtnOKClick() {
    // With nothing typed the dialog simply stays open and result keeps its value.
    if (Edit1->text().isEmpty()) return;
    result = ConfereSenhaInstalacao(QLatin1String(Instalacao::SENHA_ADMINISTRADOR), Edit1->text());
    if (!result) Aviso(QStringLiteral("Venda"), QStringLiteral("Senha não confere."));
    SetModalResult(*this, result ? mrOk : mrCancel);
}

void TFormSenhaAdmin::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        BtnOKClick();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        result = false;
        SetModalResult(*this, mrCancel);
    }
}
