// Cases of the order-entry dialogs: the central data module on the case's own upgraded till database, a
// handful of groups, products and stock rows, and the live dialogs shown headless.
#pragma once

#include "DmVarnelTest.h"

#include <QSet>
#include <QTimer>

class QWidget;

class DialogosVendaTest : public DmVarnelTest {
protected:
    // The order-entry dialogs' cases are written against the base schema.
    QString ModeloBanco() const override { return TillDatabase::TemplatePath(); }
    void SetUp() override;
    void TearDown() override;

    // The ids of a dataset's rows.
    static QSet<int> Ids(TDataSet *ds, const char *campo = "ID");

    // Shows the form and makes it the active window, so that its keys reach it as an operator's would.
    static void Mostra(QWidget &form);

    // Groups 1 (for sale) and 2 (not for sale) and the products of the search cases.
    void CadastraProdutos();
    // A zelimo of the day with three items of product 1; its id.
    int ZelimoComItens();

    // Fails the case and closes every window when a case's event loop hangs.
    QTimer Vigia;
};
