/*
 * Lists cash sessions in one grid and shows their figures in four more, each grid reading its own
 * query through a model. The base class builds the grids and buttons, and its show event calls the
 * derived FormShow, which sets the selection fields and opens the session list through AbreCaixas.
 * The current row of that list is the shared state: CaixaSelecionado turns it into a session id,
 * and a row change reruns the summary. The three lower lists follow the selected session on one
 * screen and the searched period on the other. The preview is built from the same queries the
 * grids show.
 */
#include "uFrmMovimentoCaixa.h"

#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Relatorio.h"
#include "SqlExpr.h"
#include "uControlesTela.h"
#include "uLibrary.h"
#include "uRelatoriosCaixa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Adding the grid to the box's layout makes the box its parent, so the grid is then shown, moved
// and deleted with the box.
QGroupBox *Grupo(const QString &titulo, QTableView *grade, QWidget *pai) {
    auto *g = new QGroupBox(titulo, pai);
    (new QVBoxLayout(g))->addWidget(grade);
    return g;
}

// Thousands are grouped and two decimals are kept, so 1234.5 shows its cents as 50 and zero still
// shows a full amount.
const QString kFormatoValor = QStringLiteral("###,##0.00");

} // namespace

// ---- The shared screen ------------------------------------------------------------------------------------

TFrmMovimentoCaixaBase::TFrmMovimentoCaixaBase(QWidget *parent)
    : TFrmPadrao(parent), qryCaixas(std::make_unique<TSQLQuery>()), qryResumo(std::make_unique<TSQLQuery>()),
      qryCartoes(std::make_unique<TSQLQuery>()), qryClientes(std::make_unique<TSQLQuery>()),
      qrySangrias(std::make_unique<TSQLQuery>()) {
    GrdCaixas = GradeSelecao(QStringLiteral("GrdCaixas"), this);
    GrdResumo = GradeSelecao(QStringLiteral("GrdResumo"), this);
    GrdCartoes = GradeSelecao(QStringLiteral("GrdCartoes"), this);
    GrdClientes = GradeSelecao(QStringLiteral("GrdClientes"), this);
    GrdSangrias = GradeSelecao(QStringLiteral("GrdSangrias"), this);
    // Each pair is the field name in the query's result followed by the column heading. A field
    // renamed in the SQL must be renamed here too.
    Grade(GrdCaixas, qryCaixas.get(),
          {{QStringLiteral("ID"), QStringLiteral("Seq.")},
           {QStringLiteral("DT_ABERTURA"), QStringLiteral("Abertura")},
           {QStringLiteral("HR_FECHAMENTO"), QStringLiteral("Fechamento")},
           {QStringLiteral("NOME"), QStringLiteral("Operador")},
           {QStringLiteral("FECHADO"), QStringLiteral("Fechado")}});
    Grade(GrdResumo, qryResumo.get(),
          {{QStringLiteral("VALOR_CREDITO"), QStringLiteral("Crédito")},
           {QStringLiteral("VALOR_DEBITO"), QStringLiteral("Débito")},
           {QStringLiteral("VALOR_DINHEIRO"), QStringLiteral("Dinheiro")},
           {QStringLiteral("VALOR_PICPAY"), QStringLiteral("PicPay")},
           {QStringLiteral("VALOR_TICKET"), QStringLiteral("Ticket")},
           {QStringLiteral("VALOR_OUTROS"), QStringLiteral("Outros")},
           {QStringLiteral("SERVICOS"), QStringLiteral("Serviços")},
           {QStringLiteral("ENTRADA"), QStringLiteral("Entradas")},
           {QStringLiteral("RETIRADA"), QStringLiteral("Retiradas")},
           {QStringLiteral("TOTAL_VENDA"), QStringLiteral("Total")}});
    Grade(GrdCartoes, qryCartoes.get(),
          {{QStringLiteral("TIPO_TEF"), QStringLiteral("Cartão")},
           {QStringLiteral("NSU_DOC"), QStringLiteral("NSU")},
           {QStringLiteral("VALOR"), QStringLiteral("Valor")}});
    Grade(GrdClientes, qryClientes.get(),
          {{QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
           {QStringLiteral("VALOR"), QStringLiteral("Valor")}});
    Grade(GrdSangrias, qrySangrias.get(),
          {{QStringLiteral("MOTIVO_SANGRIA"), QStringLiteral("Motivo")},
           {QStringLiteral("VALOR"), QStringLiteral("Valor")}});

    LblDica = new QLabel(
        QStringLiteral("Selecione um item da lista para depois confirmar e visualizar o relatório."), this);
    BtnVisualizar = BotaoTela(QStringLiteral("BtnVisualizar"), QStringLiteral("Visualizar"), this);
    BtnSair = BotaoTela(QStringLiteral("BtnSair"), QStringLiteral("Sair"), this);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(LblDica, 1);
    botoes->addWidget(BtnVisualizar);
    botoes->addWidget(BtnSair);
    auto *listas = new QHBoxLayout;
    listas->addWidget(Grupo(QStringLiteral("Vendas com cartão"), GrdCartoes, this));
    listas->addWidget(Grupo(QStringLiteral("Clientes"), GrdClientes, this));
    listas->addWidget(Grupo(QStringLiteral("Sangrias"), GrdSangrias, this));
    // This row is still empty: the derived constructors, which run after this one, put their own
    // fields in it. It joins the layout first, so those fields stand above the session list.
    FCampos = new QHBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(FCampos);
    layout->addWidget(Grupo(QStringLiteral("Lista de Caixas Movimentados"), GrdCaixas, this), 2);
    layout->addWidget(Grupo(QStringLiteral("Valores Processados"), GrdResumo, this), 1);
    layout->addLayout(listas, 2);
    layout->addLayout(botoes);
    resize(900, 640);

    // This must come after the Grade calls, because setModel gives the view a new selection model
    // and a connection to an earlier one would miss the row changes. CaixaMudou is virtual, so a
    // derived screen can widen the reaction.
    GuardedConnect(GrdCaixas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex &, const QModelIndex &) { CaixaMudou(); });
    GuardedConnect(BtnVisualizar, &QPushButton::clicked, this, [this] { BtnVisualizarClick(); });
    GuardedConnect(BtnSair, &QPushButton::clicked, this, [this] { SetModalResult(*this, mrCancel); });
}

TFrmMovimentoCaixaBase::~TFrmMovimentoCaixaBase() = default;

// The model is owned by the screen and keeps reading the given query, so reopening that query with
// other SQL needs no new model or columns.
TDBGridModel *TFrmMovimentoCaixaBase::Grade(QTableView *grade, TSQLQuery *qry,
                                            QVector<TDBGridColumn> colunas) {
    auto *modelo = new TDBGridModel(qry, this);
    modelo->SetColumns(std::move(colunas));
    grade->setModel(modelo);
    return modelo;
}

TSQLConnection &TFrmMovimentoCaixaBase::ConexaoTill() const {
    return ConexaoRelatorio(Conexao);
}

// FormShow is pure virtual here and cannot be called from the base constructor; by the first show
// the derived screen is complete. It runs again on each later show by the program, which reloads
// the data, but not when the window system merely restores the window.
void TFrmMovimentoCaixaBase::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

// The order matters: the query is closed before its connection and text change, and the callback
// binds values after SetText, when the parameters of the new SQL exist, and before Open needs
// them.
void TFrmMovimentoCaixaBase::AbreCaixas(const QString &sql,
                                        const std::function<void(TSQLQuery &)> &parametros) {
    qryCaixas->Close();
    qryCaixas->SQLConnection = &ConexaoTill();
    qryCaixas->SQL().SetText(sql);
    if (parametros) parametros(*qryCaixas);
    qryCaixas->Open();
    // Making the first row current raises currentRowChanged, which reaches CaixaMudou. An empty
    // list has no row to move to, so CaixaMudou is called directly and the summary is rerun for
    // session 0 instead of keeping the figures of the former list.
    if (qryCaixas->RecordCount() > 0)
        GrdCaixas->setCurrentIndex(GrdCaixas->model()->index(0, 0));
    else
        CaixaMudou();
}

// Grid rows count from 0 and records from 1, so row 2 reads record 3. Although const, the method
// moves the record position of qryCaixas. The bound on the row covers a current index left over
// from a longer list.
int TFrmMovimentoCaixaBase::CaixaSelecionado() const {
    const QModelIndex atual = GrdCaixas->currentIndex();
    if (!qryCaixas->Active() || !atual.isValid() || atual.row() >= qryCaixas->RecordCount()) return 0;
    qryCaixas->SetRecNo(atual.row() + 1);
    return qryCaixas->FieldByName(QStringLiteral("ID"))->AsInteger();
}

// The display format is set after each opening, on the fields of the new result. The type test
// leaves text, whole numbers and dates in their own format.
void TFrmMovimentoCaixaBase::AtualizaResumo() {
    AbreResumoCaixa(*qryResumo, ConexaoTill(), CaixaSelecionado());
    for (int i = 0; i < qryResumo->FieldCount(); ++i)
        if (IsFloatType(qryResumo->Fields(i)->DataType()))
            qryResumo->Fields(i)->SetDisplayFormat(kFormatoValor);
}

// Just the summary belongs here, because the lower lists have a different scope on each screen:
// one session on the first, the whole period on the second.
void TFrmMovimentoCaixaBase::CaixaMudou() {
    AtualizaResumo();
}

// The summary is rerun first, so the page is built from current figures; the other three queries
// are used as they were last opened.
void TFrmMovimentoCaixaBase::BtnVisualizarClick() {
    const bool selecionado = CaixaSelecionado() > 0;
    if (selecionado) AtualizaResumo();
    // Without a session the document stays default-built and has no pages, so the single test
    // below covers both that case and a report that came out empty.
    const TDocumentoRenderizado documento =
        selecionado ? RelatorioMovimentoCaixa(*qryResumo, *qryCartoes, *qryClientes, *qrySangrias)
                    : TDocumentoRenderizado{};
    if (documento.Paginas.isEmpty()) {
        MessageDlg(QString::fromUtf8(cSemMovimento), mtInformation, mbOK);
        return;
    }
    VisualizaDocumento(documento, this);
}

// ---- "Movimento de caixa" ---------------------------------------------------------------------------------

TFrmMovimentoCaixa::TFrmMovimentoCaixa(QWidget *parent) : TFrmMovimentoCaixaBase(parent) {
    setObjectName(QStringLiteral("FrmMovimentoCaixa"));
    setWindowTitle(QStringLiteral("Relatório Fechamento de Caixa Diário (Movimento)"));
    EdtData = CampoData(QStringLiteral("EdtData"), this);
    CbxOperador = new QComboBox(this);
    CbxOperador->setObjectName(QStringLiteral("CbxOperador"));
    FCampos->addWidget(new QLabel(QStringLiteral("Data:"), this));
    FCampos->addWidget(EdtData);
    FCampos->addWidget(new QLabel(QStringLiteral("Operador:"), this));
    FCampos->addWidget(CbxOperador, 1);
    // Neither value is passed on: the lambdas drop their arguments and the summary still depends
    // on the selected session alone.
    GuardedConnect(EdtData, &QDateEdit::dateChanged, this, [this](const QDate &) { AtualizaResumo(); });
    GuardedConnect(CbxOperador, &QComboBox::currentIndexChanged, this, [this](int) { AtualizaResumo(); });
    // A click on a cell of the list also reloads the lists below.
    GuardedConnect(GrdCaixas, &QTableView::clicked, this, [this](const QModelIndex &) { AtualizaListas(); });
}

TFrmMovimentoCaixa::~TFrmMovimentoCaixa() = default;

// The fields are filled before the session list opens. AbreCaixas then selects a row and refreshes
// the summary, and the lists need their own call because a row change does not reload them.
void TFrmMovimentoCaixa::FormShow() {
    TSQLQuery funcionarios;
    funcionarios.SQLConnection = &ConexaoTill();
    funcionarios.SQL().SetText(QStringLiteral("select ID, NOME from FUNCIONARIO order by NOME"));
    funcionarios.Open();
    {
        // Clearing a filled box and adding the first name both change the current index.
        // Unblocked, those changes would run AtualizaResumo before the session list has been
        // reloaded.
        const QSignalBlocker bloqueio(CbxOperador);
        CbxOperador->clear();
        // The name is the visible text and the ID goes along as the item's data, so two employees
        // with the same name remain separate entries.
        for (funcionarios.First(); !funcionarios.Eof(); funcionarios.Next())
            CbxOperador->addItem(funcionarios.FieldByName(QStringLiteral("NOME"))->AsString(),
                                 funcionarios.FieldByName(QStringLiteral("ID"))->AsInteger());
    }
    {
        // The blocker ends with this inner block, so later changes of the date by the user raise
        // the signal again.
        const QSignalBlocker bloqueio(EdtData);
        EdtData->setDate(DateTimeToQDateTime(Now()).date());
    }
    AbreCaixas(SQLListaCaixasMovimento(false));
    AtualizaListas();
}

// The id is read once, so the three lists belong to the same session. With nothing selected it is
// 0, and the lists are still reopened with that id.
void TFrmMovimentoCaixa::AtualizaListas() {
    const int idCaixa = CaixaSelecionado();
    AbreMovimentoCaixa(*qryCartoes, SQLMovimentoCartoes(false), ConexaoTill(), idCaixa);
    AbreMovimentoCaixa(*qryClientes, SQLMovimentoClientes(false), ConexaoTill(), idCaixa);
    AbreMovimentoCaixa(*qrySangrias, SQLMovimentoSangrias(false), ConexaoTill(), idCaixa);
}

// ---- "Movto Caixa Periodo" --------------------------------------------------------------------------------

TFrmMovimentoCxData::TFrmMovimentoCxData(QWidget *parent) : TFrmMovimentoCaixaBase(parent) {
    setObjectName(QStringLiteral("FrmMovimentoCxData"));
    setWindowTitle(QStringLiteral("Relatório Fechamento de Caixa por periodo"));
    EdtDataIni = CampoData(QStringLiteral("EdtDataIni"), this);
    EdtDataFim = CampoData(QStringLiteral("EdtDataFim"), this);
    BtnLocalizar = BotaoTela(QStringLiteral("BtnLocalizar"), QStringLiteral("Localizar"), this);
    FCampos->addWidget(new QLabel(QStringLiteral("Periodo de"), this));
    FCampos->addWidget(EdtDataIni);
    FCampos->addWidget(new QLabel(QStringLiteral("à"), this));
    FCampos->addWidget(EdtDataFim);
    FCampos->addWidget(BtnLocalizar);
    FCampos->addStretch();
    // The dates themselves are not connected to anything: editing them leaves the grids as they
    // are until this button is pressed.
    GuardedConnect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
}

TFrmMovimentoCxData::~TFrmMovimentoCxData() = default;

// Both ends start on the same day, read once so that they cannot differ around midnight, and the
// first search covers today alone.
void TFrmMovimentoCxData::FormShow() {
    const QDate hoje = DateTimeToQDateTime(Now()).date();
    EdtDataIni->setDate(hoje);
    EdtDataFim->setDate(hoje);
    BtnLocalizarClick();
}

// The two dates are read once and serve all four queries, so the sessions and the lists cover the
// same period. The lists do not depend on the selected row, which is why moving through the
// sessions changes just the summary.
void TFrmMovimentoCxData::BtnLocalizarClick() {
    const TDateTime ini = QDateToDateTime(EdtDataIni->date());
    const TDateTime fim = QDateToDateTime(EdtDataFim->date());
    // The callback runs inside AbreCaixas, between setting the SQL and opening it. The names must
    // match the parameters in the text that SQLListaCaixasMovimento(true) returns.
    AbreCaixas(SQLListaCaixasMovimento(true), [ini, fim](TSQLQuery &q) {
        q.ParamByName(QStringLiteral("pdatai"))->SetAsDate(ini);
        q.ParamByName(QStringLiteral("pdataf"))->SetAsDate(fim);
    });
    AbreMovimentoPeriodo(*qryCartoes, SQLMovimentoCartoes(true), ConexaoTill(), ini, fim);
    AbreMovimentoPeriodo(*qryClientes, SQLMovimentoClientes(true), ConexaoTill(), ini, fim);
    AbreMovimentoPeriodo(*qrySangrias, SQLMovimentoSangrias(true), ConexaoTill(), ini, fim);
}
