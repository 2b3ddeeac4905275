/*
 * Asks for a time of day, offering the current one, and closes with mrOk only once at least one
 * digit is present. The caller reads Hora after the modal loop has ended, while the dialog object
 * still exists.
 */
#include "uFrmHoraAtende.h"

#include "Dialogs.h"
#include "EventGuard.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uLibrary.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmHoraAtende::TFrmHoraAtende(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmHoraAtende"));
    setWindowTitle(QStringLiteral("Hora de atendimento"));
    EdtHora = new QLineEdit(this);
    EdtHora->setObjectName(QStringLiteral("EdtHora"));
    // The mask takes digits only and fixes the colon; the part after the semicolon makes a space
    // the blank character.
    EdtHora->setInputMask(QStringLiteral("99:99; "));
    EdtHora->setAlignment(Qt::AlignCenter);
    BtnConfirmar = BotaoTela(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EdtHora);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    layout->addLayout(botoes);
    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
}

TFrmHoraAtende::~TFrmHoraAtende() = default;

void TFrmHoraAtende::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    // The current time, selected, so typing replaces it.
    EdtHora->setText(FormatDateTime(QStringLiteral("hh:nn"), Now()));
    EdtHora->setFocus();
    EdtHora->selectAll();
}

QString TFrmHoraAtende::Hora() const {
    // QLineEdit drops the mask's blanks from text() but keeps the colon, so an untouched field
    // gives ":" and not an empty string. Emptiness is therefore judged by digits: ":" returns an
    // empty string, "09:30" is returned unchanged.
    const QString texto = EdtHora->text();
    return SomenteNumeros(texto).isEmpty() ? QString() : texto.trimmed();
}

void TFrmHoraAtende::BtnConfirmarClick() {
    if (Hora().isEmpty()) {
        ShowMessage(QStringLiteral("É necessário informar um horário de atendimento"));
        EdtHora->setFocus();
        return;
    }
    SetModalResult(*this, mrOk);
}
