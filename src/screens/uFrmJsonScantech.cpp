/*
 * Shows a text in a read-only window: MostraJsonScantech builds the form, fills MemoDados and runs
 * it modally until "Fechar" closes it.
 */
#include "uFrmJsonScantech.h"

#include "Dialogs.h"
#include "uLibrary.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

TFrmJsonScantech::TFrmJsonScantech(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmJsonScantech"));
    setWindowTitle(QStringLiteral("Json integração Scantech"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    MemoDados = new QPlainTextEdit(this);
    MemoDados->setObjectName(QStringLiteral("MemoDados"));
    MemoDados->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, so the text keeps its own line breaks.
    MemoDados->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(MemoDados, 1);
    auto *painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    auto *botoes = new QHBoxLayout(painel);
    botoes->addStretch();
    Button1 = new QPushButton(QStringLiteral("Fechar"), painel);
    Button1->setObjectName(QStringLiteral("Button1"));
    botoes->addWidget(Button1);
    layout->addWidget(painel);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TFrmJsonScantech::~TFrmJsonScantech() = default;

void TFrmJsonScantech::Button1Click() {
    close();
}

// The form lives on the stack, so it is destroyed when ShowModal returns; the text has to be set
// before that call, which blocks until the window closes.
void MostraJsonScantech(const QString &texto) {
    TFrmJsonScantech form;
    form.MemoDados->setPlainText(texto);
    ShowModal(form);
}
