// Discount or surcharge of the next item and the message dialog of the item queue.
#include "test_dialogos_venda_base.h"

#include "uFrmMensageemProd.h"
#include "uFrmRegistraDescAcres.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Inserts no products: these cases work on the form's own fields alone.
class DescAcresTest : public DialogosVendaTest {};

// Confirmar is called directly on a form that is never shown. Index 1 of the two boxes is
// "Desconto" and "Percentual", index 0 is "Acrescimo" and "Real". So {0, 1, "5,5"} must leave
// xValDesc at 0, put 5.5 in xValAcres and set xPercentual.
TEST_F(DescAcresTest, ConfirmarDevolveOValorNoCampoDaEscolha) {
    const struct {
        int Aplicar, Tipo;
        const char *Valor;
        double Desc, Acres;
        bool Percentual;
    } casos[] = {
        {1, 1, "10", 10, 0, true},      // the defaults: "Desconto", "Percentual"
        {0, 1, "5,5", 0, 5.5, true},    // "Acrescimo"
        {1, 0, "2,25", 2.25, 0, false}, // "Real"
        {0, 0, "0,00", 0, 0, false},
    };
    for (const auto &c : casos) {
        // A new form for each row, so that no result of the row before can satisfy the checks.
        TFrmRegistraDescAcres form;
        form.CbxAplicar->setCurrentIndex(c.Aplicar);
        form.CbxTipo->setCurrentIndex(c.Tipo);
        form.EdtValor->setText(QString::fromUtf8(c.Valor));
        form.Confirmar();
        // Both fields are checked in each row, so a value that lands in the wrong one, or in both,
        // fails.
        EXPECT_DOUBLE_EQ(form.xValDesc, c.Desc) << c.Valor;
        EXPECT_DOUBLE_EQ(form.xValAcres, c.Acres) << c.Valor;
        EXPECT_EQ(form.xPercentual, c.Percentual) << c.Valor;
        // The last row confirms with 0,00: zero is accepted and still gives mrOk.
        EXPECT_EQ(form.result(), int(mrOk));
    }
}

TEST_F(DescAcresTest, PadroesDaTela) {
    TFrmRegistraDescAcres form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Desconto/Acrescimo"));
    EXPECT_EQ(form.CbxAplicar->currentText(), QStringLiteral("Desconto"));
    EXPECT_EQ(form.CbxTipo->currentText(), QStringLiteral("Percentual"));
    EXPECT_EQ(form.EdtValor->text(), QStringLiteral("0,00"));
    EXPECT_EQ(form.GbValor->title(), QStringLiteral(" Valor "));
    form.CbxTipo->setCurrentIndex(0);
    EXPECT_EQ(form.GbValor->title(), QStringLiteral(" Valor ")); // never retitled
}

TEST_F(DescAcresTest, CancelarZeraOsValores) {
    TFrmRegistraDescAcres form;
    // A value that differs from the default, so that a cancel which let it through would show up
    // as 7 in xValDesc.
    form.EdtValor->setText(QStringLiteral("7"));
    form.BtnCancelar->click();
    EXPECT_EQ(form.xValDesc, 0);
    EXPECT_EQ(form.xValAcres, 0);
    EXPECT_EQ(form.result(), int(mrCancel));
}

// The check runs when the edit loses focus. A refused text must raise one message, bring the focus
// back and keep Confirmar from closing the form. The upper limit is 99.999.999,99, so 100000000 is
// just 0,01 too much; 1e300 gets the range message and not "Valor inválido!", so it counts as a
// number.
TEST_F(DescAcresTest, ValorNegativoOuInvalidoAoSairDoCampo) {
    const struct {
        const char *Texto, *Mensagem;
    } casos[] = {
        {"-1", "O valor não pode ser negativo!"},
        {"abc", "Valor inválido!"},
        {"1.00", "Valor inválido!"}, // a point that groups no thousand
        // Beyond what the item line holds: the field's own message (the discount is the default choice).
        {"100000000", "Desconto inválido. O desconto deve ser de zero até 99.999.999,99!"},
        {"1e300", "Desconto inválido. O desconto deve ser de zero até 99.999.999,99!"},
    };
    for (const auto &c : casos) {
        TFrmRegistraDescAcres form;
        Mostra(form);
        // The edit must hold the focus first, or Enter would have no field to leave.
        form.EdtValor->setFocus();
        form.EdtValor->setText(QString::fromUtf8(c.Texto));
        // Registered before the key, because keyClick delivers the event at once and the box comes
        // up inside that call.
        Dialogs.ExpectBox(QString::fromUtf8(c.Mensagem)).WithCaption(QStringLiteral("Atenção"));
        // Enter moves on, leaving the edit.
        QTest::keyClick(form.EdtValor, Qt::Key_Return);
        // Verified before Confirmar runs, which proves that the message came from leaving the
        // field.
        Dialogs.VerifyAllShown();
        EXPECT_EQ(QApplication::focusWidget(), form.EdtValor) << c.Texto;
        // "Confirmar" takes no refused value and does not repeat the message.
        form.Confirmar();
        EXPECT_TRUE(form.isVisible()) << c.Texto;
    }
}

TEST_F(DescAcresTest, RotulosDoProdutoPreenchidosPeloChamador) {
    TFrmRegistraDescAcres form;
    // The case plays the caller here: it fills the labels before the form is shown.
    form.LbDescricao->setText(QStringLiteral("ARROZ"));
    form.LbQuantidade->setText(QStringLiteral("1,000"));
    form.LbValorUnit->setText(QStringLiteral("10,00"));
    Mostra(form);
    EXPECT_TRUE(form.LbDescricao->isVisible());
    EXPECT_EQ(form.LbValorUnit->text(), QStringLiteral("10,00"));
}

class MensageemProdTest : public DialogosVendaTest {};

TEST_F(MensageemProdTest, MostraOTextoEEscFecha) {
    TFrmMensageemProd form;
    form.PnMensagem->setText(QStringLiteral("Aguarde a impressão de todos os itens!"));
    Mostra(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mensagem de sistema"));
    EXPECT_TRUE(form.PnMensagem->isVisible());
    // The key goes to the form itself, so closing does not depend on which child has the focus.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}
