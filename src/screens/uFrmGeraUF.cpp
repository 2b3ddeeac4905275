/*
 * Lists the states held in DmVarnel->CdsUF and fills the table from a fixed list of codes while it
 * is still empty. Showing the window loads the dataset and decides whether generation is offered;
 * running it hands CodigosUF to the data module and decides again. The buttons only trigger the
 * two actions, so the shortcut and the click share one path. The dataset belongs to the data
 * module and is closed when the dialog ends.
 */
#include "uFrmGeraUF.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "uDmVarnel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFrmGeraUF::TFrmGeraUF(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmGeraUF"));
    setWindowTitle(QStringLiteral("UF"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumSize(360, 300);
    // The grid reads the data module's own dataset, so DmVarnel must exist before this window is
    // built.
    FModelo = new TDBGridModel(DmVarnel->CdsUF, this);
    FModelo->SetColumns({{QStringLiteral("UF"), QStringLiteral("UF")},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}});
    DBGrid1->setModel(FModelo);

    ActGerar = new QAction(QStringLiteral("F2 - Gerar Tabela"), this);
    ActGerar->setObjectName(QStringLiteral("ActGerar"));
    ActGerar->setShortcut(QKeySequence(Qt::Key_F2));
    ActEncerrar = new QAction(QStringLiteral("F10 - Encerrar"), this);
    ActEncerrar->setObjectName(QStringLiteral("ActEncerrar"));
    ActEncerrar->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(ActGerar);
    addAction(ActEncerrar);
    BtnGerar = new QPushButton(ActGerar->text(), this);
    BtnGerar->setObjectName(QStringLiteral("BtnGerar"));
    BtnEncerrar = new QPushButton(ActEncerrar->text(), this);
    BtnEncerrar->setObjectName(QStringLiteral("BtnEncerrar"));
    // Qt makes push buttons in a dialog auto-default, so Enter could press one; switched off,
    // Enter in the grid cannot start the generation.
    for (QPushButton *b : {BtnGerar, BtnEncerrar})
        b->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnGerar);
    botoes->addStretch();
    botoes->addWidget(BtnEncerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);

    GuardedConnect(ActGerar, &QAction::triggered, this, [this] { ActGerarExecute(); });
    GuardedConnect(ActEncerrar, &QAction::triggered, this, [this] { ActEncerrarExecute(); });
    // The button has no link of its own to the action, so its enabled state is copied here
    // whenever the action changes; FormShow and ActGerarExecute then need to set only ActGerar.
    GuardedConnect(ActGerar, &QAction::changed, this,
                   [this] { BtnGerar->setEnabled(ActGerar->isEnabled()); });
    GuardedConnect(BtnGerar, &QPushButton::clicked, this, [this] { ActGerar->trigger(); });
    GuardedConnect(BtnEncerrar, &QPushButton::clicked, this, [this] { ActEncerrar->trigger(); });
}

TFrmGeraUF::~TFrmGeraUF() = default;

const QStringList &TFrmGeraUF::CodigosUF() {
    static const QStringList codigos = {
        QStringLiteral("AM"), QStringLiteral("AC"), QStringLiteral("RR"), QStringLiteral("RO"),
        QStringLiteral("RN"), QStringLiteral("RS"), QStringLiteral("GO"), QStringLiteral("MG"),
        QStringLiteral("RJ"), QStringLiteral("SP"), QStringLiteral("ES"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("MT"), QStringLiteral("AP"), QStringLiteral("MS"),
        QStringLiteral("TO"), QStringLiteral("SE"), QStringLiteral("PE"), QStringLiteral("MA"),
        QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("PA"), QStringLiteral("DF"),
        QStringLiteral("AL"), QStringLiteral("PB"), QStringLiteral("SC")};
    return codigos;
}

void TFrmGeraUF::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not load the table again.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmGeraUF::FormShow() {
    DmVarnel->Dados_UF();
    ActGerar->setEnabled(DmVarnel->CdsUF->IsEmpty());
}

void TFrmGeraUF::ActGerarExecute() {
    // Generating is offered only while the table is empty.
    if (!DmVarnel->CdsUF->Active()) DmVarnel->Dados_UF();
    // Tested again here because the state set by FormShow may be out of date; rows already present
    // end the call before Gera_UF, so the codes are not generated twice.
    if (!DmVarnel->CdsUF->IsEmpty()) {
        ActGerar->setEnabled(false);
        return;
    }
    DmVarnel->Gera_UF(CodigosUF());
    // If the table is still empty after the call, the action stays enabled and can be tried again.
    ActGerar->setEnabled(DmVarnel->CdsUF->IsEmpty());
}

void TFrmGeraUF::ActEncerrarExecute() {
    SetModalResult(*this, mrOk);
}

void TFrmGeraUF::done(int r) {
    Guard([] {
        // The data module may already be gone when the dialog ends, hence the null tests. A closed
        // CdsUF is why ActGerarExecute checks Active before it counts on the rows.
        if (DmVarnel && DmVarnel->CdsUF) DmVarnel->CdsUF->Close();
    });
    TFrmPadrao::done(r);
}
