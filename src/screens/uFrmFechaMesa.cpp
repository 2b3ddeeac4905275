/*
 * Lists the open tables above the items of a table and lets the operator check or close one. Both
 * grids sit directly on datasets of the shared DmVarnel, so whichever row is current in
 * CdsMesasAbertas is the table that the commands act on. Showing the window reloads the list; each
 * command first passes through TemItens and then hands the current ID to DmVarnel. A successful
 * close leaves the new id in sIDZelimo and ends the dialog with mrOk, so the caller reads that
 * field after the modal loop.
 */
#include "uFrmFechaMesa.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "uDmVarnel.h"
#include "uDmVarnelPendencias.h"
#include "uGradeLista.h"
#include "uLibrary.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QVector<TDBGridColumn> kColunasMesas = {
    {QStringLiteral("NUMERO_MESA"), QStringLiteral("Mesa")},
    {QStringLiteral("DATA"), QStringLiteral("Data")},
    {QStringLiteral("VALOR"), QStringLiteral("Valor")},
};
const QVector<TDBGridColumn> kColunasItens = {
    {QStringLiteral("ID_PRODUTO"), QStringLiteral("Código")},
    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
    {QStringLiteral("QUANT"), QStringLiteral("Quant.")},
    {QStringLiteral("PRECO_UNIT"), QStringLiteral("Preço")},
    {QStringLiteral("PRECO_TOTAL"), QStringLiteral("Total")},
    {QStringLiteral("CANCELADO"), QStringLiteral("Cancelado")},
    {QStringLiteral("TRANSFERIDA"), QStringLiteral("Transferência")},
};

} // namespace

// DmVarnel is dereferenced here, so it must exist before the screen is built.
TFrmFechaMesa::TFrmFechaMesa(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmFechaMesa"));
    setWindowTitle(QStringLiteral("Fechamento de Mesas"));
    TDmVarnel &dm = *DmVarnel;
    FMesas = new TDBGridModel(dm.CdsMesasAbertas, this);
    FMesas->SetColumns(kColunasMesas);
    GrdMesas = NovaGradeLista(this, FMesas, dm.CdsMesasAbertas);
    GrdMesas->setObjectName(QStringLiteral("GrdMesas"));
    FItens = new TDBGridModel(dm.CdsMesasItens, this);
    FItens->SetColumns(kColunasItens);
    GrdItens = NovaGradeLista(this, FItens, dm.CdsMesasItens);
    GrdItens->setObjectName(QStringLiteral("GrdItens"));
    GuardedConnect(GrdMesas->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int coluna) { OrdenaGridColuna(DmVarnel->CdsMesasAbertas, GrdMesas, coluna); });

    auto *botoes = new QHBoxLayout;
    // One row per command: the member that receives the action, its object name, caption and key,
    // and the method to run. A null method means the command only cancels the dialog, as F10 does.
    const struct {
        QAction *TFrmFechaMesa::*Acao;
        const char *Nome, *Texto, *Tecla;
        void (TFrmFechaMesa::*Execute)();
    } acoes[] = {
        {&TFrmFechaMesa::ActConferencia, "ActConferencia", "F2 - Conferir Mesa", "F2",
         &TFrmFechaMesa::ActConferenciaExecute},
        {&TFrmFechaMesa::ActFecharMesa, "ActFecharMesa", "F4 - Fechar Mesa", "F4",
         &TFrmFechaMesa::ActFecharMesaExecute},
        {&TFrmFechaMesa::ActEncerrar, "ActEncerrar", "F10 - Encerrar", "F10", nullptr},
    };
    for (const auto &a : acoes) {
        auto *acao = new QAction(QString::fromUtf8(a.Texto), this);
        acao->setObjectName(QLatin1String(a.Nome));
        acao->setShortcut(QKeySequence(QLatin1String(a.Tecla)));
        acao->setShortcutContext(Qt::WindowShortcut);
        addAction(acao);
        this->*a.Acao = acao;
        // Copied out of the row because the lambda outlives this local table, which is gone once
        // the constructor returns.
        const auto execute = a.Execute;
        GuardedConnect(acao, &QAction::triggered, this, [this, execute] {
            if (execute)
                (this->*execute)();
            else
                SetModalResult(*this, mrCancel);
        });
        auto *botao = new QPushButton(acao->text(), this);
        // The click goes through the action, so button and shortcut share one path: clicking "F4 -
        // Fechar Mesa" and pressing F4 both reach ActFecharMesaExecute.
        GuardedConnect(botao, &QPushButton::clicked, acao, [acao] { acao->trigger(); });
        botoes->addWidget(botao);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrdMesas, 2);
    layout->addWidget(GrdItens, 3);
    layout->addLayout(botoes);
    resize(760, 520);
}

TFrmFechaMesa::~TFrmFechaMesa() = default;

// Spontaneous events come from the window system, such as a restore after minimizing, and must not
// reload the list under the operator. Otherwise reservations are returned before the tables are
// read, and the grid is refreshed last, from the fresh rows.
void TFrmFechaMesa::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    Guard([this] {
        DevolveMesasReservadas();
        DmVarnel->Dados_MesasAbertas();
        MostraGradeLista(GrdMesas, FMesas);
    });
}

// Gives the same message whether no table is current or its items are closed or empty, so callers
// just return on false.
bool TFrmFechaMesa::TemItens() const {
    TDmVarnel &dm = *DmVarnel;
    // Counts rows, cancelled lines included: a table whose every line was cancelled still closes.
    if (!LinhaAtualLista(GrdMesas, dm.CdsMesasAbertas) || !dm.CdsMesasItens->Active() ||
        dm.CdsMesasItens->IsEmpty()) {
        MessageDlg(QStringLiteral("Não itens para conferencia!!!"), mtWarning, mbOK);
        return false;
    }
    return true;
}

void TFrmFechaMesa::ActConferenciaExecute() {
    if (!TemItens()) return;
    // A failure while issuing the slip ends in a message and the window stays open, so the
    // operator can try again.
    try {
        DmVarnel->EmitirConferenciaMesaNFCe(
            DmVarnel->CdsMesasAbertas->FieldByName(QStringLiteral("ID"))->AsInteger());
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("Erro ao emitir conferencia. Tente novamente!"), mtWarning, mbOK);
    }
}

void TFrmFechaMesa::ActFecharMesaExecute() {
    if (!TemItens()) return;
    TDmVarnel &dm = *DmVarnel;
    try {
        sIDZelimo =
            dm.RegistraFechamentoMesa(dm.CdsMesasAbertas->FieldByName(QStringLiteral("ID"))->AsInteger());
    } catch (const std::exception &) {
        // Back to 0, so that cancelling after a failed attempt hands no id to the caller.
        sIDZelimo = 0;
        MessageDlg(QStringLiteral("Erro ao realizar o fechamento. Tente novamente!"), mtWarning, mbOK);
        // Another till may have taken the table meanwhile: the list shows what is still open.
        dm.Dados_MesasAbertas();
        MostraGradeLista(GrdMesas, FMesas);
        return;
    }
    // Reached only when the closing raised no exception; the failure path returns earlier and
    // keeps the dialog open.
    SetModalResult(*this, mrOk);
}
