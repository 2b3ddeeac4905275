/*
 * Lists the confirmed documents delivered in a period and returns the id of the one chosen.
 * Showing the dialog calls Localiza with today's date, and the popup menu calls it with typed
 * dates. The rows travel from the query through the provider into CdsNFCe, which feeds the grid.
 * The grid's current row and the record of CdsNFCe are kept in step, because Seleciona reads its
 * fields from the current record. A choice ends the dialog with mrOk and the id in sIDZelimo;
 * Escape ends it with mrCancel and 0.
 */
#include "uFrmNFCeEmitida.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "EventGuard.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QBrush>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each string becomes one line of the SQL, so the line breaks separate the words. The result has
// the newest number first within each delivery date.
const char *const kConsulta[] = {
    "select p.id,p.numero_doc,p.data_zelimo,p.data_entrega,",
    "p.idcliente,p.cliente,p.valor_total,p.chave_nfe,p.status_nfe,",
    "p.cancelado,p.hora_zelimo,p.hora_entrega,p.ver_aplicacao,",
    "p.protocolo_nfe,p.digestvalue,p.dh_recbto,",
    "p.ret_sefaz from zelimo p",
    "where p.data_entrega between :pDatai and :pDataf",
    "and p.confirmada = 'S'",
    "order by p.data_entrega,p.numero_doc desc",
};

// CANCELADO must stay the last column: the row colour is taken from the last entry, here index 5
// of 6, whatever it holds. Columns can be added before it freely.
const QVector<TDBGridColumn> kColunas = {
    {QStringLiteral("NUMERO_DOC"), QStringLiteral("Número")},
    {QStringLiteral("DATA_ZELIMO"), QStringLiteral("Data")},
    {QStringLiteral("DATA_ENTREGA"), QStringLiteral("Entrega")},
    {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
    {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total")},
    {QStringLiteral("CANCELADO"), QStringLiteral("Cancelado")},
};

// Cancelled rows in red, the others in green.
class TModeloNFCe : public TDBGridModel {
public:
    using TDBGridModel::TDBGridModel;
    // Just the text colour is decided here; other roles go to the base model. The flag is read
    // from the row's last column, so the whole row takes one colour, whichever cell is painted.
    // "S" gives red, any other value green.
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::ForegroundRole) return TDBGridModel::data(index, role);
        const QModelIndex cancelado = this->index(index.row(), int(kColunas.size()) - 1);
        const bool vermelho = TDBGridModel::data(cancelado, Qt::DisplayRole).toString() == QLatin1String("S");
        return QBrush(vermelho ? Qt::red : Qt::darkGreen);
    }
};

// The date typed as DD/MM/AAAA; False when unreadable. A cancelled box gives the zero date.
bool PedeData(const QString &prompt, TDateTime &data) {
    // Today's date is offered, so accepting the box unchanged is a valid answer. A cancel also
    // returns true, which keeps the caller from reporting an unreadable date.
    QString texto = FormatDateTime(QStringLiteral("dd/mm/yyyy"), DataAtual());
    if (!InputQuery(QStringLiteral("Localizar por data"), prompt, texto)) {
        data = 0;
        return true;
    }
    return TryStrToDate(texto.trimmed(), data);
}

} // namespace

TFrmNFCeEmitida::TFrmNFCeEmitida(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmNFCeEmitida"));
    setWindowTitle(QStringLiteral("Selecionar NFCe emitida"));
    QryNFCe = new TSQLQuery(this);
    QryNFCe->SQLConnection = gConexaoPrincipal;
    for (const char *linha : kConsulta)
        QryNFCe->SQL().Add(QLatin1String(linha));
    DspNFCe = new TDataSetProvider(this);
    DspNFCe->DataSet = QryNFCe;
    CdsNFCe = new TClientDataSet(this);
    CdsNFCe->SetName(QStringLiteral("CdsNFCe"));
    CdsNFCe->Provider = DspNFCe;

    GrdNFCe = new QTableView(this);
    GrdNFCe->setObjectName(QStringLiteral("GrdNFCe"));
    GrdNFCe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdNFCe->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdNFCe->setSelectionMode(QAbstractItemView::SingleSelection);
    FModelo = new TModeloNFCe(CdsNFCe, this);
    FModelo->SetColumns(kColunas);
    GrdNFCe->setModel(FModelo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrdNFCe);
    resize(720, 420);

    PopupMenu1 = new QMenu(this);
    QAction *localizar = PopupMenu1->addAction(QStringLiteral("Localizar por data"));
    // Recreating invoice XML belongs to the invoice builder, which this terminal does not run.
    PopupMenu1->addAction(QStringLiteral("Recriar XML da NFCe selecionada"))->setEnabled(false);
    PopupMenu1->addAction(QStringLiteral("Recriar XML das NFCe Localizadas"))->setEnabled(false);
    // With this policy the grid emits a signal instead of handling the menu itself. For a
    // scrolling view the point is relative to the viewport, so it is the viewport that must map it
    // to the screen.
    GrdNFCe->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GrdNFCe, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(GrdNFCe->viewport()->mapToGlobal(p)); });
    GuardedConnect(localizar, &QAction::triggered, this, [this] { LocalizarPorData(); });
    GuardedConnect(GrdNFCe, &QTableView::doubleClicked, this, [this](const QModelIndex &) { Seleciona(); });
    // Connected after setModel, which creates the selection model. Row 0 is record 1, and the
    // checks skip an index that no longer fits the data while the list is being reloaded.
    GuardedConnect(GrdNFCe->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex &atual, const QModelIndex &) {
                       if (atual.isValid() && CdsNFCe->Active() && atual.row() < CdsNFCe->RecordCount())
                           CdsNFCe->SetRecNo(atual.row() + 1);
                   });
}

TFrmNFCeEmitida::~TFrmNFCeEmitida() = default;

void TFrmNFCeEmitida::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    Guard([this] { Localiza(DataAtual(), DataAtual()); });
}

// The dataset is closed first, then FetchParams brings the parameters over from the provider's
// query; ParamByName needs them before values can be set.
void TFrmNFCeEmitida::Localiza(TDateTime dataInicial, TDateTime dataFinal) {
    CdsNFCe->Close();
    CdsNFCe->FetchParams();
    // The whole last day counts: delivery stamps carry their time.
    CdsNFCe->ParamByName(QStringLiteral("pDatai"))->SetAsDateTime(std::floor(dataInicial));
    // The fraction 0.99999 of a day is about 86399 seconds, or 23:59:59. A period from the 10th to
    // the 10th thus finds a delivery stamped 18:30 that day, which a plain date would leave out.
    CdsNFCe->ParamByName(QStringLiteral("pDataf"))->SetAsDateTime(std::floor(dataFinal) + 0.99999);
    CdsNFCe->Open();
    for (const char *campo : {"DATA_ZELIMO", "DATA_ENTREGA"})
        CdsNFCe->FieldByName(QLatin1String(campo))->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // The amount takes the configured mask when there is one; without the data module or with an
    // empty mask the field keeps its own format.
    if (DmVarnel && DmVarnel->PAFECF && !DmVarnel->PAFECF->gMascaraDec.isEmpty())
        CdsNFCe->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetDisplayFormat(DmVarnel->PAFECF->gMascaraDec);
    if (FModelo->rowCount() > 0) GrdNFCe->setCurrentIndex(FModelo->index(0, 0));
    GrdNFCe->setFocus();
}

// An unreadable first date ends the search before the second box appears. The current list stays
// as it was, since Localiza is reached with two accepted values.
void TFrmNFCeEmitida::LocalizarPorData() {
    TDateTime inicial = 0, final = 0;
    if (!PedeData(QStringLiteral("Data inicial no formato DD/MM/AAAA:"), inicial) ||
        !PedeData(QStringLiteral("Data final no formato DD/MM/AAAA:"), final)) {
        ShowMessage(QStringLiteral("Data inválida. Verifique!"));
        return;
    }
    Localiza(inicial, final);
}

// The record is positioned from the grid again before it is read. Anything but "N" in CANCELADO is
// refused, an empty value included, and the dialog then stays open with sIDZelimo unchanged.
void TFrmNFCeEmitida::Seleciona() {
    if (!CdsNFCe->Active() || CdsNFCe->IsEmpty()) return;
    const QModelIndex atual = GrdNFCe->currentIndex();
    if (atual.isValid() && atual.row() < CdsNFCe->RecordCount()) CdsNFCe->SetRecNo(atual.row() + 1);
    if (CdsNFCe->FieldByName(QStringLiteral("CANCELADO"))->AsString() != QLatin1String("N")) {
        ShowMessage(QStringLiteral("A NFCe selecionada já esta cancelada!"));
        return;
    }
    sIDZelimo = CdsNFCe->FieldByName(QStringLiteral("ID"))->AsInteger();
    SetModalResult(*this, mrOk);
}

// Enter takes the current row wherever the focus is. Escape zeroes the id, so a caller that looks
// at sIDZelimo instead of the modal result also sees that nothing was chosen.
void TFrmNFCeEmitida::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        Guard([this] { Seleciona(); });
    } else if (key == Qt::Key_Escape) {
        key = 0;
        sIDZelimo = 0;
        SetModalResult(*this, mrCancel);
    }
}
