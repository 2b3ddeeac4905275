/*
 * Asks the operator for the data of a card payment: debit or credit, a brand from the dataset, and
 * a transaction number typed by hand. Each show starts again at debit, and choosing a type reloads
 * the brand list, so the brand offered always belongs to the type last chosen. OK closes the form
 * with mrOk only when a brand is selected. The caller then reads sOK, sTipoCartao and the accessor
 * methods, which take their values straight from the controls.
 */
#include "uFrmDadosPOS.h"

#include "DBClient.h"
#include "EventGuard.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmDadosPOS::TFrmDadosPOS(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmDadosPOS"));
    setWindowTitle(QStringLiteral("Informar Dados Cartão POS"));

    ActDebito = new QAction(QStringLiteral("ActDebito"), this);
    ActDebito->setObjectName(QStringLiteral("ActDebito"));
    ActDebito->setShortcut(QKeySequence(Qt::Key_F1));
    ActCredito = new QAction(QStringLiteral("ActCredito"), this);
    ActCredito->setObjectName(QStringLiteral("ActCredito"));
    ActCredito->setShortcut(QKeySequence(Qt::Key_F2));
    // A shortcut fires only for an action that belongs to a widget, so F1 and F2 depend on these
    // two calls.
    addAction(ActDebito);
    addAction(ActCredito);
    GuardedConnect(ActDebito, &QAction::triggered, this, [this] { ActDebitoExecute(); });
    GuardedConnect(ActCredito, &QAction::triggered, this, [this] { ActCreditoExecute(); });

    auto *grpTipo = new QGroupBox(QStringLiteral(" Tipo de Operação "), this);
    BtnDebito = new QPushButton(QStringLiteral("F1 - Débito "), grpTipo);
    BtnDebito->setObjectName(QStringLiteral("BtnDebito"));
    BtnCredito = new QPushButton(QStringLiteral("F2 - Crédito"), grpTipo);
    BtnCredito->setObjectName(QStringLiteral("BtnCredito"));
    // Without focus of their own, these buttons leave it in the brand or number field, which the
    // Escape test in FormKeyDown relies on.
    for (QPushButton *b : {BtnDebito, BtnCredito}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // The click goes through the action, so mouse and key share one guarded handler.
    connect(BtnDebito, &QPushButton::clicked, ActDebito, &QAction::trigger);
    connect(BtnCredito, &QPushButton::clicked, ActCredito, &QAction::trigger);
    LbTipo = new QLabel(grpTipo);
    LbTipo->setObjectName(QStringLiteral("LbTipo"));
    LbTipo->setAlignment(Qt::AlignCenter);
    LbTipo->setStyleSheet(QStringLiteral("background: black; color: white; font-weight: bold"));
    auto *tipo = new QVBoxLayout(grpTipo);
    auto *botoesTipo = new QHBoxLayout;
    botoesTipo->addWidget(BtnDebito);
    botoesTipo->addWidget(BtnCredito);
    tipo->addLayout(botoesTipo);
    tipo->addWidget(LbTipo);

    auto *grpBandeira = new QGroupBox(QStringLiteral(" Bandeira "), this);
    CbxBandeira = new QComboBox(grpBandeira);
    CbxBandeira->setObjectName(QStringLiteral("CbxBandeira"));
    (new QHBoxLayout(grpBandeira))->addWidget(CbxBandeira);
    auto *grpNSU = new QGroupBox(QStringLiteral(" Número da Transação "), this);
    EdtNSU = new QLineEdit(grpNSU);
    EdtNSU->setObjectName(QStringLiteral("EdtNSU"));
    (new QHBoxLayout(grpNSU))->addWidget(EdtNSU);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setAutoDefault(false);
    GuardedConnect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpTipo);
    layout->addWidget(grpBandeira);
    layout->addWidget(grpNSU);
    layout->addWidget(BtnOK, 0, Qt::AlignRight);
}

TFrmDadosPOS::~TFrmDadosPOS() = default;

void TFrmDadosPOS::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; running
    // FormShow then would throw away the type and brand already chosen.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmDadosPOS::FormShow() {
    sOK = false;
    ActDebitoExecute();
    CbxBandeira->setFocus();
}

void TFrmDadosPOS::CarregaBandeiras(const QString &tipo) {
    TDmVarnel &dm = *DmVarnel;
    dm.Dados_Bandeiras(tipo);
    TClientDataSet *b = dm.CdsBandeiras;
    // Emptied first, or the brands of the previous type would stay. Qt selects the first item
    // added to an empty combo, so a list with rows starts with a brand chosen, while an empty one
    // stays at index -1.
    CbxBandeira->clear();
    for (b->First(); !b->Eof(); b->Next())
        CbxBandeira->addItem(b->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                             b->FieldByName(QStringLiteral("CODIGO"))->AsInteger());
    // The loop ends past the last row; this puts the dataset back on the first one.
    b->First();
    if (CbxBandeira->count() == 0)
        MessageDlg(QStringLiteral("É necessário cadastrar a bandeira para o tipo de operação selecionado!"),
                   mtWarning, mbOK);
}

void TFrmDadosPOS::ActDebitoExecute() {
    LbTipo->setText(QStringLiteral("Débito selecinado"));
    // Set before the load, so the type changes even when it has no brands and the warning appears.
    sTipoCartao = 1;
    CarregaBandeiras(QStringLiteral("D"));
}

void TFrmDadosPOS::ActCreditoExecute() {
    LbTipo->setText(QStringLiteral("Crédito selecinado"));
    sTipoCartao = 0;
    CarregaBandeiras(QStringLiteral("C"));
}

QString TFrmDadosPOS::Bandeira() const {
    return CbxBandeira->currentIndex() >= 0 ? CbxBandeira->currentText() : QString();
}

// Returns 0 when nothing is selected, as after loading a type without brands.
int TFrmDadosPOS::CodigoBandeira() const {
    return CbxBandeira->currentIndex() >= 0 ? CbxBandeira->currentData().toInt() : 0;
}

QString TFrmDadosPOS::NSU() const {
    return EdtNSU->text();
}

void TFrmDadosPOS::BtnOKClick() {
    // With an empty list the index is -1 and Bandeira() is empty, so the form stays open and sOK
    // stays false.
    if (Bandeira().isEmpty()) {
        MessageDlg(QStringLiteral("É necessário informar a bandeira!"), mtWarning, mbOK);
        CbxBandeira->setFocus();
        return;
    }
    sOK = true;
    SetModalResult(*this, mrOk);
}

void TFrmDadosPOS::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    // Escape cancels here only from the brand or number field; with the focus on OK this handler
    // does nothing.
    if (key == Qt::Key_Escape && (focusWidget() == CbxBandeira || focusWidget() == EdtNSU)) {
        key = 0;
        sOK = false;
        SetModalResult(*this, mrCancel);
    }
}

void TFrmDadosPOS::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}
