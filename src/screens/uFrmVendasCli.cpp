/*
 * Loads the sales of a period into two datasets, the customers with their totals and the items of
 * all of them, and shows them as master and detail. "Localizar" opens both; after that, moving
 * through the customer grid only changes the filter on qryItens and runs no new query. FiltraItens
 * builds that filter from the grid's current row, so it has to run after a search, a change of row
 * and a print. Printing lifts the filter, because the report covers the items of every customer.
 */
#include "uFrmVendasCli.h"

#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Relatorio.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uLibrary.h"
#include "uRelatoriosCaixa.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QDateEdit *Data(const QString &nome, const QDate &data, QWidget *pai) {
    QDateEdit *d = CampoData(nome, pai);
    d->setDate(data);
    return d;
}

QTableView *Grade(const QString &nome, TDataSet *dataSet, QVector<TDBGridColumn> colunas, QWidget *pai) {
    QTableView *g = GradeSelecao(nome, pai);
    // Has the grid as parent and is deleted with it.
    auto *modelo = new TDBGridModel(dataSet, g);
    modelo->SetColumns(std::move(colunas));
    g->setModel(modelo);
    return g;
}

} // namespace

TFrmVendasCli::TFrmVendasCli(QWidget *parent)
    : TFrmPadrao(parent), qryClientes(std::make_unique<TSQLQuery>()),
      qryItens(std::make_unique<TSQLQuery>()) {
    setObjectName(QStringLiteral("FrmVendasCli"));
    setWindowTitle(QStringLiteral("Vendas por cliente"));
    const QDate hoje = DateTimeToQDate(Now());
    // The period first offered starts 30 days back: on 31 March it runs from 1 March to 31 March.
    EdtDataIni = Data(QStringLiteral("EdtDataIni"), hoje.addDays(-30), this);
    EdtDataFim = Data(QStringLiteral("EdtDataFim"), hoje, this);
    BtnLocalizar = new QPushButton(QStringLiteral("Localizar"), this);
    BtnLocalizar->setObjectName(QStringLiteral("BtnLocalizar"));
    BtnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    GrdClientes = Grade(QStringLiteral("GrdClientes"), qryClientes.get(),
                        {{QStringLiteral("IDCLIENTE"), QStringLiteral("Código")},
                         {QStringLiteral("CLIENTE"), QStringLiteral("Nome do cliente")},
                         {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total")}},
                        this);
    GrdItens = Grade(QStringLiteral("GrdItens"), qryItens.get(),
                     {{QStringLiteral("IDPRODUTO"), QStringLiteral("Código")},
                      {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                      {QStringLiteral("QUANTIDADE"), QStringLiteral("Quant.")},
                      {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total")}},
                     this);
    EdtValorTotal = new QLineEdit(FormatFloat(QStringLiteral("0.00"), 0), this);
    EdtValorTotal->setObjectName(QStringLiteral("EdtValorTotal"));
    EdtValorTotal->setReadOnly(true);
    EdtValorTotal->setAlignment(Qt::AlignRight);

    auto *periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período entre"), this));
    periodo->addWidget(EdtDataIni);
    periodo->addWidget(new QLabel(QStringLiteral("à"), this));
    periodo->addWidget(EdtDataFim);
    periodo->addWidget(BtnLocalizar);
    periodo->addStretch();
    periodo->addWidget(BtnImprimir);
    auto *total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Valor Total"), this));
    total->addWidget(EdtValorTotal);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(periodo);
    layout->addWidget(GrdClientes, 1);
    layout->addLayout(total);
    layout->addWidget(GrdItens, 1);
    resize(700, 520);

    GuardedConnect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
    GuardedConnect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    // The selection model exists only once the grid has its model, which Grade has set. Setting
    // another model later would replace it and lose this connection.
    GuardedConnect(GrdClientes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { FiltraItens(); });
}

TFrmVendasCli::~TFrmVendasCli() = default;

void TFrmVendasCli::BtnLocalizarClick() {
    const TDateTime ini = QDateToDateTime(EdtDataIni->date()), fim = QDateToDateTime(EdtDataFim->date());
    try {
        TSQLConnection &c = ConexaoRelatorio(Conexao);
        // The filter still holds the customer chosen in the previous search, so it is lifted
        // before the new rows are loaded.
        qryItens->SetFiltered(false);
        // Items are opened before customers: if opening the customers moves the grid's current
        // row, FiltraItens runs at once and already finds the new items.
        AbreVendasCli(*qryItens, SQLVendasCliItens(), c, ini, fim);
        AbreVendasCli(*qryClientes, SQLVendasCliClientes(), c, ini, fim);
    } catch (const Exception &e) {
        ShowMessage(QStringLiteral("Erro ao abrir dados da consulta: ") + QStringLiteral("\n") + e.Message());
        return;
    }
    double total = 0;
    // The total is added up from the customer rows, not queried: customers of 10.50 and 4.25 give
    // 14.75. An empty result gives zero.
    for (qryClientes->First(); !qryClientes->Eof(); qryClientes->Next())
        total += qryClientes->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat();
    // The loop ends past the last record; going back puts the dataset on the record of grid row 0.
    qryClientes->First();
    EdtValorTotal->setText(FormatFloat(QStringLiteral("0.00"), total));
    if (qryClientes->RecordCount() > 0) GrdClientes->selectRow(0);
    // Called directly as well, because selectRow signals nothing when row 0 was already current,
    // and with no customers no row is selected at all.
    FiltraItens();
}

void TFrmVendasCli::FiltraItens() {
    // A row change can arrive while one of the datasets is closed, when there is nothing to
    // filter.
    if (!qryClientes->Active() || !qryItens->Active()) return;
    const QModelIndex atual = GrdClientes->currentIndex();
    QString id;
    // With no current row the id stays empty, which hides every item that has a customer code.
    if (atual.isValid()) {
        // Grid rows count from 0 and records from 1, so row 0 is record 1.
        qryClientes->SetRecNo(atual.row() + 1);
        id = qryClientes->FieldByName(QStringLiteral("IDCLIENTE"))->AsString();
    }
    // The id is captured by value, since the filter goes on being called after this method has
    // returned.
    qryItens->SetOnFilterRecord(
        [id](TDataSet *ds) { return ds->FieldByName(QStringLiteral("IDCLIENTE"))->AsString() == id; });
    qryItens->SetFiltered(true);
}

void TFrmVendasCli::BtnImprimirClick() {
    // Before a successful "Localizar" there is nothing to print.
    if (!qryClientes->Active() || !qryItens->Active()) return;
    // Every item for the report; the item grid follows its customer again afterwards.
    qryItens->SetFiltered(false);
    // Both grids stop painting while the report works on the datasets they show, so the unfiltered
    // items do not flash up.
    GrdClientes->setUpdatesEnabled(false);
    GrdItens->setUpdatesEnabled(false);
    const TDocumentoRenderizado documento =
        RelatorioVendasCli(*qryClientes, *qryItens, QDateToDateTime(EdtDataIni->date()),
                           QDateToDateTime(EdtDataFim->date()), EdtValorTotal->text());
    GrdClientes->setUpdatesEnabled(true);
    GrdItens->setUpdatesEnabled(true);
    // Printing ends on the first customer, whichever one was chosen before.
    if (qryClientes->RecordCount() > 0) GrdClientes->selectRow(0);
    FiltraItens();
    // The preview comes last, when the grids paint again and the item filter is back in place.
    if (!documento.Paginas.isEmpty()) VisualizaDocumento(documento, this);
}
