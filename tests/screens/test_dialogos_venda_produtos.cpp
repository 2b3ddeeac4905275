// Product search: the statement built from the kind, type and active filters against real products, the
// code that is not a number, and the dialog driven by its keys.
#include "test_dialogos_venda_base.h"

#include "uFrmProdutos.h"
#include "uLibrary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// One search and the ids it must list. Nome becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct TCasoConsulta {
    const char *Nome;
    // 0 searches by id, 1 by description, 2 by reference, 3 by group.
    int Tipo;
    const char *Texto;
    // Used by the group search alone; the other rows pass 0.
    int Grupo;
    // 0 is normal, 1 is composite, 2 takes both.
    int TipoProduto;
    // Ativos set to false lists the inactive products alone, not all of them. AtivosVenda also
    // asks that the product's group be for sale.
    bool Ativos, AtivosVenda;
    QSet<int> Esperados;
};

// The expected ids follow from CadastraProdutos, so a change there must be carried over here.
// Example: "ativos_para_venda" starts from the active products 1, 2, 3 and 789, then loses 2 and
// 789 because group 2 is not for sale, which leaves 1 and 3. "codigo" finds id 789 and not product
// 2, whose EAN13 ends in the same digits.
const TCasoConsulta kCasos[] = {
    // The search text is upper-cased, the column is not: only upper-case descriptions match.
    {"descricao_maiuscula", 1, "arroz", 0, 2, true, false, {1}},
    {"descricao_vazia_todos_ativos", 1, "", 0, 2, true, false, {1, 2, 3, 789}},
    // Unchecking "Apenas Ativos" lists only the inactive ones.
    {"descricao_inativos", 1, "arroz", 0, 2, false, false, {4}},
    {"inativos_todos", 1, "", 0, 2, false, false, {4, 6}},
    {"ativos_para_venda", 1, "", 0, 2, true, true, {1, 3}},
    {"tipo_normal", 1, "", 0, 0, true, false, {1, 3, 789}},
    {"tipo_composto", 1, "", 0, 1, true, false, {2}},
    {"tipo_composto_inativo", 1, "", 0, 1, false, false, {6}},
    {"referencia_maiuscula", 2, "ref-a", 0, 2, true, false, {1}},
    {"referencia_parte", 2, "EF-", 0, 2, true, false, {1, 2, 789}},
    {"codigo", 0, "789", 0, 2, true, false, {789}},
    {"codigo_com_brancos", 0, " 2 ", 0, 2, true, false, {2}},
    {"codigo_inativo_fora", 0, "4", 0, 2, true, false, {}},
    {"codigo_tipo_errado", 0, "2", 0, 0, true, false, {}},
    {"grupo", 3, "", 1, 2, true, false, {1, 3}},
    {"grupo_inativos", 3, "", 1, 2, false, false, {4, 6}},
    {"grupo_tipo_normal", 3, "", 2, 0, true, false, {789}},
    {"grupo_fora_de_venda", 3, "", 2, 2, true, true, {}},
    // A quote in the text is a character of the search, not of the statement.
    {"aspas_no_texto", 1, "O'1", 0, 2, true, false, {}},
};

// The parameter comes in through WithParamInterface because the fixture already derives from the
// test class; TestWithParam would bring in a second one.
class ConsultaProdutosTest : public DialogosVendaTest, public ::testing::WithParamInterface<TCasoConsulta> {
protected:
    void SetUp() override {
        DialogosVendaTest::SetUp();
        if (!HasFatalFailure()) CadastraProdutos();
    }
};

} // namespace

TEST_P(ConsultaProdutosTest, ListaOsProdutosDoFiltro) {
    const TCasoConsulta &caso = GetParam();
    TFrmProdutos::TFiltroConsulta filtro;
    filtro.TipoConsulta = caso.Tipo;
    filtro.Texto = QString::fromUtf8(caso.Texto);
    filtro.IDGrupo = caso.Grupo;
    filtro.TipoProduto = caso.TipoProduto;
    filtro.ApenasAtivos = caso.Ativos;
    filtro.ApenasAtivosVenda = caso.AtivosVenda;
    // The call is static and needs no dialog; its result lands in the data module's CdsConsulta. A
    // throw must end the case here, since some rows expect an empty set and a dataset left closed
    // would match it.
    ASSERT_NO_THROW(TFrmProdutos::MontaConsulta(filtro));
    EXPECT_EQ(Ids(Dm->CdsConsulta), caso.Esperados);
}

// The generator gives each case its Nome, so a failure names the search and not just an index.
INSTANTIATE_TEST_SUITE_P(Casos, ConsultaProdutosTest, ::testing::ValuesIn(kCasos),
                         [](const auto &info) { return std::string(info.param.Nome); });

class FrmProdutosTest : public DialogosVendaTest {
protected:
    void SetUp() override {
        DialogosVendaTest::SetUp();
        if (!HasFatalFailure()) CadastraProdutos();
    }
};

TEST_F(FrmProdutosTest, ResultadoTrazEstoqueDaEmpresaEColunasDoGrid) {
    TFrmProdutos::TFiltroConsulta filtro;
    // The other filter fields keep their defaults, and with these the text must find only ARROZ
    // TIPO 1.
    filtro.Texto = QStringLiteral("TIPO");
    TFrmProdutos::MontaConsulta(filtro);
    TClientDataSet *cds = Dm->CdsConsulta;
    // Product 1 has stock rows in two companies; a join on the product alone would give two rows
    // here.
    ASSERT_EQ(cds->RecordCount(), 1);
    // DisplayText gives the value as the grid shows it, with three decimals, and not the raw
    // number.
    EXPECT_EQ(cds->FieldByName(QStringLiteral("QUANTIDADE"))->DisplayText(), QStringLiteral("5,000"));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("PRECO_VENDA"))->DisplayText(), QStringLiteral("10,000"));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CST_INTERNO"))->AsString(), QStringLiteral("000"));
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CFOP_INTERNO"))->AsString(), QStringLiteral("5102"));

    TFrmProdutos form;
    QStringList titulos;
    for (int i = 0; i < form.GrdProdutos->model()->columnCount(); ++i)
        titulos << form.GrdProdutos->model()->headerData(i, Qt::Horizontal).toString();
    // The order matters too: the sorting case below clicks column 1 and expects it to be the
    // description.
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("EAN13"), QStringLiteral("Descrição"),
                                    QStringLiteral("Referência"), QStringLiteral("Unid."),
                                    QStringLiteral("Estoque"), QStringLiteral("Preço Venda")}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Consultar Produtos"));
}

TEST_F(FrmProdutosTest, CodigoQueNaoENumeroAvisaEODialogoSegue) {
    TFrmProdutos form;
    Mostra(form);
    // Button 0 chooses the search by id, the only kind that needs a whole number.
    form.RgTipoConsulta->button(0)->click();
    form.EdtLocalizar->setText(QStringLiteral("12a"));
    // The failed conversion must reach the operator as an error box and must not end the dialog.
    Dialogs.ExpectError(QStringLiteral("'12a' não é um valor inteiro válido"));
    QTest::keyClick(form.EdtLocalizar, Qt::Key_Return);
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(form.isVisible());
    // sIDProd stays 0 until a product is chosen.
    EXPECT_EQ(form.sIDProd, 0);
    // The dialog goes on: a good code then finds its product.
    form.EdtLocalizar->setText(QStringLiteral("789"));
    QTest::keyClick(form.EdtLocalizar, Qt::Key_Return);
    EXPECT_EQ(Ids(Dm->CdsConsulta), QSet<int>{789});
}

TEST_F(FrmProdutosTest, EnterNaBuscaLocalizaEEnterNoGridEscolhe) {
    TFrmProdutos form;
    Mostra(form);
    EXPECT_TRUE(form.GbLocalizar->isVisible());
    EXPECT_FALSE(form.GbGrupo->isVisible());
    // Typed in lower case on purpose: the search text is upper-cased and so matches FEIJAO PRETO.
    QTest::keyClicks(form.EdtLocalizar, QStringLiteral("preto"));
    QTest::keyClick(form.EdtLocalizar, Qt::Key_Return);
    EXPECT_EQ(Ids(Dm->CdsConsulta), QSet<int>{2});
    // The search hands the focus to the grid, which lets a second Enter choose the product without
    // the mouse.
    EXPECT_EQ(QApplication::focusWidget(), form.GrdProdutos);
    QTest::keyClick(form.GrdProdutos, Qt::Key_Return);
    EXPECT_EQ(form.sIDProd, 2);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FrmProdutosTest, GrupoEscolhidoNaCaixaETituloOrdena) {
    TFrmProdutos form;
    Mostra(form);
    form.RgTipoConsulta->button(3)->click();
    EXPECT_TRUE(form.GbGrupo->isVisible());
    EXPECT_FALSE(form.GbLocalizar->isVisible());
    // The group that is not for sale is offered as well. The case stops if the list is wrong,
    // because the selection below depends on it.
    ASSERT_EQ(form.CbxGrupo->count(), 2); // by description: DEPOSITO, MERCEARIA
    form.CbxGrupo->setCurrentIndex(form.CbxGrupo->findText(QStringLiteral("MERCEARIA")));
    // Sent to whichever widget has the focus, so F2 must start the search from anywhere in the
    // form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    TClientDataSet *cds = Dm->CdsConsulta;
    EXPECT_EQ(Ids(cds), (QSet<int>{1, 3}));
    // A title click sorts by its column and marks its title.
    emit form.GrdProdutos->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(cds->IndexFieldNames(), QStringLiteral("DESCRICAO"));
    EXPECT_EQ(form.GrdProdutos->model()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(0x77, 0xBB, 0xFF));
    // "Selecionar" takes the row the grid shows as current.
    form.GrdProdutos->setCurrentIndex(form.GrdProdutos->model()->index(1, 0));
    form.BtnSelecionar->click();
    EXPECT_EQ(form.sIDProd, 3);
}

TEST_F(FrmProdutosTest, EscNaBuscaFechaSemEscolha) {
    TFrmProdutos form;
    Mostra(form);
    QTest::keyClick(form.EdtLocalizar, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // Callers can tell a cancelled search by the 0.
    EXPECT_EQ(form.sIDProd, 0);
}
