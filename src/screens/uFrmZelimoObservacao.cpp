/*
 * Edits the note of the current item in a memo that is not bound to the dataset: showEvent copies
 * OBSERVACAO into it, and the text goes back only in Ok. The row lives in the shared
 * cdsZelimoItemObs, and whether that dataset is in edit decides if the memo can be written in. Ok
 * closes only after GravaTransacao succeeds, while Sair drops the edit; both set the modal result.
 */
#include "uFrmZelimoObservacao.h"

#include "DBClient.h"
#include "EventGuard.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

TField *CampoObservacao() {
    return DmVarnel->cdsZelimoItemObs->FieldByName(QStringLiteral("OBSERVACAO"));
}

} // namespace

TfrmZelimoObservacao::TfrmZelimoObservacao(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Observação do Item"));
    auto *cabecalho = new QLabel(QStringLiteral("Detalhe do Produto"), this);
    QFont fonte = cabecalho->font();
    fonte.setBold(true);
    fonte.setPointSize(12);
    cabecalho->setFont(fonte);
    auto *rotulo = new QLabel(QStringLiteral("Detalhe:"), this);
    MmObservacao = new QPlainTextEdit(this);
    BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtnSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtnOk->setAutoDefault(false);
    BtnSair->setAutoDefault(false);
    auto *layBotoes = new QHBoxLayout;
    layBotoes->addStretch();
    layBotoes->addWidget(BtnOk);
    layBotoes->addWidget(BtnSair);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cabecalho);
    layout->addWidget(rotulo);
    layout->addWidget(MmObservacao, 1);
    layout->addLayout(layBotoes);
    resize(440, 260);

    // The column holds 255 characters: the memo takes no more.
    connect(MmObservacao, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires textChanged again, but the second pass finds 255 characters and
        // returns, which ends the recursion. Pasting 300 characters keeps the first 255 and puts
        // the caret at the end.
        const QString texto = MmObservacao->toPlainText();
        if (texto.length() <= cTamanhoObservacao) return;
        MmObservacao->setPlainText(texto.left(cTamanhoObservacao));
        MmObservacao->moveCursor(QTextCursor::End);
    });
    GuardedConnect(BtnOk, &QPushButton::clicked, this, [this] { Ok(); });
    GuardedConnect(BtnSair, &QPushButton::clicked, this, [this] { Sair(); });
}

TfrmZelimoObservacao::~TfrmZelimoObservacao() = default;

void TfrmZelimoObservacao::Ok() {
    TClientDataSet *obs = DmVarnel->cdsZelimoItemObs;
    // A row that is not in edit is not written to; its memo was read-only anyway.
    if (obs->IsEditing()) CampoObservacao()->SetAsString(MmObservacao->toPlainText());
    if (!GravaTransacao(obs)) return; // the failure was shown; the note stays for another try
    SetModalResult(*this, mrOk);
}

void TfrmZelimoObservacao::Sair() {
    TClientDataSet *obs = DmVarnel->cdsZelimoItemObs;
    // Cancel throws away the pending changes and takes the row out of edit, so the caller must
    // start a new edit before showing the note again.
    if (obs->IsEditing()) obs->Cancel();
    SetModalResult(*this, mrCancel);
}

void TfrmZelimoObservacao::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Guard([this] {
        TClientDataSet *obs = DmVarnel->cdsZelimoItemObs;
        const bool editando = obs->Active() && obs->IsEditing();
        // A closed dataset shows an empty memo, since its field cannot be read. A row in edit is
        // read even if the dataset counts as empty.
        MmObservacao->setPlainText(
            obs->Active() && (editando || !obs->IsEmpty()) ? CampoObservacao()->AsString() : QString());
        MmObservacao->setReadOnly(!editando);
        if (editando) MmObservacao->setFocus();
    });
}

// The inherited reject would close the dialog and leave the dataset in edit; Sair cancels that
// edit first.
void TfrmZelimoObservacao::reject() {
    // Esc and the frame leave the note as "&Sair" does.
    Guard([this] { Sair(); });
}
