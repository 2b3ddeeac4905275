#include "uControlesTela.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

QPushButton *BotaoTela(const QString &nome, const QString &legenda, QWidget *pai) {
    auto *b = new QPushButton(legenda, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QTableView *GradeSelecao(const QString &nome, QWidget *pai) {
    auto *g = new QTableView(pai);
    g->setObjectName(nome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QGroupBox *GrupoRadios(const QString &titulo, std::span<const char *const> itens, QButtonGroup *grupo,
                       QWidget *pai) {
    auto *caixa = new QGroupBox(titulo, pai);
    auto *layout = new QHBoxLayout(caixa);
    for (int i = 0; i < int(itens.size()); ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(itens[i]), caixa);
        grupo->addButton(radio, i);
        layout->addWidget(radio);
    }
    return caixa;
}

QDateEdit *CampoData(const QString &nome, QWidget *pai) {
    auto *d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}
