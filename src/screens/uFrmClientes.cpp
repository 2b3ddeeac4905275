/*
 * Runs the customer search as a modal dialog: the controls become a select on contato, the result
 * fills the grid, and the id of the chosen row is left in sCodCli for the caller.
 * ActPesquisarExecute hands the checked buttons and the typed text to MontaConsulta, which
 * rebuilds QryConsulta and opens CdsConsulta; ActTransfereClienteExecute then moves that dataset
 * to the grid's row and copies its ID. Both datasets belong to the data module and are shared, so
 * the result is closed when the dialog appears and again when it closes. Buttons, double click and
 * keys all end in the same two methods.
 */
#include "uFrmClientes.h"

#include "DBClient.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TecladoVirtual.h"
#include "uControlesTela.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order follows TOpcao, whose values the code uses as button ids and passes to MontaConsulta
// as the option. Moving a caption without changing the enum would run a different search under it.
const char *const kOpcoes[] = {"Código", "Nome", "CNPJ/CPF", "Telefone"};
// The order follows TTipo in the same way.
const char *const kTipos[] = {"Cliente", "Fornecedor", "Ambos"};

} // namespace

TFrmClientes::TFrmClientes(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmClientes"));
    setWindowTitle(QStringLiteral("Pesquisa de Clientes"));

    RgPesquisar = new QButtonGroup(this);
    RgTipo = new QButtonGroup(this);
    auto *gbPesquisar = GrupoRadios(QStringLiteral(" Pesquisar "), kOpcoes, RgPesquisar, this);
    auto *gbTipo = GrupoRadios(QStringLiteral(" Tipo "), kTipos, RgTipo, this);
    // These are starting choices: showEvent replaces the search option with the configured one,
    // while the kind stays on "Ambos" until the operator changes it.
    RgTipo->button(tpAmbos)->setChecked(true);
    RgPesquisar->button(opNome)->setChecked(true);

    auto *gbDado = new QGroupBox(QStringLiteral("Dados da pesquisa"), this);
    EdtDado = new QLineEdit(gbDado);
    EdtDado->setObjectName(QStringLiteral("EdtDado"));
    SetCharCase(EdtDado, ecUpperCase);
    BtnTeclado = new QToolButton(gbDado);
    BtnTeclado->setObjectName(QStringLiteral("BtnTeclado"));
    BtnTeclado->setText(QStringLiteral("Teclado"));
    // Without focus of its own, the button leaves the focus in the edit when it is clicked.
    BtnTeclado->setFocusPolicy(Qt::NoFocus);
    auto *layDado = new QHBoxLayout(gbDado);
    layDado->addWidget(EdtDado, 1);
    layDado->addWidget(BtnTeclado);

    GrdClientes = GradeSelecao(QStringLiteral("GrdClientes"), this);
    GrdClientes->setToolTip(QStringLiteral("F3 - Transfere cliente selecionado"));
    // Without a data module there is no model and FModelo stays null, which is why
    // ActPesquisarExecute tests it before selecting a row.
    if (DmVarnel) {
        FModelo = new TDBGridModel(DmVarnel->CdsConsulta, this);
        FModelo->SetColumns({{QStringLiteral("ID"), QStringLiteral("Código")},
                             {QStringLiteral("NOME"), QStringLiteral("Nome")},
                             {QStringLiteral("CNPJ_CPF"), QStringLiteral("CNPJ/CPF")},
                             {QStringLiteral("CIDADE_END"), QStringLiteral("Cidade")},
                             {QStringLiteral("UF_END"), QStringLiteral("UF")},
                             {QStringLiteral("TELEFONE"), QStringLiteral("Telefone")},
                             {QStringLiteral("ATIVO"), QStringLiteral("Ativo")}});
        GrdClientes->setModel(FModelo);
    }

    BtnPesquisar = BotaoTela(QStringLiteral("BtnPesquisar"), QStringLiteral("F2 - Pesquisar"), this);
    BtnSelecionar = BotaoTela(QStringLiteral("BtnSelecionar"), QStringLiteral("Selecionar"), this);
    BtnEncerrar = BotaoTela(QStringLiteral("BtnEncerrar"), QStringLiteral("F10 - Encerrar"), this);

    auto *layTopo = new QHBoxLayout;
    layTopo->addWidget(gbPesquisar);
    layTopo->addWidget(gbTipo);
    auto *layBusca = new QHBoxLayout;
    layBusca->addWidget(gbDado, 1);
    layBusca->addWidget(BtnPesquisar);
    auto *layBotoes = new QHBoxLayout;
    layBotoes->addStretch();
    layBotoes->addWidget(BtnSelecionar);
    layBotoes->addWidget(BtnEncerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(layTopo);
    layout->addLayout(layBusca);
    layout->addWidget(GrdClientes, 1);
    layout->addLayout(layBotoes);
    resize(760, 460);

    GuardedConnect(BtnPesquisar, &QPushButton::clicked, this, [this] { ActPesquisarExecute(); });
    GuardedConnect(BtnSelecionar, &QPushButton::clicked, this, [this] { ActTransfereClienteExecute(); });
    GuardedConnect(BtnEncerrar, &QPushButton::clicked, this, [this] { close(); });
    GuardedConnect(GrdClientes, &QTableView::doubleClicked, this,
                   [this](const QModelIndex &) { ActTransfereClienteExecute(); });
    GuardedConnect(BtnTeclado, &QToolButton::clicked, this, [this] { AbreTecladoVirtual(EdtDado); });
}

TFrmClientes::~TFrmClientes() = default;

// Builds the statement from a fixed column list, one where clause chosen by opcao and an optional
// filter by kind. For opNome, tpCliente and "MARIA" it asks for names like 'MARIA%' whose
// tipo_contato is 'C' or 'A'. It is static and works on the data module alone, so no dialog is
// needed to call it.
void TFrmClientes::MontaConsulta(int opcao, int tipo, const QString &texto) {
    // The code is read before the statement changes, so a code that is not a number leaves the last result.
    const int codigo = opcao == opCodigo ? StrToInt(texto.trimmed()) : 0;
    TSQLQuery *qry = DmVarnel->QryConsulta;
    TClientDataSet *cds = DmVarnel->CdsConsulta;
    // The dataset and its query are closed before the SQL is replaced, so the old result is gone
    // from here on.
    cds->Close();
    qry->Close();
    TStrings &sql = qry->SQL();
    sql.Clear();
    sql.Add(QStringLiteral("select contato.id,contato.nome,contato.cnpj_cpf,"));
    sql.Add(QStringLiteral("contato.cidade_end,contato.uf_end,contato.telefone,"));
    sql.Add(QStringLiteral("contato.ativo from contato"));
    switch (opcao) {
    case opCodigo:
        // Both alternatives in one bracket, so the kind below narrows either of them.
        sql.Add(QStringLiteral("where ((contato.id = :pOpcao) or (contato.cod_barra = :pOpcao))"));
        break;
    // Document and telephone must equal the typed text in full, with no trimming and no wildcard.
    case opCNPJCPF:
        sql.Add(QStringLiteral("where contato.cnpj_cpf = :pOpcao"));
        break;
    case opTelefone:
        sql.Add(QStringLiteral("where contato.TELEFONE = :pOpcao"));
        break;
    // opNome arrives here.
    default:
        sql.Add(QStringLiteral("where contato.nome like :pOpcao"));
        break;
    }
    // 'A' marks a contact that counts as both kinds, so it passes either filter. tpAmbos adds no
    // condition at all.
    if (tipo == tpCliente)
        sql.Add(QStringLiteral("and ((contato.tipo_contato = 'C') or (contato.tipo_contato = 'A'))"));
    else if (tipo == tpFornecedor)
        sql.Add(QStringLiteral("and ((contato.tipo_contato = 'F') or (contato.tipo_contato = 'A'))"));
    // The parameters are fetched once the text is complete, because pOpcao belongs to the new
    // statement.
    cds->FetchParams();
    TParam *p = cds->ParamByName(QStringLiteral("pOpcao"));
    // Names match by their beginning: "MAR" becomes 'MAR%'. An empty text becomes '%', which lists
    // every contact of the chosen kind that has a name.
    if (opcao == opCodigo)
        p->SetAsString(QString::number(codigo)); // the id and the bar code compare with the number's text
    else if (opcao == opNome)
        p->SetAsString(texto + QLatin1Char('%'));
    else
        p->SetAsString(texto);
    cds->Open();
}

void TFrmClientes::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // A spontaneous event comes from the window system, for instance when the window is restored,
    // and must not wipe a search in progress.
    if (event->spontaneous()) return;
    Guard([this] {
        DmVarnel->CdsConsulta->Close();
        const int opcao = DmVarnel->PAFECF ? DmVarnel->PAFECF->gConsultaCli : opNome;
        // A configured number without a button gives null here and leaves the current choice
        // checked.
        if (QAbstractButton *b = RgPesquisar->button(opcao)) b->setChecked(true);
        EdtDado->setFocus();
    });
}

// The chosen id survives this, since it was copied to sCodCli before close() was called.
void TFrmClientes::closeEvent(QCloseEvent *event) {
    if (DmVarnel) DmVarnel->CdsConsulta->Close();
    TFrmPadrao::closeEvent(event);
}

// The conversion error is the one failure dealt with here, and the typed code is selected for
// retyping; other exceptions pass to the caller's guard.
void TFrmClientes::ActPesquisarExecute() {
    try {
        MontaConsulta(RgPesquisar->checkedId(), RgTipo->checkedId(), EdtDado->text());
    } catch (const EConvertError &erro) {
        // A code that is not a number: the conversion error in the default error box, the dialog stays.
        Application->ShowException(erro);
        EdtDado->setFocus();
        EdtDado->selectAll();
        return;
    }
    // With the focus on the grid and the first row current, Enter right after a search takes the
    // first customer.
    GrdClientes->setFocus();
    if (FModelo && FModelo->rowCount() > 0) GrdClientes->setCurrentIndex(FModelo->index(0, 0));
}

void TFrmClientes::ActTransfereClienteExecute() {
    TClientDataSet *cds = DmVarnel->CdsConsulta;
    // With no open result or an empty one the dialog stays open and sCodCli keeps its value.
    if (!cds->Active() || cds->IsEmpty()) return;
    const QModelIndex atual = GrdClientes->currentIndex();
    // Grid rows count from 0 and records from 1, so row 0 is record 1. Without a valid grid row
    // the dataset's own current record is taken.
    if (atual.isValid() && atual.row() < cds->RecordCount()) cds->SetRecNo(atual.row() + 1);
    sCodCli = cds->FieldByName(QStringLiteral("ID"))->AsInteger();
    close();
}

// Each key handled here is cleared before its action runs, so it stays consumed even if the action
// fails.
void TFrmClientes::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    const QWidget *foco = focusWidget();
    switch (key) {
    case Qt::Key_F2:
        key = 0;
        Guard([this] { ActPesquisarExecute(); });
        break;
    case Qt::Key_F3:
        key = 0;
        Guard([this] { ActTransfereClienteExecute(); });
        break;
    case Qt::Key_F10:
        key = 0;
        close();
        break;
    // Enter depends on the focus: it searches from the edit, selects from the grid, and is left
    // untouched elsewhere.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (foco == EdtDado) {
            key = 0;
            Guard([this] { ActPesquisarExecute(); });
        } else if (foco == GrdClientes) {
            key = 0;
            Guard([this] { ActTransfereClienteExecute(); });
        }
        break;
    // Escape closes the dialog from the edit alone; with the focus elsewhere the key passes on
    // unchanged.
    case Qt::Key_Escape:
        if (foco == EdtDado) {
            key = 0;
            close();
        }
        break;
    default:
        break;
    }
}

void TFrmClientes::FormKeyPress(QChar &key) {
    // Any character typed on the grid takes the current customer.
    if (focusWidget() != GrdClientes || key.isNull() || !key.isPrint()) return;
    key = QChar();
    Guard([this] { ActTransfereClienteExecute(); });
}
