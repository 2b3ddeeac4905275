/*
 * Lists the items of the zelimo in sIDZelimo and returns the number of the chosen one in sNumIem.
 * The caller sets sIDZelimo before showing the form, since showEvent loads the items from it. The
 * grid's selection moves CdsItens, and Enter reads NUM_ITEM from the record it stands on; Esc
 * gives 0.
 */
#include "uFrmListaItensNFCe.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "EventGuard.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uLibrary.h"

#include <QTableView>
#include <QVBoxLayout>

namespace {

// Ordered by item number, so the rows follow the numbering that is returned to the caller.
const char *const kConsulta[] = {
    "select i.num_item,i.ean13,i.descricao,i.quantidade",
    "from zelimo_itens i",
    "where i.idzelimo = :pIDZelimo",
    "order by i.num_item",
};

// These names have to match the columns selected in kConsulta.
const QVector<TDBGridColumn> kColunas = {
    {QStringLiteral("NUM_ITEM"), QStringLiteral("Item")},
    {QStringLiteral("EAN13"), QStringLiteral("EAN13")},
    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
    {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade")},
};

} // namespace

TFrmListaItensNFCe::TFrmListaItensNFCe(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Lista de Itens da NFCe"));

    QryItens = new TSQLQuery(this);
    QryItens->SQLConnection = gConexaoPrincipal;
    for (const char *linha : kConsulta)
        QryItens->SQL().Add(QLatin1String(linha));
    DspItens = new TDataSetProvider(this);
    DspItens->DataSet = QryItens;
    CdsItens = new TClientDataSet(this);
    CdsItens->SetName(QStringLiteral("CdsItens"));
    CdsItens->Provider = DspItens;

    GrdItens = new QTableView(this);
    GrdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    FModelo = new TDBGridModel(CdsItens, this);
    FModelo->SetColumns(kColunas);
    GrdItens->setModel(FModelo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrdItens);
    resize(560, 360);

    // Connected after setModel, which replaces the view's selection model.
    GuardedConnect(GrdItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex &atual, const QModelIndex &) {
                       // Grid rows count from 0 and records from 1: row 2 moves the dataset to
                       // record 3. Without this step Enter would return the number of a different
                       // item from the one highlighted.
                       if (atual.isValid() && CdsItens->Active() && atual.row() < CdsItens->RecordCount())
                           CdsItens->SetRecNo(atual.row() + 1);
                   });
}

TFrmListaItensNFCe::~TFrmListaItensNFCe() = default;

void TFrmListaItensNFCe::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    Guard([this] {
        CdsItens->Close();
        // The parameter has to be fetched before it is filled, and filled before Open runs the
        // query.
        CdsItens->FetchParams();
        CdsItens->ParamByName(QStringLiteral("pIDZelimo"))->SetAsInteger(sIDZelimo);
        CdsItens->Open();
        // Starts on the first item, so Enter pressed at once returns that one.
        if (FModelo->rowCount() > 0) GrdItens->setCurrentIndex(FModelo->index(0, 0));
        GrdItens->setFocus();
    });
}

void TFrmListaItensNFCe::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A closed or empty list gives 0, and the line below turns 0 into mrCancel; item 3 gives 3
        // and mrOk. The caller therefore gets mrOk only with a number above 0.
        sNumIem = CdsItens->Active() && !CdsItens->IsEmpty()
                      ? CdsItens->FieldByName(QStringLiteral("NUM_ITEM"))->AsInteger()
                      : 0;
        SetModalResult(*this, sNumIem > 0 ? mrOk : mrCancel);
        key = 0;
        break;
    case Qt::Key_Escape:
        sNumIem = 0;
        SetModalResult(*this, mrCancel);
        key = 0;
        break;
    default:
        break;
    }
}
