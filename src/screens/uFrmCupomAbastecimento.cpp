/*
 * Shows the fuel deliveries of the data module's CdsAbastecimentos in a grid and lets the operator
 * act on the current row. The list loads when the screen is shown, not when it is built.
 * EmitirCupom issues nothing itself: it leaves the row's ID in sIDZelimo and closes with mrOk for
 * the caller. AlteraStatus writes a status through AtualizaStatusAbastecimento and reloads, with
 * the screen still open.
 */
#include "uFrmCupomAbastecimento.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "uDmVarnel.h"
#include "uGradeLista.h"
#include "uLibrary.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QVector<TDBGridColumn> kColunas = {
    {QStringLiteral("ID"), QStringLiteral("Zelimo")},
    {QStringLiteral("DATA_ZELIMO"), QStringLiteral("Data")},
    {QStringLiteral("HORA_ZELIMO"), QStringLiteral("Hora")},
    {QStringLiteral("DESCRICAO"), QStringLiteral("Combustível")},
    {QStringLiteral("LITROS"), QStringLiteral("Litros")},
    {QStringLiteral("VALOR"), QStringLiteral("Preço")},
    {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Total")},
};

} // namespace

TFrmCupomAbastecimento::TFrmCupomAbastecimento(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmCupomAbastecimento"));
    setWindowTitle(QStringLiteral("Emitir Cupom Fiscal de Abastecimentos"));
    // The model reads the dataset owned by DmVarnel, so the data module must exist before this
    // screen is built.
    FModelo = new TDBGridModel(DmVarnel->CdsAbastecimentos, this);
    FModelo->SetColumns(kColunas);
    GrdAbastecimentos = NovaGradeLista(this, FModelo, DmVarnel->CdsAbastecimentos);
    GrdAbastecimentos->setObjectName(QStringLiteral("GrdAbastecimentos"));
    BtnAfericao = new QPushButton(QStringLiteral("Enviar para aferição"), this);
    BtnManual = new QPushButton(QStringLiteral("Emitida Manual"), this);
    BtnEncerrar = new QPushButton(QStringLiteral("Encerrar"), this);
    BtnEmitir = new QPushButton(QStringLiteral("Emitir Cupom"), this);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BtnAfericao, BtnManual, BtnEncerrar, BtnEmitir})
        botoes->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrdAbastecimentos);
    layout->addLayout(botoes);
    resize(720, 420);
    GuardedConnect(BtnEmitir, &QPushButton::clicked, this, [this] { EmitirCupom(); });
    GuardedConnect(BtnAfericao, &QPushButton::clicked, this, [this] { AlteraStatus(2); });
    GuardedConnect(BtnManual, &QPushButton::clicked, this, [this] { AlteraStatus(3); });
    GuardedConnect(BtnEncerrar, &QPushButton::clicked, this, [this] { SetModalResult(*this, mrCancel); });
}

TFrmCupomAbastecimento::~TFrmCupomAbastecimento() = default;

void TFrmCupomAbastecimento::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored; it must not reload the list under the operator.
    if (event->spontaneous()) return;
    Guard([this] { Carrega(); });
}

void TFrmCupomAbastecimento::Carrega() {
    DmVarnel->Dados_Abastecimentos();
    MostraGradeLista(GrdAbastecimentos, FModelo);
}

void TFrmCupomAbastecimento::EmitirCupom() {
    TClientDataSet *abastecimentos = DmVarnel->CdsAbastecimentos;
    // Without a current row there is no ID to read, so the action ends before the question is
    // asked.
    if (!LinhaAtualLista(GrdAbastecimentos, abastecimentos)) return;
    if (!Confirma(QStringLiteral("Confirma a emissão do cupom deste abastecimento?"), true)) return;
    // Set after the confirmation, so a refusal changes nothing and leaves the screen open.
    sIDZelimo = abastecimentos->FieldByName(QStringLiteral("ID"))->AsInteger();
    SetModalResult(*this, mrOk);
}

void TFrmCupomAbastecimento::AlteraStatus(int pStatus) {
    TClientDataSet *abastecimentos = DmVarnel->CdsAbastecimentos;
    if (!LinhaAtualLista(GrdAbastecimentos, abastecimentos)) return;
    // Any status other than 2 gets the manual-issue question, so a further status would need its
    // own text here.
    if (!Confirma(pStatus == 2 ? QStringLiteral("Confirma o envio do abastecimento para aferição?")
                               : QStringLiteral("Confirma emissão manual do abastecimento?"),
                  true))
        return;
    AtualizaStatusAbastecimento(abastecimentos->FieldByName(QStringLiteral("ID"))->AsInteger(), pStatus);
    // Loaded again so that the grid shows the deliveries as they stand after the status change.
    Carrega();
}
