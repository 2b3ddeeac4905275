// The amount dialogs typed as a Brazilian cashier types: thousand points where they group, the bound's own
// message beyond 99.999.999,99, and the amount shown with its thousand points and two decimals.
#include "DialogosTest.h"

#include "uFrameBotoes.h"
#include "uFrmAbreCaixa.h"
#include "uFrmPrecoProd.h"
#include "uFrmRegistraDescAcres.h"
#include "uFrmSupSangria.h"
#include "uFrmValorFormaPag.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <functional>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// What a dialog did with a typed amount: taken (and the amount it answers) or left open.
struct TResultado {
    bool Aceito = false;
    double Valor = 0;
};

// One amount dialog: how the case types into it and confirms, and its own words for a text that is no
// amount and for an amount beyond the bound.
struct TDialogoValor {
    const char *Nome;
    std::function<TResultado(const QString &)> Digita;
    QString NaoEhValor; // %1: the typed text
    QString AlemDoLimite;
};

class ValoresDigitadosTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        if (HasFatalFailure()) return;
        InsereFuncionario(11, QStringLiteral("BRUNO"));
        DmVarnel->PAFECF->gCaixa = QStringLiteral("007");
        DmVarnel->sIDFuncionario = 11;
        DmVarnel->Dados_Caixa(DataAtual(), true);
    }

    std::vector<TDialogoValor> Dialogos() {
        return {
            {"Suprimento, sangria e fechamento",
             [](const QString &texto) {
                 TFrmSupSangria f;
                 f.sTextoLabel = QStringLiteral("Sangria no ECF");
                 Ativa(f);
                 f.EdtValor->setText(texto);
                 QTest::mouseClick(f.BtnConfirmar, Qt::LeftButton);
                 return TResultado{f.vOk, f.sValor};
             },
             QStringLiteral("O valor informador deve ser maior que zero!"),
             QStringLiteral("Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!")},
            {"Abertura do caixa",
             [](const QString &texto) {
                 TFrmAbreCaixa f;
                 Ativa(f);
                 f.EdtValorAbertura->setText(texto);
                 QTest::mouseClick(f.FrameConfirmaCancela->BtnConfirmar, Qt::LeftButton);
                 return TResultado{!f.isVisible(), f.sValor};
             },
             QStringLiteral("'%1' não é um valor de ponto flutuante válido"),
             QStringLiteral("Valor de abertura inválido. O valor deve ser de zero até 99.999.999,99!")},
            {"Preço do produto",
             [](const QString &texto) {
                 TFrmPrecoProd f;
                 Ativa(f);
                 f.EdtPrecoVenda->setText(texto);
                 f.BtnConfirmar->click();
                 const bool aceito = !f.isVisible();
                 const TResultado r{aceito, aceito ? f.EdtPrecoVenda->Value() : 0};
                 f.hide();
                 return r;
             },
             QStringLiteral("É necessário informar o preço do produto!"),
             QStringLiteral("Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!")},
            {"Desconto do item em reais",
             [](const QString &texto) {
                 TFrmRegistraDescAcres f;
                 f.CbxAplicar->setCurrentText(QStringLiteral("Desconto"));
                 f.CbxTipo->setCurrentText(QStringLiteral("Real"));
                 f.EdtValor->setText(texto);
                 f.BtnConfirmar->click();
                 return TResultado{f.result() == int(mrOk), f.xValDesc};
             },
             QStringLiteral("Valor inválido!"),
             QStringLiteral("Desconto inválido. O desconto deve ser de zero até 99.999.999,99!")},
            {"Desconto do fechamento",
             [](const QString &texto) {
                 TFrmValorFormaPag f;
                 Ativa(f);
                 f.EdtDesconto->setText(texto);
                 f.BtnConfirmar->click();
                 return TResultado{f.sOK, f.sValor};
             },
             QStringLiteral("'%1' não é um valor de ponto flutuante válido"),
             QStringLiteral("Desconto inválido. O desconto deve ser de zero até 99.999.999,99!")},
        };
    }
};

} // namespace

// Every amount dialog takes "1.000,00" as one thousand and the bound with its points; one cent beyond it gets
// the bound's message, and points that do not group by threes are no amount.
TEST_F(ValoresDigitadosTest, EveryAmountDialogReadsTheAmountAsTyped) {
    enum TEsperado { Aceito, AlemDoLimite, NaoEhValor };
    const struct {
        const char *Texto;
        TEsperado Esperado;
        double Valor;
    } casos[] = {{"1.000,00", Aceito, 1000},
                 {"2.500", Aceito, 2500},
                 {"12.345,6", Aceito, 12345.6},
                 {"99.999.999,99", Aceito, 99999999.99},
                 {"1000,00", Aceito, 1000},
                 {"100.000.000,00", AlemDoLimite, 0},
                 {"1.000.000.000", AlemDoLimite, 0},
                 {"1.00,00", NaoEhValor, 0},
                 {"10.5", NaoEhValor, 0}};
    for (const TDialogoValor &d : Dialogos()) {
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(d.Nome) + ": " + c.Texto);
            const QString texto = QString::fromUtf8(c.Texto);
            if (c.Esperado == AlemDoLimite) Dialogs.ExpectBox(d.AlemDoLimite);
            if (c.Esperado == NaoEhValor)
                Dialogs.ExpectBox(d.NaoEhValor.contains(QLatin1String("%1")) ? d.NaoEhValor.arg(texto)
                                                                             : d.NaoEhValor);
            const TResultado r = d.Digita(texto);
            Dialogs.VerifyAllShown();
            EXPECT_EQ(r.Aceito, c.Esperado == Aceito);
            EXPECT_DOUBLE_EQ(r.Valor, c.Esperado == Aceito ? c.Valor : 0);
        }
    }
}

// The amount is shown as the amount fields show it: thousand points and two decimals, also once it is left.
TEST_F(ValoresDigitadosTest, AmountsAreShownWithTheirThousandPoints) {
    TFrmSupSangria sangria;
    sangria.sTextoLabel = QStringLiteral("Suprimento no ECF");
    Ativa(sangria);
    EXPECT_EQ(sangria.EdtValor->text(), QStringLiteral("0,00"));
    QTest::keyClicks(sangria.EdtValor, QStringLiteral("1234567,5"));
    QTest::keyClick(sangria.EdtValor, Qt::Key_Return);
    EXPECT_EQ(sangria.EdtValor->text(), QStringLiteral("1.234.567,50"));
    QTest::mouseClick(sangria.BtnConfirmar, Qt::LeftButton);
    EXPECT_TRUE(sangria.vOk);
    EXPECT_DOUBLE_EQ(sangria.sValor, 1234567.5);

    // The price edit takes the points as they are typed and shows the amount with them once left.
    TFrmPrecoProd preco;
    Ativa(preco);
    preco.EdtPrecoVenda->setFocus();
    preco.EdtPrecoVenda->selectAll();
    QTest::keyClicks(preco.EdtPrecoVenda, QStringLiteral("1.250,9"));
    EXPECT_EQ(preco.EdtPrecoVenda->text(), QStringLiteral("1.250,9"));
    preco.BtnConfirmar->click();
    EXPECT_EQ(preco.EdtPrecoVenda->text(), QStringLiteral("1.250,90"));
    EXPECT_DOUBLE_EQ(preco.EdtPrecoVenda->Value(), 1250.9);
    preco.hide();
}
