/*
 * Builds a modal-style product search: the user picks a search type, a product type and two
 * filters, and the matching products appear in a grid. Localizar gathers the screen state through
 * FiltroTela, and MontaConsulta turns it into SQL, binds the parameters and opens the CdsConsulta
 * dataset that the grid shows. That dataset belongs to DmVarnel, so its contents and current
 * record are shared with whatever else uses it. Selecionar leaves the chosen product's id in
 * sIDProd and closes the window. Each showing reloads the groups and closes the previous result,
 * so a search has to run before anything can be selected.
 */
#include "uFrmProdutos.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "EventGuard.h"
#include "Forms.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The position of each text becomes its radio button id, so the order must stay in step with the
// cConsulta values below.
const char *const kTiposConsulta[] = {"0 - Código", "1 - Descrição", "2 - Referência", "3 - Grupo"};
// Positions 0 and 1 are bound as they are to produtos.tipoprod, so reordering these texts changes
// what the query finds. Position 2 adds no condition.
const char *const kTiposProduto[] = {"0 - Normal", "1 - Composto", "2 - Ambos"};

enum { cConsultaCodigo = 0, cConsultaDescricao = 1, cConsultaReferencia = 2, cConsultaGrupo = 3 };
enum { cProdutoAmbos = 2 };

// Stock and price of the result grid.
const char *const kMascaraGrade = "###,###,###0.000";

// Every field named here must be in the select list of MontaConsulta. The product id is selected
// there too but has no column, since only Selecionar reads it.
const QVector<TDBGridColumn> kColunas = {
    {QStringLiteral("EAN13"), QStringLiteral("EAN13")},
    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
    {QStringLiteral("REFERENCIA"), QStringLiteral("Referência")},
    {QStringLiteral("UNIDADE"), QStringLiteral("Unid.")},
    {QStringLiteral("QUANTIDADE"), QStringLiteral("Estoque")},
    {QStringLiteral("PRECO_VENDA"), QStringLiteral("Preço Venda")},
};

QGroupBox *GrupoRadios(const QString &titulo, const char *const *itens, int quantos, QButtonGroup *grupo,
                       QWidget *pai) {
    auto *caixa = new QGroupBox(titulo, pai);
    auto *layout = new QVBoxLayout(caixa);
    for (int i = 0; i < quantos; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(itens[i]), caixa);
        // The loop index is the id that checkedId returns later, which is how a choice reaches the
        // filter without a lookup.
        grupo->addButton(radio, i);
        layout->addWidget(radio);
    }
    return caixa;
}

QPushButton *Botao(const QString &texto, QWidget *pai) {
    auto *botao = new QPushButton(texto, pai);
    botao->setAutoDefault(false); // Enter belongs to the edit and the grid, not to a default button
    return botao;
}

} // namespace

TFrmProdutos::TFrmProdutos(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Consultar Produtos"));

    RgTipoConsulta = new QButtonGroup(this);
    RgTipoProduto = new QButtonGroup(this);
    auto *gbConsulta =
        GrupoRadios(QStringLiteral(" Tipo de Consulta "), kTiposConsulta, 4, RgTipoConsulta, this);
    auto *gbProduto = GrupoRadios(QStringLiteral(" Tipo de Produto "), kTiposProduto, 3, RgTipoProduto, this);
    // Ticking a button from code does not emit idClicked, so these defaults do not run
    // AplicaTipoConsulta; the constructor calls it at its end.
    RgTipoConsulta->button(cConsultaDescricao)->setChecked(true);
    RgTipoProduto->button(cProdutoAmbos)->setChecked(true);

    ChkAtivos = new QCheckBox(QStringLiteral("Apenas Ativos"), this);
    ChkAtivos->setChecked(true);
    ChkAtivosVenda = new QCheckBox(QStringLiteral("Apenas Ativos para venda"), this);

    GbLocalizar = new QGroupBox(QStringLiteral(" Localizar "), this);
    EdtLocalizar = new QLineEdit(GbLocalizar);
    BtnTeclado = new QToolButton(GbLocalizar);
    BtnTeclado->setText(QStringLiteral("Teclado"));
    BtnTeclado->setCheckable(true);
    auto *layLocalizar = new QHBoxLayout(GbLocalizar);
    layLocalizar->addWidget(EdtLocalizar);
    layLocalizar->addWidget(BtnTeclado);

    GbGrupo = new QGroupBox(QStringLiteral(" Grupo "), this);
    CbxGrupo = new QComboBox(GbGrupo);
    (new QHBoxLayout(GbGrupo))->addWidget(CbxGrupo);

    BtnLocalizar = Botao(QStringLiteral("F2 - Localizar"), this);
    BtnSelecionar = Botao(QStringLiteral("Selecionar"), this);
    BtnEncerrar = Botao(QStringLiteral("F10 - Encerrar"), this);

    GrdProdutos = new QTableView(this);
    GrdProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
    if (DmVarnel) {
        FModelo = new TDBGridModel(DmVarnel->CdsConsulta, this);
        FModelo->SetColumns(kColunas);
        GrdProdutos->setModel(FModelo);
        // The view gets its selection model from setModel, so this connection must come after it.
        // Setting another model later would replace the selection model and lose the connection.
        GuardedConnect(GrdProdutos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                       [](const QModelIndex &atual, const QModelIndex &) {
                           TClientDataSet *cds = DmVarnel->CdsConsulta;
                           // Grid rows count from 0 and dataset records from 1: row 4 is record 5.
                           // The checks skip a cleared selection and rows left from a result that
                           // has since closed or shrunk.
                           if (atual.isValid() && cds->Active() && atual.row() < cds->RecordCount())
                               cds->SetRecNo(atual.row() + 1);
                       });
    }

    auto *layFiltros = new QVBoxLayout;
    layFiltros->addWidget(ChkAtivos);
    layFiltros->addWidget(ChkAtivosVenda);
    layFiltros->addStretch();
    auto *layTopo = new QHBoxLayout;
    layTopo->addWidget(gbConsulta);
    layTopo->addWidget(gbProduto);
    layTopo->addLayout(layFiltros);
    auto *layBusca = new QHBoxLayout;
    layBusca->addWidget(GbLocalizar, 1);
    layBusca->addWidget(GbGrupo, 1);
    layBusca->addWidget(BtnLocalizar);
    auto *layBotoes = new QHBoxLayout;
    layBotoes->addStretch();
    layBotoes->addWidget(BtnSelecionar);
    layBotoes->addWidget(BtnEncerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(layTopo);
    layout->addLayout(layBusca);
    layout->addWidget(GrdProdutos, 1);
    layout->addLayout(layBotoes);
    resize(760, 480);

    GuardedConnect(RgTipoConsulta, &QButtonGroup::idClicked, this, [this](int) { AplicaTipoConsulta(); });
    GuardedConnect(BtnLocalizar, &QPushButton::clicked, this, [this] { Localizar(); });
    GuardedConnect(BtnSelecionar, &QPushButton::clicked, this, [this] { Selecionar(); });
    GuardedConnect(BtnEncerrar, &QPushButton::clicked, this, [this] { close(); });
    GuardedConnect(GrdProdutos, &QTableView::doubleClicked, this,
                   [this](const QModelIndex &) { Selecionar(); });
    GuardedConnect(GrdProdutos->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int coluna) { OrdenaGridColuna(DmVarnel->CdsConsulta, GrdProdutos, coluna); });
    GuardedConnect(BtnTeclado, &QToolButton::clicked, this, [this] { EdtLocalizar->setFocus(); });
    // Shows the right search panel for the default type, once all the widgets it touches exist.
    AplicaTipoConsulta();
}

TFrmProdutos::~TFrmProdutos() = default;

// Rebuilds the whole statement for one filter and opens it. Values travel as parameters, and the
// two switches on TipoConsulta must agree: a condition added in the first needs its parameter
// bound in the second.
void TFrmProdutos::MontaConsulta(const TFiltroConsulta &filtro) {
    // The code is read before the statement changes, so a code that is not a number leaves the last
    // result as it was.
    const int codigo = filtro.TipoConsulta == cConsultaCodigo ? StrToInt(filtro.Texto.trimmed()) : 0;

    TSQLQuery *qry = DmVarnel->QryConsulta;
    TClientDataSet *cds = DmVarnel->CdsConsulta;
    // Both datasets are closed before the text changes, because the open result belongs to the old
    // statement.
    cds->Close();
    qry->Close();
    TStrings &sql = qry->SQL();
    sql.Clear();
    sql.Add(QStringLiteral("select produtos.id, produtos.ean13, produtos.descricao, produtos.referencia,"));
    sql.Add(QStringLiteral("produtos.unidade, estoque.quantidade, produtos.preco_venda, produtos.ippt,"));
    sql.Add(QStringLiteral("produtos.iat, produtos.aliquota_icms, produtos_classificacao.cst_interno,"));
    sql.Add(
        QStringLiteral("produtos_classificacao.cfop_interno, produtos.preco_atacado, produtos.quant_caixa"));
    sql.Add(QStringLiteral("from produtos"));
    // The company condition sits in the join and not in the where clause, so a product with no
    // stock row for this company is still listed, with an empty quantity.
    sql.Add(QStringLiteral("left join estoque on (estoque.idproduto = produtos.id"));
    sql.Add(QStringLiteral("and estoque.idempresa = :pIDEmpresa)"));
    sql.Add(QStringLiteral("left join grupo on (grupo.id = produtos.grupo)"));
    sql.Add(QStringLiteral("left join produtos_classificacao on"));
    sql.Add(QStringLiteral("(produtos_classificacao.id = produtos.clasificacao_fiscal)"));
    sql.Add(QStringLiteral("where produtos.ativo = :pAtivo"));
    // This condition also drops products without a group: the left join gives them a null
    // ativo_venda, which never equals 'T'.
    if (filtro.ApenasAtivosVenda) sql.Add(QStringLiteral("and grupo.ativo_venda = 'T'"));
    switch (filtro.TipoConsulta) {
    case cConsultaCodigo:
        sql.Add(QStringLiteral("and produtos.id = :pID"));
        break;
    case cConsultaDescricao:
        sql.Add(QStringLiteral("and produtos.descricao like :pTexto"));
        break;
    case cConsultaReferencia:
        sql.Add(QStringLiteral("and produtos.referencia like :pTexto"));
        break;
    default:
        sql.Add(QStringLiteral("and produtos.grupo = :pGrupo"));
        break;
    }
    if (filtro.TipoProduto != cProdutoAmbos) sql.Add(QStringLiteral("and produtos.tipoprod = :pTipoProd"));

    // Reads the parameter list from the finished statement, so it must come after the last sql.Add
    // and before the first ParamByName.
    cds->FetchParams();
    cds->ParamByName(QStringLiteral("pIDEmpresa"))->SetAsInteger(gIDEmpresa);
    // The condition on ativo is always present, so clearing the box selects the products marked
    // 'F' instead of listing both kinds.
    cds->ParamByName(QStringLiteral("pAtivo"))
        ->SetAsString(filtro.ApenasAtivos ? QStringLiteral("T") : QStringLiteral("F"));
    switch (filtro.TipoConsulta) {
    case cConsultaCodigo:
        cds->ParamByName(QStringLiteral("pID"))->SetAsInteger(codigo);
        break;
    case cConsultaDescricao:
    case cConsultaReferencia:
        // The text may match anywhere in the field: "arroz" is bound as "%ARROZ%". Empty text
        // gives "%%", which matches every value that is not null.
        cds->ParamByName(QStringLiteral("pTexto"))
            ->SetAsString(QLatin1Char('%') + AnsiUpperCase(filtro.Texto) + QLatin1Char('%'));
        break;
    default:
        cds->ParamByName(QStringLiteral("pGrupo"))->SetAsInteger(filtro.IDGrupo);
        break;
    }
    // Same test as the one that added :pTipoProd; with both types wanted, the statement has no
    // such parameter to bind.
    if (filtro.TipoProduto != cProdutoAmbos)
        cds->ParamByName(QStringLiteral("pTipoProd"))->SetAsInteger(filtro.TipoProduto);
    cds->Open();
    for (const char *campo : {"QUANTIDADE", "PRECO_VENDA"})
        if (TField *f = cds->FindField(QLatin1String(campo)))
            f->SetDisplayFormat(QLatin1String(kMascaraGrade));
}

TFrmProdutos::TFiltroConsulta TFrmProdutos::FiltroTela() const {
    TFiltroConsulta filtro;
    filtro.TipoConsulta = RgTipoConsulta->checkedId();
    filtro.TipoProduto = RgTipoProduto->checkedId();
    filtro.ApenasAtivos = ChkAtivos->isChecked();
    filtro.ApenasAtivosVenda = ChkAtivosVenda->isChecked();
    filtro.Texto = EdtLocalizar->text();
    // With no group chosen the id is 0, and a group search then looks for produtos.grupo = 0.
    filtro.IDGrupo = CbxGrupo->currentIndex() >= 0 ? CbxGrupo->currentData().toInt() : 0;
    return filtro;
}

// Returns false only when the typed code cannot be converted, which includes an empty one; other
// exceptions pass through to the caller. A search that finds nothing still returns true.
bool TFrmProdutos::Localizar() {
    try {
        MontaConsulta(FiltroTela());
    } catch (const EConvertError &erro) {
        // A code that is not a number: the conversion error in the default error box, the dialog stays.
        Application->ShowException(erro);
        EdtLocalizar->setFocus();
        EdtLocalizar->selectAll();
        return false;
    }
    GrdProdutos->setFocus();
    // Making the first row current lets Enter select at once, and the currentRowChanged handler
    // moves the dataset to record 1 with it.
    if (FModelo && FModelo->rowCount() > 0) GrdProdutos->setCurrentIndex(FModelo->index(0, 0));
    return true;
}

void TFrmProdutos::Selecionar() {
    TClientDataSet *cds = DmVarnel->CdsConsulta;
    // With no result there is nothing to pick, so the window stays open and sIDProd keeps its
    // value.
    if (!cds->Active() || cds->IsEmpty()) return;
    const QModelIndex atual = GrdProdutos->currentIndex();
    // The highlighted row decides, so the dataset is placed on it again just before the id is
    // read, whatever moved the record in the meantime.
    if (atual.isValid() && atual.row() < cds->RecordCount()) cds->SetRecNo(atual.row() + 1);
    sIDProd = cds->FieldByName(QStringLiteral("ID"))->AsInteger();
    close();
}

// Swaps the text panel for the group panel and puts the focus in the visible one. FormKeyDown
// depends on that focus to decide whether Enter searches.
void TFrmProdutos::AplicaTipoConsulta() {
    const bool grupo = RgTipoConsulta->checkedId() == cConsultaGrupo;
    GbGrupo->setVisible(grupo);
    GbLocalizar->setVisible(!grupo);
    if (grupo)
        CbxGrupo->setFocus();
    else
        EdtLocalizar->setFocus();
}

// Refills the list from the start, so repeated showings add no duplicates. Each item carries the
// group id as its data, which FiltroTela reads back.
void TFrmProdutos::CarregaGrupos() {
    CbxGrupo->clear();
    TClientDataSet *grupos = DmVarnel->CdsGrupo;
    DmVarnel->Dados_Grupo();
    for (grupos->First(); !grupos->Eof(); grupos->Next())
        CbxGrupo->addItem(grupos->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                          grupos->FieldByName(QStringLiteral("ID"))->AsInteger());
    // A combo box selects the first item added to it when empty; this undoes that, so the user has
    // to choose a group.
    CbxGrupo->setCurrentIndex(-1);
}

void TFrmProdutos::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    Guard([this] {
        CarregaGrupos();
        // Drops the result of an earlier showing, so Selecionar does nothing until a new search
        // has run.
        DmVarnel->CdsConsulta->Close();
        AplicaTipoConsulta();
    });
}

// Setting key to 0 marks it as handled here; other keys go back unchanged.
void TFrmProdutos::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    const QWidget *foco = focusWidget();
    const bool busca = foco == EdtLocalizar || foco == CbxGrupo;
    switch (key) {
    case Qt::Key_F2:
        Localizar();
        key = 0;
        break;
    case Qt::Key_F10:
        close();
        key = 0;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (busca)
            Localizar();
        else if (foco == GrdProdutos)
            Selecionar();
        // Enter is consumed wherever the focus is, so on a radio button or check box it neither
        // searches nor selects.
        key = 0;
        break;
    case Qt::Key_Escape:
        // Escape closes from the search fields only; elsewhere, as in the grid, the key is left
        // untouched for the caller.
        if (busca) {
            close();
            key = 0;
        }
        break;
    default:
        break;
    }
}
