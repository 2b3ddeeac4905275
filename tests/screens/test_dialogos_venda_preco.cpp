// Price check by EAN-13 code and the price entry that only closes with a price.
#include "test_dialogos_venda_base.h"

#include "uFrmPrecoProd.h"
#include "uFrmPrecoProduto.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class PrecoProdutoTest : public DialogosVendaTest {
protected:
    // A fatal failure in the base SetUp returns only from that function. Without the test, the
    // inserts would run on a database that may not be ready.
    void SetUp() override {
        DialogosVendaTest::SetUp();
        if (!HasFatalFailure()) CadastraProdutos();
    }
};

// The typed 789 gets ten zeros in front to reach thirteen characters, which is the EAN13 of
// product 2. A lookup by id would show MACARRAO at R$4,00 instead.
TEST_F(PrecoProdutoTest, CodigoCurtoCompletaComZerosEAchaPeloEAN13) {
    TFrmPrecoProduto form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preço do Produto"));
    form.EdtCodigo->setText(QStringLiteral("789"));
    form.ConsultaPreco();
    // Product 789 exists too: the code is an EAN13, never an id.
    EXPECT_EQ(form.EdtCodigo->text(), QStringLiteral("0000000000789"));
    EXPECT_EQ(form.EdtDescricao->text(), QStringLiteral("FEIJAO PRETO"));
    EXPECT_EQ(form.EdtPrecoVarejo->text(), QStringLiteral("R$8,50"));
    EXPECT_EQ(form.EdtPrecoAtacado->text(), QStringLiteral("R$7,25"));
}

// Product 1 has a wholesale price of 0, so the retail price of 10 must appear in both fields.
TEST_F(PrecoProdutoTest, SemPrecoDeAtacadoMostraOVarejo) {
    TFrmPrecoProduto form;
    form.EdtCodigo->setText(QStringLiteral("7890000000001"));
    form.ConsultaPreco();
    EXPECT_EQ(form.EdtDescricao->text(), QStringLiteral("ARROZ TIPO 1"));
    EXPECT_EQ(form.EdtPrecoVarejo->text(), QStringLiteral("R$10,00"));
    EXPECT_EQ(form.EdtPrecoAtacado->text(), QStringLiteral("R$10,00"));
}

// The four characters O'1' are padded with nine zeros and match product 6. That product is
// inactive, so this also pins that the price check does not filter on the active flag.
TEST_F(PrecoProdutoTest, CodigoComAspasEParametroDaConsulta) {
    TFrmPrecoProduto form;
    // The quotes reach the lookup as characters of the code.
    form.EdtCodigo->setText(QStringLiteral("O'1'"));
    form.ConsultaPreco();
    EXPECT_EQ(form.EdtCodigo->text(), QStringLiteral("000000000O'1'"));
    EXPECT_EQ(form.EdtDescricao->text(), QStringLiteral("SAL GROSSO"));

    // Pasted into the statement, this text would make the condition true for each row and some
    // product would be found. Bound as a value it matches no EAN13, so the warning must come and
    // the description of the previous hit must go.
    form.EdtCodigo->setText(QStringLiteral("1' or '1'='1"));
    Dialogs.ExpectBox(QStringLiteral("Produto não encontrado no cadastro. Verifique!!!"))
        .WithCaption(QStringLiteral("Atenção"))
        .WithIcon(mtWarning);
    form.ConsultaPreco();
    EXPECT_TRUE(form.EdtDescricao->text().isEmpty());
}

// A hit comes first to fill the fields; only then does finding them empty after the miss prove
// that they were cleared.
TEST_F(PrecoProdutoTest, NaoEncontradoLimpaOsCamposEAvisa) {
    TFrmPrecoProduto form;
    form.EdtCodigo->setText(QStringLiteral("7890000000001"));
    form.ConsultaPreco();
    // If the first lookup filled nothing, the checks below would pass without proving anything, so
    // the case stops here.
    ASSERT_FALSE(form.EdtDescricao->text().isEmpty());
    form.EdtCodigo->setText(QStringLiteral("123"));
    Dialogs.ExpectBox(QStringLiteral("Produto não encontrado no cadastro. Verifique!!!"));
    form.ConsultaPreco();
    // The padded code stays in the edit after a miss; only the result fields are emptied.
    EXPECT_EQ(form.EdtCodigo->text(), QStringLiteral("0000000000123"));
    EXPECT_TRUE(form.EdtDescricao->text().isEmpty());
    EXPECT_TRUE(form.EdtPrecoVarejo->text().isEmpty());
    EXPECT_TRUE(form.EdtPrecoAtacado->text().isEmpty());
}

TEST_F(PrecoProdutoTest, EnterNoCodigoConsultaAoSairEEscFecha) {
    TFrmPrecoProduto form;
    Mostra(form);
    form.EdtCodigo->setFocus();
    // Typed key by key into the focused edit. Enter then moves the focus on, and leaving the edit
    // is what starts the lookup.
    QTest::keyClicks(form.EdtCodigo, QStringLiteral("789"));
    QTest::keyClick(form.EdtCodigo, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), form.EdtCodigo);
    EXPECT_EQ(form.EdtDescricao->text(), QStringLiteral("FEIJAO PRETO"));
    // A code not found: one warning, and closing the dialog does not look it up again.
    form.EdtCodigo->setFocus();
    form.EdtCodigo->setText(QStringLiteral("555"));
    Dialogs.ExpectBox(QStringLiteral("Produto não encontrado no cadastro. Verifique!!!"));
    QTest::keyClick(form.EdtCodigo, Qt::Key_Return);
    // The warning must have come from Enter, before the closing below starts.
    Dialogs.VerifyAllShown();
    // Back in the edit with the unknown code still there, so that Escape closes the dialog from
    // the very field whose exit starts a lookup.
    form.EdtCodigo->setFocus();
    QTest::keyClick(form.EdtCodigo, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// Needs no catalogue: the dialog only takes a price.
class PrecoProdTest : public DialogosVendaTest {};

// Four ways out are tried while the price is 0,00: Escape, close(), Enter and the confirm button.
// The form must stay open after each, and only the button may warn.
TEST_F(PrecoProdTest, NaoFechaComEscNemPeloQuadroNemComZero) {
    TFrmPrecoProd form;
    Mostra(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preço do produto"));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.EdtPrecoVenda->text(), QStringLiteral("0,00"));
    form.EdtPrecoVenda->setFocus();
    QTest::keyClick(form.EdtPrecoVenda, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // close() returns false when the widget refuses its close event, so this covers a close
    // request from the window system as well as the missing button.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // Enter does nothing of its own here.
    QTest::keyClick(form.EdtPrecoVenda, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());

    Dialogs.ExpectBox(QStringLiteral("É necessário informar o preço do produto!"))
        .WithCaption(QStringLiteral("Atenção"))
        .WithIcon(mtWarning);
    form.BtnConfirmar->click();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(form.isVisible());
    // The focus returns to the price, so the operator can type at once.
    EXPECT_EQ(QApplication::focusWidget(), form.EdtPrecoVenda);
}

// A price the item line and the money type cannot hold is refused with the price's own message.
TEST_F(PrecoProdTest, UmPrecoAlemDoQueOCaixaGuardaERecusado) {
    TFrmPrecoProd form;
    Mostra(form);
    form.EdtPrecoVenda->setFocus();
    // Selecting all makes the typed digits replace the initial 0,00 instead of being added to it.
    form.EdtPrecoVenda->selectAll();
    // The edit accepts the long number while it is typed; the refusal comes on confirming.
    QTest::keyClicks(form.EdtPrecoVenda, QStringLiteral("999999999999,99"));
    Dialogs.ExpectBox(QStringLiteral("Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!"))
        .WithCaption(QStringLiteral("Atenção"));
    form.BtnConfirmar->click();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(form.isVisible());
    form.EdtPrecoVenda->selectAll();
    // The limit itself is allowed: 99999999,99 closes the form with no further message.
    QTest::keyClicks(form.EdtPrecoVenda, QStringLiteral("99999999,99"));
    form.BtnConfirmar->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_DOUBLE_EQ(form.EdtPrecoVenda->Value(), 99999999.99);
}

TEST_F(PrecoProdTest, ConfirmaComPrecoAcimaDeZero) {
    TFrmPrecoProd form;
    Mostra(form);
    form.EdtPrecoVenda->setFocus();
    form.EdtPrecoVenda->selectAll();
    // One decimal is typed and two are shown afterwards: the text becomes 12,50 while Value()
    // stays 12.5.
    QTest::keyClicks(form.EdtPrecoVenda, QStringLiteral("12,5"));
    form.BtnConfirmar->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(mrOk));
    EXPECT_DOUBLE_EQ(form.EdtPrecoVenda->Value(), 12.5);
    EXPECT_EQ(form.EdtPrecoVenda->text(), QStringLiteral("12,50"));
}

// Uses the edit alone, without a form. The comma is the decimal sign and a point is valid only
// before a group of three digits: 1.234,56 reads as 1234.56, while 1.5 is no number and reads as
// 0, as the empty text does.
TEST_F(PrecoProdTest, ValorDigitadoComRegrasBrasileiras) {
    TCalcEdit edit;
    const struct {
        const char *Texto;
        double Valor;
    } casos[] = {{"0,00", 0}, {"3", 3},  {"1234,56", 1234.56}, {"1.234,56", 1234.56}, {"", 0},
                 {",5", 0.5}, {"1.5", 0}};
    for (const auto &c : casos) {
        edit.setText(QString::fromUtf8(c.Texto));
        EXPECT_DOUBLE_EQ(edit.Value(), c.Valor) << c.Texto;
    }
    // Thousand points are typed as the cashier types them; a second comma is refused.
    edit.clear();
    // Key events pass through the edit's input check one by one. The second comma is dropped and
    // the 6 after it is still taken, so 1.234,5,6 ends as 1.234,56.
    QTest::keyClicks(&edit, QStringLiteral("1.234,5,6"));
    EXPECT_EQ(edit.text(), QStringLiteral("1.234,56"));
}
