/*
 * Gives record-editing screens their command actions and the default behaviour behind them. The
 * constructor builds the actions from a table, and a triggered action calls its handler through
 * Guarded. The handlers then act on DataWork.DataSet, whose editing state decides what is allowed:
 * adding, deleting and closing need it idle, posting and cancelling need it in edit. A screen must
 * set that dataset itself, as it starts out null.
 */
#include "uFrmCadPadrao.h"

#include "DBClient.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "uLibrary.h"

namespace {

struct TAcaoCadastro {
    QAction *TFrmCadPadrao::*Membro;
    // Pointing at a virtual method keeps the call virtual, so the row for ActIncluirExecute runs a
    // screen's override when there is one.
    void (TFrmCadPadrao::*Executa)();
    const char *Nome;
    const char16_t *Legenda;
    Qt::Key Atalho;
    const char16_t *Dica;
};

// Row order becomes the order of ActionList1. The & in a caption marks its mnemonic letter.
const TAcaoCadastro cAcoes[] = {
    {&TFrmCadPadrao::ActIncluir, &TFrmCadPadrao::ActIncluirExecute, "ActIncluir", u"F2 - &Incluir",
     Qt::Key_F2, u"Incluir um novo registro no banco de dados"},
    {&TFrmCadPadrao::ActExcluir, &TFrmCadPadrao::ActExcluirExecute, "ActExcluir", u"F3 - &Excluir",
     Qt::Key_F3, u"Excluir um registro do banco de dados"},
    {&TFrmCadPadrao::ActConfirmar, &TFrmCadPadrao::ActConfirmarExecute, "ActConfirmar", u"F4 - &Confirmar",
     Qt::Key_F4, u"Confirmar o registro no banco de dados"},
    {&TFrmCadPadrao::ActCancelar, &TFrmCadPadrao::ActCancelarExecute, "ActCancelar", u"F5 - C&ancelar",
     Qt::Key_F5, u"Cancelar o registro no banco de dados"},
    {&TFrmCadPadrao::ActPesquisar, &TFrmCadPadrao::ActPesquisarExecute, "ActPesquisar", u"F6 - &Pesquisar",
     Qt::Key_F6, u"Consultar dados no banco de dados"},
    {&TFrmCadPadrao::ActRelatorio, &TFrmCadPadrao::ActRelatorioExecute, "ActRelatorio", u"F7 - &Relatorio",
     Qt::Key_F7, u"Imprimir relatório dos dados registrados"},
    {&TFrmCadPadrao::ActEncerrar, &TFrmCadPadrao::ActEncerrarExecute, "ActEncerrar", u"F10 - &Encerrar",
     Qt::Key_F10, u"Encerrar a tela de cadastro ativa"},
};

} // namespace

TFrmCadPadrao::TFrmCadPadrao(QWidget *parent) : TFrmPadrao(parent) {
    for (const TAcaoCadastro &a : cAcoes) {
        auto *acao = new QAction(QString::fromUtf16(a.Legenda), this);
        acao->setObjectName(QString::fromLatin1(a.Nome));
        acao->setShortcut(QKeySequence(a.Atalho));
        acao->setShortcutContext(Qt::WindowShortcut);
        acao->setToolTip(QString::fromUtf16(a.Dica));
        acao->setStatusTip(QString::fromUtf16(a.Dica));
        acao->setProperty("Category", QStringLiteral("Botoes"));
        // Qt fires an action's shortcut only once the action is added to a widget; being its child
        // is not enough.
        addAction(acao);
        this->*a.Membro = acao;
        ActionList1.append(acao);
        // Handlers are virtual: the screen's own runs, under the guard.
        connect(acao, &QAction::triggered, this,
                Guarded([this, executa = a.Executa] { (this->*executa)(); }));
    }
}

bool TFrmCadPadrao::Editando() const {
    // With no dataset this answers false, so callers may use the dataset without a null test after
    // a true result.
    return DataWork.DataSet && DataWork.DataSet->IsEditing();
}

void TFrmCadPadrao::ActIncluirExecute() {
    // Append is skipped during an edit, so a second F2 leaves the record in progress alone.
    if (DataWork.DataSet && !Editando()) DataWork.DataSet->Append();
}

void TFrmCadPadrao::ActExcluirExecute() {
    // The question comes before any state check; a refusal leaves both the dataset and the
    // transaction untouched.
    if (!Confirma(QStringLiteral("Confirma a exclusão deste registro?"), true)) return;
    if (DataWork.DataSet && !Editando()) DataWork.DataSet->Delete();
    GravaTransacao(DataWork.DataSet);
}

void TFrmCadPadrao::ActConfirmarExecute() {
    // Post has to come first, so that the pending edit is in the dataset when GravaTransacao
    // receives it.
    if (Editando()) DataWork.DataSet->Post();
    GravaTransacao(DataWork.DataSet);
}

void TFrmCadPadrao::ActCancelarExecute() {
    if (!Confirma(QStringLiteral("Confirma o cancelamento dos dados informados?"), true)) return;
    if (Editando()) DataWork.DataSet->Cancel();
    GravaTransacao(DataWork.DataSet);
}

void TFrmCadPadrao::ActEncerrarExecute() {
    if (!Editando()) {
        close();
        return;
    }
    MessageDlg(QStringLiteral("É necessário confirmar ou cancelar os dados da OS!!!"), mtWarning, mbOK);
    // Abort leaves by exception, so an override that calls this one does not carry on as if the
    // form had closed.
    Abort();
}
