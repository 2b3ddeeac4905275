// The sales screen's entry dialogs: the price of a product without one, the discount of the next item and
// the item note.
#include "test_emizelimo.h"

#include "uFrmPrecoProd.h"
#include "uFrmRegistraDescAcres.h"
#include "uFrmZelimoObservacao.h"
#include "uLibrary.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TEST_F(EmiZelimoTest, AProductWithoutPriceAsksForIt) {
    Digita(U("3x55555"));
    Dialogs.ExpectForm<TFrmPrecoProd>([](TFrmPrecoProd &f) {
        f.EdtPrecoVenda->SetValue(2.5);
        return int(mrOk);
    });
    QString mensagem;
    EXPECT_TRUE(Entrada(mensagem)) << mensagem.toStdString();
    EXPECT_EQ(ItensGravados(), QStringList{U("7:3,000")});
    EXPECT_DOUBLE_EQ(Scalar(U("select valor from zelimo_itens")).toDouble(), 2.5);
}

TEST_F(EmiZelimoTest, DiscountOnTheNextItem) {
    const struct {
        const char *Aplicar, *Tipo, *Valor;
        double Desconto, Acrescimo;
    } casos[] = {
        {"Desconto", "Real", "1,50", 1.5, 0},
        {"Desconto", "Percentual", "10", 1.5, 0}, // 10 % of 3 x 5,00
        {"Acrescimo", "Percentual", "20", 0, 3},
    };
    Tela->ActIncluirNFCeExecute();
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Aplicar) + " " + c.Tipo);
        Tela->ActAtivaDescItemExecute();
        ASSERT_TRUE(Tela->xAtivaDesconto);
        Digita(U("3x7896054409988"));
        QString descricao;
        Dialogs.ExpectForm<TFrmRegistraDescAcres>([&](TFrmRegistraDescAcres &f) {
            descricao =
                f.LbDescricao->text() + U("|") + f.LbQuantidade->text() + U("|") + f.LbValorUnit->text();
            f.CbxAplicar->setCurrentText(QString::fromLatin1(c.Aplicar));
            f.CbxTipo->setCurrentText(QString::fromLatin1(c.Tipo));
            f.EdtValor->setText(QString::fromLatin1(c.Valor));
            f.Confirmar();
            return int(mrOk);
        });
        QString mensagem;
        EXPECT_TRUE(Entrada(mensagem)) << mensagem.toStdString();
        EXPECT_EQ(descricao, U("PRODUTO 1|3,000|5,00"));
        EXPECT_FALSE(Tela->xAtivaDesconto);
        EXPECT_EQ(Tela->xValDesc, 0);
        EXPECT_EQ(Tela->xValAcres, 0);
        TClientDataSet *itens = Dm->CdsZelimoItens;
        itens->Last();
        EXPECT_DOUBLE_EQ(itens->FieldByName(U("DESCONTO"))->AsFloat(), c.Desconto);
        EXPECT_DOUBLE_EQ(itens->FieldByName(U("ACRESCIMO"))->AsFloat(), c.Acrescimo);
    }
}

TEST_F(EmiZelimoTest, ItemNoteEditsTheNoteRowOfTheCurrentItem) {
    Dm->sZelIncObs = U("T");
    Digita(U("77"));
    Tela->TimerItensTimer();
    ASSERT_EQ(ItensGravados().size(), 1);
    EXPECT_EQ(Scalar(U("select observacao from zelimo_item_observacao")).toString(), U("SEM OBSERVACOES"));
    Dialogs.ExpectForm<TfrmZelimoObservacao>([](TfrmZelimoObservacao &f) {
        f.MmObservacao->setPlainText(U("SEM CEBOLA"));
        f.Ok();
        return int(mrOk);
    });
    Tela->ActIncluirObservacaoProdutoExecute();
    EXPECT_EQ(Scalar(U("select observacao from zelimo_item_observacao")).toString(), U("SEM CEBOLA"));
    // Without note rows the command does nothing.
    Dm->sZelIncObs = U("F");
    Tela->ActIncluirObservacaoProdutoExecute();
}
