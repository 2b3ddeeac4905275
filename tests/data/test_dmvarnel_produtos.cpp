// Products: price from the margin, EAN-13 from the id, the record digest, the stock row; the composition.
#include "DmVarnelTest.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

namespace {

// Follows a product from a new record to its stored row. Dados_Produto(0) makes CdsProdutos ready,
// Append gives an id and defaults, the test sets fields, and GravaTransacao saves and fills in
// what was left out, such as price, EAN-13, digest and stock row. The price rule is checked first
// on its own and then through a save. The globals gTipoCalcPerc, gMargemLucro and gIDEmpresa steer
// these steps, so a case that changes one sets it back at its end.
struct PrecoCaso {
    // With a cost of 10 and a margin of 30, type 0 adds the percentage to the cost (13.00), type 1
    // takes it as a share of the sale price (10 / 0.70 = 14.29), and type 2 gives no price.
    int tipoCalcPerc;
    double compra, margem, venda; // venda: typed sale price, 0 = none
    int decimais;
    double esperado;
};

} // namespace

TEST(PrecoPelaMargem, Rules) {
    // In type 1 the divisor is 1 - margin / 100: at 100 it is zero and at 120 negative, so both
    // give 0 instead of a division error or a negative price. A cost of 0 also gives 0, and a
    // margin of 0 gives the cost itself.
    const PrecoCaso casos[] = {
        {0, 10, 30, 0, 2, 13.00}, {1, 10, 30, 0, 2, 14.29}, {2, 10, 30, 0, 2, 0}, {1, 10, 30, 0, 3, 14.286},
        {1, 10, 100, 0, 2, 0},    {1, 10, 120, 0, 2, 0},    {0, 0, 30, 0, 2, 0},  {0, 12.5, 0, 0, 2, 12.5},
    };
    for (const PrecoCaso &c : casos)
        EXPECT_DOUBLE_EQ(TDmVarnel::PrecoPelaMargem(c.compra, c.margem, c.tipoCalcPerc, c.decimais),
                         c.esperado)
            << "tipo " << c.tipoCalcPerc << " margem " << c.margem;
}

TEST_F(DmVarnelTest, ProductPriceFromTheMarginWhenNoneIsTyped) {
    // The last case types a price: 9.99 is kept although the margin would give 14.29. In the type
    // 2 case the price stays 0 and the save still goes through.
    const PrecoCaso casos[] = {
        {0, 10, 30, 0, 2, 13.00},
        {1, 10, 30, 0, 2, 14.29},
        {2, 10, 30, 0, 2, 0},
        {1, 10, 30, 9.99, 2, 9.99},
    };
    // The save rounds to the terminal's decimals: 14.2857 becomes 14.29.
    Dm->PAFECF->gDecimais = 2;
    for (const PrecoCaso &c : casos) {
        gTipoCalcPerc = c.tipoCalcPerc;
        Dm->Dados_Produto(0);
        Dm->CdsProdutos->Append();
        Dm->CdsProdutos->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("PARAFUSO"));
        Dm->CdsProdutos->FieldByName(QStringLiteral("PRECO_COMPRA"))->SetAsFloat(c.compra);
        Dm->CdsProdutos->FieldByName(QStringLiteral("MARGEM_LUCRO"))->SetAsFloat(c.margem);
        Dm->CdsProdutos->FieldByName(QStringLiteral("PRECO_VENDA"))->SetAsFloat(c.venda);
        // The id is already there after Append, so it can be read before the save and used to find
        // the row.
        const int id = Dm->CdsProdutos->FieldByName(QStringLiteral("ID"))->AsInteger();
        ASSERT_TRUE(GravaTransacao(Dm->CdsProdutos)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(
            Scalar(QStringLiteral("select preco_venda from produtos where id = %1").arg(id)).toDouble(),
            c.esperado)
            << "tipo " << c.tipoCalcPerc;
    }
    gTipoCalcPerc = 0;
}

TEST_F(DmVarnelTest, NewProductDefaultsLetAProductWithOnlyItsDescriptionBeSaved) {
    // Set before Append, which copies it into MARGEM_LUCRO as a default.
    gMargemLucro = 35;
    Dm->Dados_Produto(0);
    Dm->CdsProdutos->Append();
    TClientDataSet *p = Dm->CdsProdutos;
    EXPECT_EQ(p->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("T"));
    EXPECT_EQ(p->FieldByName(QStringLiteral("CONTROLAR_ESTOQUE"))->AsString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(p->FieldByName(QStringLiteral("QUANT_CAIXA"))->AsFloat(), 1);
    EXPECT_DOUBLE_EQ(p->FieldByName(QStringLiteral("MARGEM_LUCRO"))->AsFloat(), 35);
    EXPECT_EQ(p->FieldByName(QStringLiteral("EDITA_DESC_ZEL"))->AsString(), QStringLiteral("F"));
    p->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("ARRUELA"));
    const int id = p->FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_GT(id, 0);
    ASSERT_TRUE(GravaTransacao(p)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    // The three flags joined must read N, N, F. A null in one of them would make the whole SQL
    // concatenation null, so this also shows that none was left unset.
    EXPECT_EQ(Scalar(QStringLiteral("select bens_consumo || prod_componente || produto_pai from produtos "
                                    "where id = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("NNF"));
    gMargemLucro = 0;
}

TEST_F(DmVarnelTest, EanFromTheIdAndADigestOfTheRecordAsStamped) {
    Dm->Dados_Produto(0);
    Dm->CdsProdutos->Append();
    TClientDataSet *p = Dm->CdsProdutos;
    // Replaces the id given by Append, so that the EAN-13 expected below is known: 57 filled with
    // zeros on the left to 13 digits.
    p->FieldByName(QStringLiteral("ID"))->SetAsInteger(57);
    p->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("CAFÉ TORRADO 500G"));
    p->FieldByName(QStringLiteral("PRECO_VENDA"))->SetAsFloat(12.5);
    p->FieldByName(QStringLiteral("SUBSTANCIA"))->SetAsString(QStringLiteral("x"));
    ASSERT_TRUE(GravaTransacao(p)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p->FieldByName(QStringLiteral("EAN13"))->AsString(), QStringLiteral("0000000000057"));
    EXPECT_EQ(Scalar(QStringLiteral("select ean13 from produtos where id = 57")).toString(),
              QStringLiteral("0000000000057"));
    // The record as the dataset held it when stamped: nothing is re-read after the save.
    const QString esperado = DigestoEsperado(p);
    EXPECT_EQ(p->FieldByName(QStringLiteral("MD5REGISTRO"))->AsString(), esperado);
    EXPECT_EQ(Scalar(QStringLiteral("select md5registro from produtos where id = 57")).toString(), esperado);

    // A typed EAN-13 stays; a new save renews the digest over the row as it is now.
    ASSERT_TRUE(Dm->Dados_Produto(57));
    p->Edit();
    p->FieldByName(QStringLiteral("EAN13"))->SetAsString(QStringLiteral("7891234567895"));
    p->FieldByName(QStringLiteral("PRECO_VENDA"))->SetAsFloat(13.75);
    ASSERT_TRUE(GravaTransacao(p));
    EXPECT_EQ(Scalar(QStringLiteral("select ean13 from produtos where id = 57")).toString(),
              QStringLiteral("7891234567895"));
    EXPECT_EQ(Scalar(QStringLiteral("select md5registro from produtos where id = 57")).toString(),
              DigestoEsperado(p));
    // Price and EAN-13 have changed, so the digest must differ from the first one; otherwise the
    // stamp would not depend on the record's contents.
    EXPECT_NE(DigestoEsperado(p), esperado);
}

TEST_F(DmVarnelTest, AProductFirstSavedHereGetsOneStockRowForTheCompany) {
    // A company other than the usual 1, so a stock row booked under a fixed company would not be
    // counted.
    gIDEmpresa = 3;
    Dm->Dados_Produto(0);
    Dm->CdsProdutos->Append();
    Dm->CdsProdutos->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("PREGO"));
    Dm->CdsProdutos->FieldByName(QStringLiteral("ESTOQUE"))->SetAsFloat(12);
    const int id = Dm->CdsProdutos->FieldByName(QStringLiteral("ID"))->AsInteger();
    ASSERT_TRUE(GravaTransacao(Dm->CdsProdutos));
    const QString linhas =
        QStringLiteral("select count(*) from estoque where idproduto = %1 and idempresa = 3").arg(id);
    EXPECT_EQ(Scalar(linhas).toInt(), 1);
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select quantidade from estoque where idproduto = %1").arg(id)).toDouble(), 12);
    // An edit adds none; moving onto the product loads its stock row.
    ASSERT_TRUE(Dm->Dados_Produto(id));
    EXPECT_TRUE(Dm->CdsEstoque->Active());
    // Loading the product also opened its stock row, without a call to Dados_Estoque.
    EXPECT_EQ(Dm->CdsEstoque->RecordCount(), 1);
    Dm->CdsProdutos->Edit();
    Dm->CdsProdutos->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("PREGO 17X21"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsProdutos));
    // The stock row belongs to the first save only; a second one here would count the product's
    // stock twice.
    EXPECT_EQ(Scalar(linhas).toInt(), 1);
    gIDEmpresa = 1;
}

TEST_F(DmVarnelTest, CompositionNeedsItsComponent) {
    Exec(QStringLiteral(
        "insert into produtos (id, descricao, ativo, edita_desc_zel, bens_consumo, prod_componente, "
        "produto_pai) values (500, 'KIT', 'T', 'F', 'N', 'N', 'F')"));
    Exec(QStringLiteral(
        "insert into produtos (id, descricao, ativo, edita_desc_zel, bens_consumo, prod_componente, "
        "produto_pai) values (501, 'PECA A', 'T', 'F', 'N', 'N', 'F')"));
    // The product is loaded first because the new composition row takes the composite's id from
    // it: ID is 500, and ID_PRODUTO names the component.
    ASSERT_TRUE(Dm->Dados_Produto(500));
    Dm->Dados_ProdComposto(500);
    Dm->CdsProdutoComposto->Append();
    EXPECT_EQ(Dm->CdsProdutoComposto->FieldByName(QStringLiteral("ID"))->AsInteger(), 500);
    // Two boxes come up for one refusal: the reason, then the text of the abort that stops the
    // save.
    Dialogs.ExpectBox(QStringLiteral("É necessário informar o produto. verifique!!!"));
    Dialogs.ExpectBox(EAbort::Text());
    EXPECT_FALSE(GravaTransacao(Dm->CdsProdutoComposto));
    // The refused record stays in insert with its values, so filling in the component is enough to
    // save it again.
    EXPECT_EQ(Dm->CdsProdutoComposto->State(), dsInsert);
    Dm->CdsProdutoComposto->FieldByName(QStringLiteral("ID_PRODUTO"))->SetAsInteger(501);
    Dm->CdsProdutoComposto->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(2);
    ASSERT_TRUE(GravaTransacao(Dm->CdsProdutoComposto));
    // The test never set this description: the save took it from product 501.
    EXPECT_EQ(
        Scalar(QStringLiteral("select descricao from produto_composto where id = 500 and id_produto = 501"))
            .toString(),
        QStringLiteral("PECA A"));
}
