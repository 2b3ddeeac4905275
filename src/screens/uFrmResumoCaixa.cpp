/*
 * Lists till sessions and previews a closing report for the one selected. The base form holds the
 * query, the grid and the confirm and cancel handling, and calls Relatorio, which the two report
 * forms define to choose the document. Showing the form reopens the query; confirming turns the
 * current grid row into a session id and that id into a document. An empty document brings a
 * message instead of a preview, and the list stays open in both cases.
 */
#include "uFrmResumoCaixa.h"

#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Relatorio.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uLibrary.h"
#include "uRelatoriosCaixa.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

// ---- The session list -----------------------------------------------------------------------------------

TFrmListaCaixas::TFrmListaCaixas(QWidget *parent)
    : TFrmPadrao(parent), qryCaixas(std::make_unique<TSQLQuery>()) {
    LblDica = new QLabel(
        QStringLiteral("Selecione um item da lista para depois confirmar e visualizar o relatório."), this);
    auto *grupo = new QGroupBox(QStringLiteral("Lista de Caixas Movimentados"), this);
    GrdCaixas = GradeSelecao(QStringLiteral("GrdCaixas"), grupo);
    FModelo = new TDBGridModel(qryCaixas.get(), this);
    // These field names must exist in the result of SQLListaCaixas; ID is also what
    // CaixaSelecionado reads back.
    FModelo->SetColumns({{QStringLiteral("ID"), QStringLiteral("Seq.")},
                         {QStringLiteral("DATA_ABERTURA"), QStringLiteral("Data")},
                         {QStringLiteral("NOME"), QStringLiteral("Operador")}});
    GrdCaixas->setModel(FModelo);
    auto *lista = new QVBoxLayout(grupo);
    lista->addWidget(GrdCaixas);

    BtnConfirmar = BotaoTela(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"), this);
    BtnCancelar = BotaoTela(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), this);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);

    auto *campos = new QHBoxLayout;
    // An empty row above the list, kept so that a derived constructor can put its own fields
    // there; the detailed form leaves it empty.
    FCampos = campos;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(grupo, 1);
    layout->addWidget(LblDica);
    layout->addLayout(botoes);
    resize(520, 420);

    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
}

TFrmListaCaixas::~TFrmListaCaixas() = default;

TSQLConnection &TFrmListaCaixas::ConexaoTill() const {
    // Resolved at each call, so Conexao can still be set after construction, as long as that
    // happens before the form is shown.
    return ConexaoRelatorio(Conexao);
}

void TFrmListaCaixas::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmListaCaixas::FormShow() {
    // On a repeated show the query is still open from the last time; it is closed before its
    // connection and statement are replaced, and reopening picks up new sessions.
    qryCaixas->Close();
    qryCaixas->SQLConnection = &ConexaoTill();
    qryCaixas->SQL().SetText(SQLListaCaixas());
    qryCaixas->Open();
    // Preselecting the first row lets the operator confirm at once. With an empty list there is no
    // current row, and CaixaSelecionado returns 0.
    if (qryCaixas->RecordCount() > 0) GrdCaixas->selectRow(0);
}

int TFrmListaCaixas::CaixaSelecionado() const {
    const QModelIndex atual = GrdCaixas->currentIndex();
    if (!qryCaixas->Active() || !atual.isValid()) return 0;
    // Grid rows count from 0 and record numbers from 1, so row 2 is record 3. This holds while the
    // grid shows the records in query order. Though the method is const, it moves the query's
    // cursor.
    qryCaixas->SetRecNo(atual.row() + 1);
    return qryCaixas->FieldByName(QStringLiteral("ID"))->AsInteger();
}

void TFrmListaCaixas::BtnConfirmarClick() {
    const int idCaixa = CaixaSelecionado();
    // An id of 0 skips the report and yields an empty document, so "nothing selected" and "session
    // without movement" end in the same message below.
    const TDocumentoRenderizado documento =
        idCaixa > 0 ? Relatorio(ConexaoTill(), idCaixa) : TDocumentoRenderizado{};
    if (documento.Paginas.isEmpty()) {
        MessageDlg(QString::fromUtf8(cSemMovimento), mtInformation, mbOK);
        return;
    }
    VisualizaDocumento(documento, this);
}

void TFrmListaCaixas::BtnCancelarClick() {
    SetModalResult(*this, mrCancel);
}

// ---- "Resumido" -----------------------------------------------------------------------------------------

TFrmResumoCaixaResumido::TFrmResumoCaixaResumido(QWidget *parent)
    : TFrmListaCaixas(parent), qryFuncionarios(std::make_unique<TSQLQuery>()) {
    setObjectName(QStringLiteral("FrmResumoCaixaResumido"));
    setWindowTitle(QStringLiteral("Relatório Fechamento de Caixa Diário (Resumido)"));
    EdtData = new QDateEdit(this);
    EdtData->setObjectName(QStringLiteral("EdtData"));
    EdtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    CbxOperador = new QComboBox(this);
    CbxOperador->setObjectName(QStringLiteral("CbxOperador"));
    // The cast is valid because the base constructor has already run and created FCampos as a
    // QHBoxLayout; changing the layout type there would break it.
    auto *campos = static_cast<QHBoxLayout *>(FCampos);
    campos->addWidget(new QLabel(QStringLiteral("Data:"), this));
    campos->addWidget(EdtData);
    campos->addWidget(new QLabel(QStringLiteral("Operador:"), this));
    campos->addWidget(CbxOperador, 1);
}

TFrmResumoCaixaResumido::~TFrmResumoCaixaResumido() = default;

void TFrmResumoCaixaResumido::FormShow() {
    qryFuncionarios->Close();
    qryFuncionarios->SQLConnection = &ConexaoTill();
    qryFuncionarios->SQL().SetText(QStringLiteral("select ID, NOME from FUNCIONARIO order by NOME"));
    qryFuncionarios->Open();
    // Emptied before the refill, otherwise each further show would append the operators again.
    // Every entry shows the name and carries the employee ID as its item data.
    CbxOperador->clear();
    for (qryFuncionarios->First(); !qryFuncionarios->Eof(); qryFuncionarios->Next())
        CbxOperador->addItem(qryFuncionarios->FieldByName(QStringLiteral("NOME"))->AsString(),
                             qryFuncionarios->FieldByName(QStringLiteral("ID"))->AsInteger());
    EdtData->setDate(DateTimeToQDateTime(Now()).date());
    // The base step comes last and loads the session list; leaving it out would show the form with
    // an empty grid.
    TFrmListaCaixas::FormShow();
}

TDocumentoRenderizado TFrmResumoCaixaResumido::Relatorio(TSQLConnection &conexao, int idCaixa) {
    return RelatorioResumoCaixaResumido(conexao, idCaixa);
}

void TFrmResumoCaixaResumido::closeEvent(QCloseEvent *event) {
    // Closing the window releases the operator query; FormShow opens it again, so the same form
    // object can be shown once more.
    qryFuncionarios->Close();
    TFrmListaCaixas::closeEvent(event);
}

// ---- "Detalhado" ----------------------------------------------------------------------------------------

TfrmResumoCaixaDetalhado::TfrmResumoCaixaDetalhado(QWidget *parent) : TFrmListaCaixas(parent) {
    setObjectName(QStringLiteral("frmResumoCaixaDetalhado"));
    setWindowTitle(QStringLiteral("Resumo do Caixa - Detalhado"));
}

TfrmResumoCaixaDetalhado::~TfrmResumoCaixaDetalhado() = default;

// The report builder is the only behaviour this form adds; loading, selection and preview are the
// base form's.
TDocumentoRenderizado TfrmResumoCaixaDetalhado::Relatorio(TSQLConnection &conexao, int idCaixa) {
    return RelatorioResumoCaixaDetalhado(conexao, idCaixa);
}
