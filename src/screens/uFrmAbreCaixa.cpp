/*
 * Opens a cash session. Showing the dialog appends a row to the data module's CdsCaixa, confirming
 * fills, posts and saves it, and leaving any other way takes it back. FAnexado ties these paths
 * together: it is true from the append until the save or the undo, so the cancel button, done and
 * the destructor can each call DesfazAbertura and only the first call does the work.
 */
#include "uFrmAbreCaixa.h"

#include "DBClient.h"
#include "EventGuard.h"
#include "SysUtils.h"
#include "TecladoVirtual.h"
#include "uDmVarnel.h"
#include "uEntradaItem.h"
#include "uFrameBotoes.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

TField *Campo(TDataSet *dataSet, const char *nome) {
    return dataSet->FieldByName(QString::fromLatin1(nome));
}

} // namespace

TFrmAbreCaixa::TFrmAbreCaixa(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmAbreCaixa"));
    setWindowTitle(QStringLiteral("Abre caixa"));
    CbxFuncionario = new QComboBox(this);
    CbxFuncionario->setObjectName(QStringLiteral("CbxFuncionario"));
    CbxFuncionario->setMinimumWidth(250);
    EdtValorAbertura = new QLineEdit(this);
    EdtValorAbertura->setObjectName(QStringLiteral("EdtValorAbertura"));
    EdtValorAbertura->setAlignment(Qt::AlignRight);
    FrameConfirmaCancela = new TFrameConfirmaCancela(this);
    BtnTeclado = new QPushButton(QStringLiteral("Teclado"), this);
    BtnTeclado->setObjectName(QStringLiteral("BtnTeclado"));
    BtnTeclado->setToolTip(QStringLiteral("Teclado virtual"));
    // Taking no focus, the button leaves it on the control the operator was using.
    BtnTeclado->setFocusPolicy(Qt::NoFocus);
    BtnTeclado->setAutoDefault(false);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Funcionario"), CbxFuncionario);
    campos->addRow(QStringLiteral("Valor de Abertura"), EdtValorAbertura);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnTeclado);
    botoes->addWidget(FrameConfirmaCancela, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    GuardedConnect(FrameConfirmaCancela->BtnConfirmar, &QToolButton::clicked, this,
                   [this] { BtnConfirmarClick(); });
    GuardedConnect(FrameConfirmaCancela->BtnCancelar, &QToolButton::clicked, this,
                   [this] { BtnCancelarClick(); });
    GuardedConnect(BtnTeclado, &QPushButton::clicked, this, [this] { BtnTecladoClick(); });
}

TFrmAbreCaixa::~TFrmAbreCaixa() {
    // The program may end with the dialog up: the appended session is never left half made.
    Guard([this] { DesfazAbertura(); });
}

void TFrmAbreCaixa::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // A spontaneous show is skipped because FormShow would append a second session row.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmAbreCaixa::FormShow() {
    TDmVarnel &dm = *DmVarnel;
    sValor = 0;
    const int funcionario = dm.sIDFuncionario;
    if (funcionario > 0)
        dm.Dados_Funcionario(funcionario);
    else
        dm.Dados_Funcionario();
    CbxFuncionario->clear();
    TClientDataSet *funcionarios = dm.CdsFuncionarios;
    for (funcionarios->First(); !funcionarios->Eof(); funcionarios->Next())
        CbxFuncionario->addItem(Campo(funcionarios, "NOME")->AsString(),
                                Campo(funcionarios, "ID")->AsInteger());
    // findData gives -1 when the employee is not in the list; the box then shows no text, and
    // BtnConfirmarClick asks for a choice.
    CbxFuncionario->setCurrentIndex(CbxFuncionario->findData(funcionario));

    TClientDataSet *caixa = dm.CdsCaixa;
    if (!caixa->Active()) dm.Dados_Caixa(DataAtual(), true);
    caixa->Append();
    // Set right after the append, so a failure in the assignments below still leaves a row that
    // DesfazAbertura will remove.
    FAnexado = true;
    const TFuncoesPAF &paf = *dm.PAFECF;
    Campo(caixa, "CAIXA")->SetAsString(paf.gCaixa);
    Campo(caixa, "NUMSERIEFAB")->SetAsString(paf.gSerial);
    Campo(caixa, "IDOPERADOR")->SetAsInteger(paf.gIDOperador);
    Campo(caixa, "IDFUNC")->SetAsInteger(funcionario);
    EdtValorAbertura->setText(FormataValor(Campo(caixa, "VALOR_ABERTURA")->AsFloat()));
    CbxFuncionario->setFocus();
}

void TFrmAbreCaixa::BtnConfirmarClick() {
    if (CbxFuncionario->currentText().isEmpty()) {
        MessageDlg(QStringLiteral("É necessário selefionar o funcinário!!!"), mtWarning, mbOK);
        CbxFuncionario->setFocus();
        return;
    }
    double valor = 0;
    const QString texto = EdtValorAbertura->text().trimmed();
    // A blank amount skips the conversion and goes on as 0; text that cannot be converted is
    // refused before the row is touched.
    if (!texto.isEmpty() && !TryStrToValor(texto, valor)) {
        MessageDlg(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(texto), mtError, mbOK);
        EdtValorAbertura->setFocus();
        return;
    }
    // The opening amount is booked as a supply: bounded as one, nothing saved beyond it.
    if (!ValorValido(TCampoValor::Abertura, valor)) {
        MessageDlg(MsgValorInvalido(TCampoValor::Abertura), mtWarning, mbOK);
        EdtValorAbertura->setFocus();
        return;
    }
    TClientDataSet *caixa = DmVarnel->CdsCaixa;
    // On the first confirm the row is still in insert state from FormShow. After a failed save it
    // is already posted, so a retry has to reopen it for editing.
    if (caixa->State() != dsInsert && caixa->State() != dsEdit) caixa->Edit();
    Campo(caixa, "IDFUNC")->SetAsInteger(CbxFuncionario->currentData().toInt());
    Campo(caixa, "VALOR_ABERTURA")->SetAsFloat(valor);
    caixa->Post();
    // Returning here keeps FAnexado true, which lets a later cancel undo the posted row.
    if (!GravaTransacao(caixa)) return; // the save routine told why; the operator may retry or cancel
    FAnexado = false;
    sValor = Campo(caixa, "VALOR_ABERTURA")->AsFloat();
    SetModalResult(*this, mrOk);
}

// Removes the appended row in whichever state it stands: one still being edited is cancelled, one
// already posted has its pending updates dropped.
void TFrmAbreCaixa::DesfazAbertura() {
    if (!FAnexado) return;
    // Cleared before the work starts, so a second call on the way out returns at once.
    FAnexado = false;
    // The destructor may run when the data module no longer exists.
    TClientDataSet *caixa = DmVarnel ? DmVarnel->CdsCaixa : nullptr;
    if (!caixa || !caixa->Active()) return;
    if (caixa->IsEditing())
        caixa->Cancel();
    else
        caixa->CancelUpdates(); // posted, but its save failed
    GravaTransacao(caixa);
}

void TFrmAbreCaixa::BtnCancelarClick() {
    // The row is undone before the dialog ends; the undo in done then finds FAnexado false.
    DesfazAbertura();
    sValor = 0;
    SetModalResult(*this, mrCancel);
}

void TFrmAbreCaixa::done(int r) {
    // Esc and the close button cancel as "Cancelar" does.
    if (r != mrOk) Guard([this] { DesfazAbertura(); });
    TFrmPadrao::done(r);
}

void TFrmAbreCaixa::BtnTecladoClick() {
    AbreTecladoVirtual(CbxFuncionario);
}

void TFrmAbreCaixa::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}
