/*
 * Searches customers' account balances on the integration server and books a credit for the
 * selected one in two databases together. FormShow ties the edits to the pending movement in
 * DmVarnel->CdsCaixaMov, BtnPesquisarClick fills the grid, and BtnIncluirClick checks the
 * movement, takes the customer from the grid's current row and hands both to GravaCredito. That
 * method holds the server's entry uncommitted until the till's movement is saved; the receipt is
 * read back from the till's database afterwards. The grid's model and BtnIncluirClick share
 * cdsContaCorrente, so a grid row also stands for a record position in that query.
 */
#include "uFrmPesquisaContaCorrente.h"

#include "DBClient.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Forms.h"
#include "ImpressaoDocumento.h"
#include "Relatorio.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uEntradaItem.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"
#include "uRelatoriosCaixa.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString cAtencao = QStringLiteral("Atenção");

// The order has to follow TOpcao (opCodigo 0, opNome 1, opCPFCNPJ 2): the search tells the options
// apart by button id, so a label inserted in the middle would make the wrong column be searched.
const char *const kOpcoes[] = {"Código", "Nome", "CNPJ/CPF"};

// The LEFT JOIN keeps an account whose customer has no row in CLIENTE, with a null name and
// document. Such an account can be found by code only, since the other two searches filter on
// columns of E.
const QString kSelectSaldos =
    QStringLiteral("SELECT  C.COD_CLIENTE AS CODIGO,  E.NOME AS CLIENTE,  E.CPF_CNPJ,  C.SALDO FROM "
                   "CONTA_CORRENTE C LEFT JOIN CLIENTE E ON E.COD_CLIENTE = C.COD_CLIENTE ");
// One row per customer: its latest entry carries its balance.
const QString kUltimoLancamento =
    QStringLiteral(" AND C.COD_CONTA_CORRENTE IN (SELECT MAX(COD_CONTA_CORRENTE) FROM CONTA_CORRENTE O "
                   "WHERE O.COD_CLIENTE = C.COD_CLIENTE)");

const QString kMascaraSaldo = QStringLiteral("###,###,###0.000");

// A value as the server's entries keep it: two decimals, "." as the separator.
QString DuasCasas(double valor) {
    // Rounds in whole cents, halves away from zero, and 'f' prints with a point whatever the
    // locale: 10.456 becomes 1046 cents and "10.46", -3.456 becomes "-3.46", and 7 becomes "7.00".
    return QString::number(std::round(valor * 100.0) / 100.0, 'f', 2);
}

TFonteRelatorio Fonte(double tamanho = 8, bool negrito = false) {
    TFonteRelatorio f;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    return f;
}

} // namespace

// cdsContaCorrente is created in the initialiser list because the grid's model takes its raw
// pointer further down. The query belongs to the unique_ptr, the widgets, model and data source to
// the dialog.
TfrmPesquisaContaCorrente::TfrmPesquisaContaCorrente(QWidget *parent)
    : TFrmPadrao(parent), cdsContaCorrente(std::make_unique<TSQLQuery>()) {
    setObjectName(QStringLiteral("frmPesquisaContaCorrente"));
    setWindowTitle(QStringLiteral("Consulta de Saldo Devedor"));

    auto *titulo = new QLabel(QStringLiteral("Controle de Saldo Devedor"), this);
    QFont grande = titulo->font();
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    titulo->setFont(grande);

    RgPesquisar = new QButtonGroup(this);
    auto *grpOpcao = GrupoRadios(QStringLiteral(" Pesquisar "), kOpcoes, RgPesquisar, this);
    RgPesquisar->button(opNome)->setChecked(true);
    EdtDado = new QLineEdit(this);
    EdtDado->setObjectName(QStringLiteral("EdtDado"));
    SetCharCase(EdtDado, ecUpperCase);
    BtnPesquisar = BotaoTela(QStringLiteral("BtnPesquisar"), QStringLiteral("F2 - Pesquisar"), this);
    auto *layBusca = new QHBoxLayout;
    layBusca->addWidget(grpOpcao);
    layBusca->addWidget(EdtDado, 1);
    layBusca->addWidget(BtnPesquisar);

    GrdContaCorrente = GradeSelecao(QStringLiteral("GrdContaCorrente"), this);
    FModelo = new TDBGridModel(cdsContaCorrente.get(), this);
    FModelo->SetColumns({{QStringLiteral("codigo"), QStringLiteral("Código")},
                         {QStringLiteral("cliente"), QStringLiteral("Cliente")},
                         {QStringLiteral("cpf_cnpj"), QStringLiteral("CPF / CNPJ")},
                         {QStringLiteral("saldo"), QStringLiteral("Saldo Devedor")}});
    // A customer who owes is drawn in red.
    FModelo->OnCellColor = [](int, const TField *campo, const QVariant &valor) -> QColor {
        // The sign of the balance decides the colour: -15.30 is red, 0 and 15.30 are black, and a
        // null converts to 0 and so is black too. Other columns return an invalid colour, which
        // sets none.
        if (campo->FieldName().compare(QLatin1String("saldo"), Qt::CaseInsensitive) != 0) return {};
        return valor.toDouble() < 0 ? QColor(Qt::red) : QColor(Qt::black);
    };
    GrdContaCorrente->setModel(FModelo);

    // Created without a data set; FormShow attaches the movement, so the two edits have nothing to
    // show until then.
    FDsCaixaMov = new TDataSource(this);
    EdtHistorico = new TDBEdit(this);
    EdtHistorico->setObjectName(QStringLiteral("EdtHistorico"));
    EdtHistorico->SetDataSource(FDsCaixaMov);
    EdtHistorico->SetDataField(QStringLiteral("HISTORICO"));
    EdtValor = new TDBEdit(this);
    EdtValor->setObjectName(QStringLiteral("EdtValor"));
    EdtValor->setAlignment(Qt::AlignRight);
    EdtValor->SetDataSource(FDsCaixaMov);
    EdtValor->SetDataField(QStringLiteral("VALOR"));
    EdicaoValor(EdtValor);
    auto *layMov = new QHBoxLayout;
    layMov->addWidget(new QLabel(QStringLiteral("Detalhe:"), this));
    layMov->addWidget(EdtHistorico, 1);
    layMov->addWidget(new QLabel(QStringLiteral("Valor"), this));
    layMov->addWidget(EdtValor);

    BtnIncluir = BotaoTela(QStringLiteral("BtnIncluir"), QStringLiteral("&Incluir"), this);
    BtnSair = BotaoTela(QStringLiteral("BtnSair"), QStringLiteral("&Sair"), this);
    auto *layBotoes = new QHBoxLayout;
    layBotoes->addStretch();
    layBotoes->addWidget(BtnIncluir);
    layBotoes->addWidget(BtnSair);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(layBusca);
    layout->addWidget(GrdContaCorrente, 1);
    layout->addLayout(layMov);
    layout->addLayout(layBotoes);
    resize(700, 460);

    GuardedConnect(BtnPesquisar, &QPushButton::clicked, this, [this] { BtnPesquisarClick(); });
    GuardedConnect(BtnIncluir, &QPushButton::clicked, this, [this] { BtnIncluirClick(); });
    GuardedConnect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
}

TfrmPesquisaContaCorrente::~TfrmPesquisaContaCorrente() = default;

void TfrmPesquisaContaCorrente::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow on those would move the focus away from what the operator was
    // typing.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

// Expects the caller to have left the pending movement in an editing state. The value then gets
// the focus with its text selected, so that typing replaces the initial amount; with no movement,
// or one not being edited, the focus goes to the search box.
void TfrmPesquisaContaCorrente::FormShow() {
    TClientDataSet *mov = DmVarnel ? DmVarnel->CdsCaixaMov : nullptr;
    FDsCaixaMov->SetDataSet(mov);
    if (mov && mov->IsEditing()) {
        EdtValor->setFocus();
        EdtValor->selectAll();
    } else {
        EdtDado->setFocus();
    }
}

// Works in two stages with a message each: reconnecting, then building and opening the query. A
// failure in either returns before the grid is given the focus.
void TfrmPesquisaContaCorrente::BtnPesquisarClick() {
    // A fresh connection for each search; a failure is told once: the search would only fail again on it.
    try {
        ReconectaServidor();
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: ") +
                    TextoFalhaServidor(e));
        return;
    }
    const QString dado = EdtDado->text();
    try {
        // The query is closed before its connection and text change, and gConexaoServidor is read
        // after the reconnection, so the search runs on the connection now in force.
        cdsContaCorrente->Close();
        cdsContaCorrente->SQLConnection = gConexaoServidor;
        QString sql = kSelectSaldos;
        // Code and document must match exactly, and the document is compared as typed, punctuation
        // included. The default branch is the search by name, the one that takes part of a value.
        switch (RgPesquisar->checkedId()) {
        case opCodigo:
            sql += QStringLiteral(" WHERE C.COD_CLIENTE = :pDado");
            break;
        case opCPFCNPJ:
            sql += QStringLiteral(" WHERE E.CPF_CNPJ = :pDado");
            break;
        default:
            sql += QStringLiteral(" WHERE E.NOME LIKE :pDado");
            break;
        }
        // kUltimoLancamento opens with AND, so it can only follow a WHERE; each branch above has
        // to add one. For a customer with entries 10, 14 and 20 it leaves entry 20 alone.
        cdsContaCorrente->SQL().SetText(sql + kUltimoLancamento);
        TParam *p = cdsContaCorrente->ParamByName(QStringLiteral("pDado"));
        bool numero = false;
        // Surrounding blanks are dropped for the number test: " 123 " gives 123, while "12A" or an
        // empty box leaves numero false and the text goes out as a string.
        const qint64 codigo = dado.trimmed().toLongLong(&numero);
        // A name is wrapped in wildcards: "SILVA" becomes "%SILVA%". An empty box becomes "%%",
        // which matches every customer whose name is not null.
        if (RgPesquisar->checkedId() == opCodigo && numero)
            p->SetAsLargeInt(codigo);
        else if (RgPesquisar->checkedId() == opCodigo || RgPesquisar->checkedId() == opCPFCNPJ)
            p->SetAsString(dado); // a code that is no number reaches the server as typed, which refuses it
        else
            p->SetAsString(QLatin1Char('%') + dado + QLatin1Char('%'));
        cdsContaCorrente->Open();
        if (TField *saldo = cdsContaCorrente->FindField(QStringLiteral("saldo")))
            saldo->SetDisplayFormat(kMascaraSaldo);
    } catch (const std::exception &e) {
        Aviso(cAtencao,
              QStringLiteral(
                  "Houve uma falha ao tentar conectar ao servidor, favor verificar \n\rse o computador "
                  "esta ligado na rede corretamente e se esta feita a \n\rconfiguração com o servidor "
                  "de retaguarda. Falha: ") +
                  TextoFalhaServidor(e));
        return;
    }
    // Making the first row current lets BtnIncluirClick find a customer without a click. When
    // nothing was found the focus stays where it was.
    if (FModelo->rowCount() > 0) {
        GrdContaCorrente->setFocus();
        GrdContaCorrente->setCurrentIndex(FModelo->index(0, 0));
    }
}

// Nothing is written until each check has passed, and a refused check leaves the dialog open with
// the movement still pending. A missing movement, a blank detail or a null value returns without a
// message; the later checks tell the operator and put the focus on the field concerned.
void TfrmPesquisaContaCorrente::BtnIncluirClick() {
    TClientDataSet *mov = DmVarnel ? DmVarnel->CdsCaixaMov : nullptr;
    if (!mov || !mov->Active()) return;
    if (mov->IsEditing()) mov->UpdateRecord(); // the typed value reaches the field
    TField *historico = mov->FieldByName(QStringLiteral("HISTORICO"));
    TField *valor = mov->FieldByName(QStringLiteral("VALOR"));
    if (historico->AsString().trimmed().isEmpty() || valor->IsNull()) return;
    // A credit of nothing, or one to nobody, is no credit.
    if (!(valor->AsFloat() > 0)) {
        // The negated comparison also catches NaN, which a plain "<= 0" would let through.
        MessageDlg(QStringLiteral("O valor do crédito deve ser maior que zero!"), mtWarning, mbOK);
        EdtValor->setFocus();
        return;
    }
    // What the till's movement and the server's entry and balance hold: beyond it nothing is written.
    if (!ValorValido(TCampoValor::Credito, valor->AsFloat())) {
        MessageDlg(MsgValorInvalido(TCampoValor::Credito), mtWarning, mbOK);
        EdtValor->setFocus();
        return;
    }
    const QModelIndex atual = GrdContaCorrente->currentIndex();
    // Three things can leave no customer: no search was made or it failed, it found nothing, or no
    // row is current.
    if (!cdsContaCorrente->Active() || cdsContaCorrente->IsEmpty() || !atual.isValid()) {
        MessageDlg(QStringLiteral("É necessário selecionar o cliente do crédito!"), mtWarning, mbOK);
        EdtDado->setFocus();
        return;
    }
    // Grid rows count from 0 and records from 1, so row 4 is record 5. The query has to be moved
    // there before its codigo is read, or the credit could go to another customer.
    cdsContaCorrente->SetRecNo(atual.row() + 1);
    const int codigo = cdsContaCorrente->FieldByName(QStringLiteral("codigo"))->AsInteger();
    // A server lost since the search is told in the terminal's words; nothing is booked.
    try {
        // False means that the till's movement was not saved; the dialog stays open and no receipt
        // is printed.
        if (!GravaCredito(codigo, valor->AsFloat())) return;
    } catch (const std::exception &e) {
        RelancaFalhaServidor(e);
    }
    ImprimeRecibo(mov->FieldByName(QStringLiteral("ID"))->AsInteger());
    SetModalResult(*this, mrOk);
}

// The sequence is lock, read the balance, insert on the server, save the till, commit the server.
// False is returned only when the till's save reports failure; server errors leave as exceptions.
// The caller must have checked the value and that DmVarnel exists, which is used here without a
// test.
bool TfrmPesquisaContaCorrente::GravaCredito(int codigo, double valor) {
    TClientDataSet *mov = DmVarnel->CdsCaixaMov;
    // The server's entry waits in its transaction until the till has its movement: a movement that does not
    // save takes the entry back, and an entry that does not reach the server leaves no movement.
    TTransacao servidor(gConexaoServidor);
    // The balance is the customer's as no other till is changing it: its entry goes in before another's.
    TravaContaCorrente(gConexaoServidor, codigo);
    // Debts are negative, so a credit is added: -50.00 with a credit of 30.00 gives -20.00, still
    // owed. The balance has to be read after the lock, since an entry made by another till between
    // reading and inserting would be missing from the new balance.
    const double saldo = valor + SaldoContaCorrente(gConexaoServidor, QString::number(codigo));
    TSQLQuery qryGravaConta;
    qryGravaConta.SQLConnection = gConexaoServidor;
    qryGravaConta.SQL().SetText(
        QStringLiteral("insert into conta_corrente (valor, saldo, data, cod_cliente, debito_credito, obs) "
                       "values (:pValor, :pSaldo, :pData, :pCodCliente, 'C', :pObs)"));
    // Amounts travel as text with two decimals, so the binary remainder of a sum of doubles does
    // not reach the server: for the case above "30.00" and "-20.00".
    qryGravaConta.ParamByName(QStringLiteral("pValor"))->SetAsString(DuasCasas(valor));
    qryGravaConta.ParamByName(QStringLiteral("pSaldo"))->SetAsString(DuasCasas(saldo));
    qryGravaConta.ParamByName(QStringLiteral("pData"))->SetAsDate(Date());
    qryGravaConta.ParamByName(QStringLiteral("pCodCliente"))->SetAsInteger(codigo);
    // Without a PAFECF the note simply ends with an empty operator name.
    qryGravaConta.ParamByName(QStringLiteral("pObs"))
        ->SetAsString(QStringLiteral("Crédito feito no caixa. Dia: ") + DateToStr(Date()) +
                      QStringLiteral(" Operador: ") +
                      (DmVarnel->PAFECF ? DmVarnel->PAFECF->gOperador : QString()));
    qryGravaConta.ExecSQL();
    if (!GravaTransacao(mov)) return false; // the guard takes the server's entry back
    try {
        // The till's movement is already saved here, and the server's guard cannot undo it, so a
        // failed commit needs the handler below.
        servidor.Confirma();
    } catch (...) {
        // The server lost its entry at the last step: the till's movement goes too.
        if (mov->Locate(QStringLiteral("ID"), mov->FieldByName(QStringLiteral("ID"))->AsInteger())) {
            // Deleting changes the data set; the second GravaTransacao carries the deletion to the
            // till's database.
            mov->Delete();
            GravaTransacao(mov);
        }
        // Rethrown so that the caller gets the server's error, not a false, which stands for a
        // till that did not save.
        throw;
    }
    return true;
}

// The expressions in brackets find their fields through the name given to RegistraDataSet, so that
// name and the texts must change together. The report is handed the query's address: the query has
// to be open, and to live until the report has been prepared.
TRelatorio TfrmPesquisaContaCorrente::ModeloRecibo(TSQLQuery &qryRelSintetico) {
    const QString q = QStringLiteral("qryRelSintetico");
    TRelatorio r;
    r.Pagina = PaginaRolo();
    r.RegistraDataSet(q, &qryRelSintetico);
    r.OnGetValue = TelefoneSuporte;
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Titulo"))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Data: [qryRelSintetico.DATA_MOV]"), Fonte(),
                                       TAlinhamento::Esquerda,
                                       TFormato::DataHora(QStringLiteral("dd/mm/yyyy"))))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Operador: [qryRelSintetico.NOME]"), Fonte()))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Caixa: [qryRelSintetico.CAIXA]"), Fonte()))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(
            TItemRelatorio::Memo(QStringLiteral("PRESTAÇÃO DE CONTAS"), Fonte(9, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Sem Valor Fiscal"), Fonte(), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua());
    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Valor"))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Valor Pago:"),
                                              QStringLiteral("[qryRelSintetico.VALOR]"), Fonte(9, true),
                                              TFormato::Numero(QStringLiteral("%2.2m"))))
        .Adiciona(TItemRelatorio::Regua());
    AdicionaRodape(r, true);
    return r;
}

// Reads the movement from the till's database instead of the data set on screen, so the receipt
// shows what was stored. The LEFT JOINs still return the movement when its till or employee has no
// record.
void TfrmPesquisaContaCorrente::ImprimeRecibo(int idMovimento) {
    TSQLQuery qryRelSintetico;
    qryRelSintetico.SQLConnection = gConexaoPrincipal;
    qryRelSintetico.SQL().SetText(
        QStringLiteral("select m.ID, m.DATA_MOV, m.VALOR, c.CAIXA, f.NOME from CAIXA_MOV m\n"
                       "left join CAIXA c on c.ID = m.ID_CAIXA\n"
                       "left join FUNCIONARIO f on f.ID = m.IDFUNC\n"
                       "where m.ID = :pID"));
    qryRelSintetico.ParamByName(QStringLiteral("pID"))->SetAsInteger(idMovimento);
    qryRelSintetico.Open();
    if (qryRelSintetico.IsEmpty()) {
        ShowMessage(QString::fromUtf8(cSemMovimento));
        return;
    }
    // The credit is booked whatever the printer does; a failed print is told.
    try {
        ImprimeDocumento(ModeloRecibo(qryRelSintetico).Prepara(), DmVarnel->sImpressoraPadrao);
    } catch (const Exception &e) {
        Application->ShowException(e);
    }
}

// Touches neither the pending movement nor the server; the caller learns of the withdrawal through
// mrCancel.
void TfrmPesquisaContaCorrente::BtnSairClick() {
    SetModalResult(*this, mrCancel);
}

// Acts only while the value has the focus, so Enter and Esc elsewhere pass through unchanged.
// Setting key to 0 marks it as used before the action runs.
void TfrmPesquisaContaCorrente::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    // Enter in the value credits (and closes), Esc there leaves without saving.
    if (focusWidget() != EdtValor) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        Guard([this] {
            // Enter does not take the focus from the edit, so the typed text is written to VALOR
            // here, before BtnIncluirClick reads it.
            EdtValor->WriteField();
            BtnIncluirClick();
        });
    } else if (key == Qt::Key_Escape) {
        key = 0;
        BtnSairClick();
    }
}
