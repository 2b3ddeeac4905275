/*
 * Asks for a first and a last date and previews the withdrawals report for that period. The print
 * handler reads both dates at the moment of the click and passes them, with the connection
 * resolved from Conexao, to RelatorioSangrias. The dialog stays open after a preview, so another
 * period can be tried, until "Sair" closes it with mrCancel.
 */
#include "uFrmRelSangria.h"

#include "Dialogs.h"
#include "EventGuard.h"
#include "Relatorio.h"
#include "SysUtils.h"
#include "uLibrary.h"
#include "uRelatoriosCaixa.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit *Data(const QString &nome, QWidget *pai) {
    auto *d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    // Only the date part of the current moment is kept. Both edits are built here, so the period
    // offered at first is today alone.
    d->setDate(DateTimeToQDate(Now()));
    return d;
}

} // namespace

TFrmRelSangria::TFrmRelSangria(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmRelSangria"));
    setWindowTitle(QStringLiteral("Relatório de sangrias"));
    auto *grupo = new QGroupBox(QStringLiteral(" Periodo "), this);
    EdtDataIni = Data(QStringLiteral("EdtDataIni"), grupo);
    EdtDataFim = Data(QStringLiteral("EdtDataFim"), grupo);
    auto *periodo = new QHBoxLayout(grupo);
    periodo->addWidget(new QLabel(QStringLiteral("De"), grupo));
    periodo->addWidget(EdtDataIni);
    periodo->addWidget(new QLabel(QStringLiteral("à"), grupo));
    periodo->addWidget(EdtDataFim);
    BtnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnImprimir);
    botoes->addWidget(BtnSair);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    GuardedConnect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    GuardedConnect(BtnSair, &QPushButton::clicked, this, [this] { SetModalResult(*this, mrCancel); });
}

TFrmRelSangria::~TFrmRelSangria() = default;

void TFrmRelSangria::BtnImprimirClick() {
    // The bounds are plain dates with no time typed by the operator, so how sessions opened during
    // the last day are matched is decided inside RelatorioSangrias.
    const TDocumentoRenderizado documento =
        RelatorioSangrias(ConexaoRelatorio(Conexao), QDateToDateTime(EdtDataIni->date()), QDateToDateTime(EdtDataFim->date()));
    // No withdrawals in the period: nothing is shown.
    if (!documento.Paginas.isEmpty()) VisualizaDocumento(documento, this);
}
