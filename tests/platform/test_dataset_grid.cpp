// The read-only grid model over a dataset: columns, display texts, cancelled rows in red, live updates.
#include "DBClient.h"
#include "DBGrids.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <QColor>

namespace {

// Gives the tests an in-memory dataset with no provider or database behind it. One row has
// CANCELADO "N" and the other "S", so a single load covers both the plain and the red case.
class GridModelTest : public ::testing::Test {
protected:
    // The order of the definitions is the column order that the first test addresses by index: 1
    // is DESCRICAO, 2 is VALOR_TOTAL.
    void SetUp() override {
        Itens.SetFieldDefs({{"NUM_ITEM", ftInteger},
                            {"DESCRICAO", ftString, 20},
                            {"VALOR_TOTAL", ftFloat, 0, 0, "0.00"},
                            {"CANCELADO", ftString, 1}});
        Itens.CreateDataSet();
        const struct {
            int num;
            const char *descricao;
            double valor;
            const char *cancelado;
        } rows[] = {{1, "ARROZ", 10.5, "N"}, {2, "FEIJAO", 7, "S"}};
        for (const auto &r : rows) {
            Itens.Append();
            Itens.FieldByName("NUM_ITEM")->SetAsInteger(r.num);
            Itens.FieldByName("DESCRICAO")->SetAsString(r.descricao);
            Itens.FieldByName("VALOR_TOTAL")->SetAsFloat(r.valor);
            Itens.FieldByName("CANCELADO")->SetAsString(r.cancelado);
            Itens.Post();
        }
    }
    TClientDataSet Itens;
};

TEST_F(GridModelTest, ShowsTheFieldsWithTheirFormatsAndCancelledRowsInRed) {
    TDBGridModel model(&Itens);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "DESCRICAO");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "ARROZ");
    // The mask "0.00" is written with a point but the text comes out with a comma, so 10.5 shows
    // as "10,50".
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "10,50");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "7,00");
    // An invalid variant leaves the text colour to the view. The red below is asked of column 1,
    // while the flag that causes it sits in column 3.
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.data(model.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(GridModelTest, ListedColumnsAndLiveChanges) {
    TDBGridModel model(&Itens);
    // From here model columns follow this list and not the dataset, so DESCRICAO is column 1
    // because it is listed second.
    model.SetColumns({{"VALOR_TOTAL", "Total"}, {"DESCRICAO", ""}});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Total");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "DESCRICAO");
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    Itens.Append();
    EXPECT_EQ(model.rowCount(), 3); // the record being inserted shows at the end
    Itens.FieldByName("DESCRICAO")->SetAsString("MACARRAO");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "MACARRAO");
    Itens.Post();
    Itens.First();
    // First has moved to ARROZ, so that row goes: 3 - 1 = 2 rows, and FEIJAO moves up to row 0.
    Itens.Delete();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "FEIJAO");
    // Only the presence of resets is checked, so the model may change how many it sends.
    EXPECT_GT(resets, 0);
    model.ResetTitleColors(QColor(Qt::lightGray));
    // Set after ResetTitleColors, which gives the common colour; column 0 keeps the grey.
    model.SetTitleColor(1, QColor(0x77, 0xBB, 0xFF));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(0x77, 0xBB, 0xFF));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));
    Itens.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
