/*
 * Finds a city by state and part of its name and hands back its code in sCodCidade. Showing the
 * dialog fills the states; when the focus leaves the city field, the event filter runs
 * EdtCidadeExit, which fills the grid. Enter or a double click there goes to Seleciona, which
 * stores the code and closes. The caller tells a choice from a cancel by whether sCodCidade is
 * empty.
 */
#include "uFrmMunicipio.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "EventGuard.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFrmMunicipio::TFrmMunicipio(QWidget *parent)
    : TFrmPadrao(parent), CdsCidades(std::make_unique<TSQLQuery>()) {
    setObjectName(QStringLiteral("FrmMunicipio"));
    setWindowTitle(QStringLiteral("Localizar Código do Município"));
    // The state, the city and the grid are created in this order, which is also their tab order;
    // Enter in FormKeyDown relies on it to walk from field to field.
    ComboUF = new QComboBox(this);
    ComboUF->setObjectName(QStringLiteral("ComboUF"));
    EdtCidade = new QLineEdit(this);
    EdtCidade->setObjectName(QStringLiteral("EdtCidade"));
    EdtCidade->installEventFilter(this);
    GrdCidades = GradeSelecao(QStringLiteral("GrdCidades"), this);
    FModelo = new TDBGridModel(CdsCidades.get(), this);
    FModelo->SetColumns({{QStringLiteral("COD_UF"), QStringLiteral("Cód. UF")},
                         {QStringLiteral("COD_MUNICIPIO"), QStringLiteral("Cód. Município")},
                         {QStringLiteral("UF_SIGLA"), QStringLiteral("UF")},
                         {QStringLiteral("MUNICIPIO"), QStringLiteral("Município")}});
    GrdCidades->setModel(FModelo);

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("UF"), this));
    topo->addWidget(ComboUF);
    topo->addWidget(new QLabel(QStringLiteral("Cidade"), this));
    topo->addWidget(EdtCidade, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(GrdCidades, 1);
    resize(560, 400);

    GuardedConnect(GrdCidades, &QTableView::doubleClicked, this,
                   [this](const QModelIndex &) { Seleciona(); });
}

TFrmMunicipio::~TFrmMunicipio() = default;

void TFrmMunicipio::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    Guard([this] {
        // Clearing the code on each show keeps an earlier choice from being returned when the
        // dialog is reused and closed without choosing. The states are cleared too, or they would
        // be listed twice.
        sCodCidade.clear();
        ComboUF->clear();
        TClientDataSet *uf = DmVarnel->CdsUF;
        DmVarnel->Dados_UF();
        for (uf->First(); !uf->Eof(); uf->Next())
            ComboUF->addItem(uf->FieldByName(QStringLiteral("UF"))->AsString().trimmed());
        EdtCidade->setFocus();
    });
}

// Both sides are compared in capitals, so case does not matter. Typing "santo" binds %SANTO%,
// which finds the text anywhere in the name; an empty field binds %%, which lists the whole state.
void TFrmMunicipio::EdtCidadeExit() {
    CdsCidades->Close();
    CdsCidades->SQLConnection = gConexaoPrincipal;
    CdsCidades->SQL().SetText(QStringLiteral("select * from cod_mun_ibge c\n"
                                             "where upper(c.uf_sigla) = :pUF\n"
                                             "and upper(c.municipio) like :pCidade"));
    CdsCidades->ParamByName(QStringLiteral("pUF"))->SetAsString(ComboUF->currentText().toUpper());
    CdsCidades->ParamByName(QStringLiteral("pCidade"))
        ->SetAsString(QLatin1Char('%') + EdtCidade->text().trimmed().toUpper() + QLatin1Char('%'));
    CdsCidades->Open();
    // A current row is set at once, so Enter in the grid works without first picking a row.
    if (FModelo->rowCount() > 0) GrdCidades->setCurrentIndex(FModelo->index(0, 0));
}

// Row 0 of the grid is record 1 of the query. State code 35 and city code 50308 are joined as
// text, not added, giving 3550308. With no open result or no rows the dialog simply stays open.
void TFrmMunicipio::Seleciona() {
    if (!CdsCidades->Active() || CdsCidades->IsEmpty()) return;
    const QModelIndex atual = GrdCidades->currentIndex();
    if (atual.isValid()) CdsCidades->SetRecNo(atual.row() + 1);
    sCodCidade = CdsCidades->FieldByName(QStringLiteral("COD_UF"))->AsString().trimmed() +
                 CdsCidades->FieldByName(QStringLiteral("COD_MUNICIPIO"))->AsString().trimmed();
    close();
}

// Switching to another window or opening a popup such as the context menu also takes the focus,
// but the user has not finished with the field, so no search runs. The event is passed on in
// either case, as the field still needs it.
bool TFrmMunicipio::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EdtCidade && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guard([this] { EdtCidadeExit(); });
    }
    return TFrmPadrao::eventFilter(watched, event);
}

// Setting the key to 0 marks it as used. Escape clears the code before closing, so the caller
// reads an empty string.
void TFrmMunicipio::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    const QWidget *foco = focusWidget();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        if (foco == GrdCidades)
            Guard([this] { Seleciona(); });
        else
            focusNextChild(); // leaving the city runs its search
    } else if (key == Qt::Key_Escape) {
        key = 0;
        sCodCidade.clear();
        close();
    }
}
