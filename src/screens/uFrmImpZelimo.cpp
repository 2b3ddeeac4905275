/*
 * Lists one day's zelimos in a grid and hands the picked one's id back through sIDZelimo. Showing
 * the form runs Localizar for the date in EdtData, which starts at DataAtual, and the Localizar
 * button runs it again after the date is changed. CdsNFCe is the cursor they share: Localizar
 * refills it, the grid's selection moves it and Selecionar reads the id from it. A double-click or
 * Enter on the grid accepts the row; Esc sets the id to 0 and cancels.
 */
#include "uFrmImpZelimo.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "EventGuard.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The zelimos of one day that can still be reprinted or recovered: not cancelled, never sent as an
// electronic invoice nor registered on a fiscal printer; newest number first.
const char *const kConsulta[] = {
    "select p.id, p.zelimo_num, p.data_zelimo, p.data_entrega, p.idcliente, p.cliente, p.valor_total",
    "from zelimo p",
    "where cast(p.data_zelimo as date) = :pData",
    "and coalesce(p.cancelado, 'N') <> 'S'",
    "and (p.chave_nfe is null or p.chave_nfe = '')",
    "and (p.coo is null or p.coo <= 0)",
    "and p.nfe_tipoemiss is null",
    "and (p.status_nfe is null or p.status_nfe = '')",
    "order by p.zelimo_num desc",
};

// Field name and heading of each grid column; the names have to match the columns selected in
// kConsulta.
const QVector<TDBGridColumn> kColunas = {
    {QStringLiteral("ID"), QStringLiteral("ID")},
    {QStringLiteral("ZELIMO_NUM"), QStringLiteral("Número")},
    {QStringLiteral("DATA_ZELIMO"), QStringLiteral("Data")},
    {QStringLiteral("DATA_ENTREGA"), QStringLiteral("Entrega")},
    {QStringLiteral("IDCLIENTE"), QStringLiteral("Cód. Cliente")},
    {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
    {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total")},
};

} // namespace

TFrmImpZelimo::TFrmImpZelimo(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Lista de zelimos"));

    QryNFCe = new TSQLQuery(this);
    QryNFCe->SQLConnection = gConexaoPrincipal;
    for (const char *linha : kConsulta)
        QryNFCe->SQL().Add(QLatin1String(linha));
    // QryNFCe runs the SQL, DspNFCe serves its rows and CdsNFCe holds them for the grid, so the
    // grid never works on the query directly.
    DspNFCe = new TDataSetProvider(this);
    DspNFCe->DataSet = QryNFCe;
    CdsNFCe = new TClientDataSet(this);
    CdsNFCe->SetName(QStringLiteral("CdsNFCe"));
    CdsNFCe->Provider = DspNFCe;

    EdtData = new QDateEdit(this);
    EdtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EdtData->setCalendarPopup(true);
    EdtData->setDate(DateTimeToQDate(DataAtual()));
    BtnLocalizar = new QPushButton(QStringLiteral("Localizar"), this);
    // In a QDialog an auto-default button can be pressed by Enter, which here is kept for choosing
    // a row.
    BtnLocalizar->setAutoDefault(false);
    GrdZelimos = new QTableView(this);
    GrdZelimos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdZelimos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdZelimos->setSelectionMode(QAbstractItemView::SingleSelection);
    FModelo = new TDBGridModel(CdsNFCe, this);
    FModelo->SetColumns(kColunas);
    GrdZelimos->setModel(FModelo);

    auto *layTopo = new QHBoxLayout;
    layTopo->addWidget(new QLabel(QStringLiteral("Data do movimento"), this));
    layTopo->addWidget(EdtData);
    layTopo->addWidget(BtnLocalizar);
    layTopo->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(layTopo);
    layout->addWidget(GrdZelimos, 1);
    resize(700, 420);

    GuardedConnect(BtnLocalizar, &QPushButton::clicked, this, [this] { Localizar(); });
    GuardedConnect(GrdZelimos, &QTableView::doubleClicked, this,
                   [this](const QModelIndex &) { Selecionar(); });
    // setModel gives the view a new selection model, so this connection has to come after it.
    GuardedConnect(GrdZelimos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex &atual, const QModelIndex &) {
                       // Grid rows count from 0 and RecNo from 1, so row 4 is record 5. An invalid
                       // index, sent when no row is current, and a row past the loaded records
                       // leave the cursor alone.
                       if (atual.isValid() && CdsNFCe->Active() && atual.row() < CdsNFCe->RecordCount())
                           CdsNFCe->SetRecNo(atual.row() + 1);
                   });
}

TFrmImpZelimo::~TFrmImpZelimo() = default;

void TFrmImpZelimo::Localizar() {
    CdsNFCe->Close();
    // FetchParams brings pData over from the query, so it comes before ParamByName, and the date
    // has to be set before Open runs the select.
    CdsNFCe->FetchParams();
    CdsNFCe->ParamByName(QStringLiteral("pData"))->SetAsDate(QDateToDateTime(EdtData->date()));
    CdsNFCe->Open();
    // The fields are looked up once the dataset is open. In this mask mm is the month, unlike the
    // picker's Qt mask, where the month is MM and mm would be minutes.
    for (const char *campo : {"DATA_ZELIMO", "DATA_ENTREGA"})
        CdsNFCe->FieldByName(QLatin1String(campo))->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // Without the data module, its PAFECF or a mask, the total keeps its default format.
    if (DmVarnel && DmVarnel->PAFECF && !DmVarnel->PAFECF->gMascaraDec.isEmpty())
        CdsNFCe->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetDisplayFormat(DmVarnel->PAFECF->gMascaraDec);
    // Making row 0 current also takes the dataset to its first record, through the
    // currentRowChanged handler.
    if (FModelo->rowCount() > 0) GrdZelimos->setCurrentIndex(FModelo->index(0, 0));
    GrdZelimos->setFocus();
}

void TFrmImpZelimo::Selecionar() {
    if (!CdsNFCe->Active() || CdsNFCe->IsEmpty()) return;
    const QModelIndex atual = GrdZelimos->currentIndex();
    // The id is read from the dataset and not from the grid, so the cursor is first brought to the
    // highlighted row.
    if (atual.isValid() && atual.row() < CdsNFCe->RecordCount()) CdsNFCe->SetRecNo(atual.row() + 1);
    sIDZelimo = CdsNFCe->FieldByName(QStringLiteral("ID"))->AsInteger();
    SetModalResult(*this, mrOk);
}

void TFrmImpZelimo::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    Guard([this] { Localizar(); });
}

// Enter accepts only while the grid has the focus; elsewhere, as in the date field, it is cleared
// without choosing anything.
void TFrmImpZelimo::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == GrdZelimos) Selecionar();
        key = 0;
        break;
    case Qt::Key_Escape:
        // A caller that reads the id after Esc finds 0, the value for no choice.
        sIDZelimo = 0;
        SetModalResult(*this, mrCancel);
        key = 0;
        break;
    default:
        break;
    }
}
