// The item list of the open zelimo that F6 opens to pick the item to remove.
#include "test_dialogos_venda_base.h"

#include "uFrmListaItensNFCe.h"

#include <QTableView>
#include <QTest>

class ListaItensTest : public DialogosVendaTest {
protected:
    // The products are registered before the zelimo whose items use them. Its three items,
    // numbered 1 to 3, are what the tests rely on.
    void SetUp() override {
        DialogosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        CadastraProdutos();
        IDZelimo = ZelimoComItens();
    }
    int IDZelimo = 0;
};

TEST_F(ListaItensTest, ItensDoZelimoEmOrdemEEnterDevolveONumero) {
    TFrmListaItensNFCe form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lista de Itens da NFCe"));
    // Set before the form is shown, as it says whose items the list loads.
    form.sIDZelimo = IDZelimo;
    Mostra(form);
    TClientDataSet *itens = form.CdsItens;
    ASSERT_EQ(itens->RecordCount(), 3);
    // The order matters as well as the names: column 2 of the grid, read below, is DESCRICAO.
    EXPECT_EQ(itens->FieldNames(), (QStringList{QStringLiteral("NUM_ITEM"), QStringLiteral("EAN13"),
                                                QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE")}));
    QList<int> numeros;
    for (itens->First(); !itens->Eof(); itens->Next())
        numeros << itens->FieldByName(QStringLiteral("NUM_ITEM"))->AsInteger();
    EXPECT_EQ(numeros, (QList<int>{1, 2, 3}));
    EXPECT_EQ(form.GrdItens->model()->data(form.GrdItens->model()->index(0, 2)).toString(),
              QStringLiteral("ARROZ TIPO 1"));

    // Rows count from 0, so row 2 is item 3, a result that neither the first row nor the 0 of a
    // cancelled list could give.
    form.GrdItens->setCurrentIndex(form.GrdItens->model()->index(2, 0));
    QTest::keyClick(form.GrdItens, Qt::Key_Return);
    EXPECT_EQ(form.sNumIem, 3);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ListaItensTest, EscDevolveZero) {
    TFrmListaItensNFCe form;
    form.sIDZelimo = IDZelimo;
    Mostra(form);
    QTest::keyClick(form.GrdItens, Qt::Key_Escape);
    // Item numbers start at 1, so 0 can stand for nothing picked.
    EXPECT_EQ(form.sNumIem, 0);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ListaItensTest, ZelimoSemItensEnterDevolveZero) {
    TFrmListaItensNFCe form;
    // An id with no items: Enter on the empty list must close it with 0, the same answer as Esc.
    form.sIDZelimo = IDZelimo + 1000;
    Mostra(form);
    EXPECT_TRUE(form.CdsItens->IsEmpty());
    QTest::keyClick(form.GrdItens, Qt::Key_Return);
    EXPECT_EQ(form.sNumIem, 0);
    EXPECT_FALSE(form.isVisible());
}
