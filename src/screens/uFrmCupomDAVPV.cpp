/*
 * Lists open DAVs and pre-sales from the data module's CdsDavPV and returns the operator's choice
 * to the caller. Pesquisar fills the list from the date editor and the check box, at each
 * non-spontaneous show and on request. Printing and cancelling are not carried out here: both
 * leave the row's ID in sIDZelimo and close with mrOk, and sCancelado tells the caller which of
 * the two was chosen.
 */
#include "uFrmCupomDAVPV.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "uDmVarnel.h"
#include "uGradeLista.h"
#include "uLibrary.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QVector<TDBGridColumn> kColunas = {
    {QStringLiteral("ZELIMO_NUM"), QStringLiteral("DAV")},
    {QStringLiteral("NUMPV"), QStringLiteral("Pré-venda")},
    {QStringLiteral("DATA_ZELIMO"), QStringLiteral("Data")},
    {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
    {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total")},
};

} // namespace

TFrmCupomDAVPV::TFrmCupomDAVPV(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmCupomDAVPV"));
    setWindowTitle(QStringLiteral("DAVs e Pré-vendas pendentes"));
    EdtDataDav = new QDateEdit(this);
    EdtDataDav->setObjectName(QStringLiteral("EdtDataDav"));
    EdtDataDav->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EdtDataDav->setCalendarPopup(true);
    ChkData = new QCheckBox(QStringLiteral("Pesquisar apenas para data informada"), this);
    // Checked from the start, so the first search covers the day set by showEvent and not every
    // date.
    ChkData->setChecked(true);
    BtnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(EdtDataDav);
    topo->addWidget(ChkData);
    topo->addWidget(BtnPesquisar);
    FModelo = new TDBGridModel(DmVarnel->CdsDavPV, this);
    FModelo->SetColumns(kColunas);
    // The grid receives the same handler as BtnImprimir, so both ways pass the row check and the
    // confirmation.
    GrdDav = NovaGradeLista(this, FModelo, DmVarnel->CdsDavPV, [this] { ActImprimirExecute(); });
    GrdDav->setObjectName(QStringLiteral("GrdDav"));
    BtnImprimir = new QPushButton(QStringLiteral("Enter - Imprimir DAV/PV"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar Pré Venda"), this);
    BtnEncerrar = new QPushButton(QStringLiteral("Fechar sem Imprimir"), this);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BtnImprimir, BtnCancelar, BtnEncerrar})
        botoes->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(GrdDav);
    layout->addLayout(botoes);
    resize(720, 420);
    GuardedConnect(BtnPesquisar, &QPushButton::clicked, this, [this] { Pesquisar(); });
    GuardedConnect(BtnImprimir, &QPushButton::clicked, this, [this] { ActImprimirExecute(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { ActCancelarExecute(); });
    GuardedConnect(BtnEncerrar, &QPushButton::clicked, this, [this] { SetModalResult(*this, mrCancel); });
}

TFrmCupomDAVPV::~TFrmCupomDAVPV() = default;

void TFrmCupomDAVPV::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    Guard([this] {
        // The date goes in before Pesquisar, which reads it back from the editor; the screen
        // therefore starts at DataAtual again even if another day was searched before.
        EdtDataDav->setDate(DateTimeToQDateTime(DataAtual()).date());
        Pesquisar();
    });
}

void TFrmCupomDAVPV::Pesquisar() {
    // With the box unchecked the date is 0, which stands for every date. Otherwise the start of
    // the chosen day is passed, with no time of day in it.
    const TDateTime data = ChkData->isChecked() ? QDateTimeToDateTime(EdtDataDav->date().startOfDay()) : 0;
    DmVarnel->Dados_DavPrevendaAbertos(0, data);
    MostraGradeLista(GrdDav, FModelo);
}

void TFrmCupomDAVPV::ActImprimirExecute() {
    TClientDataSet *dav = DmVarnel->CdsDavPV;
    if (!LinhaAtualLista(GrdDav, dav)) return;
    if (!Confirma(QStringLiteral("Confirma a emissão do cupom deste registro?"), true)) return;
    // Cleared here because a screen used before for a cancellation would still hold true, and mrOk
    // alone does not tell the two outcomes apart.
    sCancelado = false;
    sIDZelimo = dav->FieldByName(QStringLiteral("ID"))->AsInteger();
    SetModalResult(*this, mrOk);
}

void TFrmCupomDAVPV::ActCancelarExecute() {
    TClientDataSet *dav = DmVarnel->CdsDavPV;
    if (!LinhaAtualLista(GrdDav, dav)) return;
    // NUMPV is what makes a row a pre-sale. Trim lets a column filled with blanks count as empty,
    // so a plain DAV is turned away before the confirmation.
    if (Trim(dav->FieldByName(QStringLiteral("NUMPV"))->AsString()).isEmpty()) {
        MessageDlg(QStringLiteral("O registro selecionado não é uma Pré-venda!!!"), mtWarning, mbOK);
        return;
    }
    if (!Confirma(QStringLiteral("Confirma o cancelamento desta Pré-Venda?"), true)) return;
    sCancelado = true;
    sIDZelimo = dav->FieldByName(QStringLiteral("ID"))->AsInteger();
    SetModalResult(*this, mrOk);
}

void TFrmCupomDAVPV::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    // Key_Return is the main key and Key_Enter the one on the keypad; both must be tested. The key
    // is zeroed before the action, as it has been used up.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        Guard([this] { ActImprimirExecute(); });
    }
}
