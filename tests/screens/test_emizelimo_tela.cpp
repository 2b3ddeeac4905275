// The sales screen as it shows: labels and status panels, pictures, the touch panel, the item list of F6
// and the tax burden of a removed item.
#include "test_emizelimo.h"
#include "uDmConexao.h"

#include "DBGrids.h"
#include "SqlExpr.h"
#include "uFrmLiberacao.h"
#include "uFrmListaItensNFCe.h"
#include "uFrmMensageemProd.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QBuffer>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

QByteArray Jpeg(Qt::GlobalColor cor) {
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(cor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPG");
    return bytes;
}

} // namespace

TEST_F(EmiZelimoTest, ShownScreenLabelsAndPanels) {
    EXPECT_EQ(Tela->LbOperador->text(), U("Operador: MARIA"));
    EXPECT_EQ(Tela->LbCaixa->text(), U("Caixa: 001"));
    EXPECT_EQ(Tela->LbTroco->text(), U("0,00"));
    EXPECT_EQ(Tela->Panels[0]->text(), U("Ultimo Zelimo: "));
    EXPECT_EQ(Tela->Panels[1]->text(), U("Operador: MARIA "));
    EXPECT_EQ(Tela->Panels[4]->text(), U("Modulo de Zelimos"));
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
    EXPECT_EQ(Tela->EdtQuant->text(), U("0,000"));
    EXPECT_EQ(Tela->EdtPreco->text(), U("0,00"));
    EXPECT_EQ(Tela->EdtTotalItem->text(), U("0,00"));
    EXPECT_EQ(Tela->EdtTotalCupom->text(), U("0,00"));
    EXPECT_EQ(Tela->LbQtdeItens->text(), U("000"));
    EXPECT_EQ(Dm->PAFECF->Painel, Tela->PnInforma);
    EXPECT_FALSE(Tela->ActFecharMesa->isVisible());
    EXPECT_FALSE(Tela->MnuRecargaPrePago->isVisible());
    EXPECT_EQ(Tela->ImagemProduto(), QString());
    EXPECT_EQ(Tela->DataItensCupom->columnCount(), 5);
    QStringList titulos;
    for (int i = 0; i < 5; ++i)
        titulos << Tela->DataItensCupom->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titulos,
              (QStringList{U("Seq."), U("Descrição Produto"), U("Qtde."), U("Valor U."), U("Total")}));
}

TEST_F(EmiZelimoTest, ProductPictureOrTheSalePicture) {
    ASSERT_TRUE(Folder.Write(U("imagens/fundovenda.jpg"), Jpeg(Qt::blue)));
    ASSERT_TRUE(Folder.Write(U("imagens/0000000000077.jpg"), Jpeg(Qt::red)));
    Digita(U("77"));
    Tela->TimerItensTimer();
    EXPECT_EQ(QFileInfo(Tela->ImagemProduto()).fileName(), U("0000000000077.jpg"));
    EXPECT_FALSE(Tela->ImgProduto->pixmap().isNull());
    Digita(U("88"));
    Tela->TimerItensTimer();
    EXPECT_EQ(QFileInfo(Tela->ImagemProduto()).fileName(), U("fundovenda.jpg"));
}

TEST_F(EmiZelimoTest, CancelledRowsAreRed) {
    Digita(U("77"));
    Tela->TimerItensTimer();
    Digita(U("88"));
    Tela->TimerItensTimer();
    Exec(QStringLiteral("update zelimo_itens set cancelado = 'S' where num_item = 1"));
    Dm->Dados_ZelimoItens(IDZelimo());
    const QVariant cancelado =
        Tela->DataItensCupom->data(Tela->DataItensCupom->index(0, 1), Qt::ForegroundRole);
    const QVariant vendido =
        Tela->DataItensCupom->data(Tela->DataItensCupom->index(1, 1), Qt::ForegroundRole);
    EXPECT_EQ(cancelado.value<QColor>(), QColor(Qt::red));
    EXPECT_NE(vendido.value<QColor>(), QColor(Qt::red));
}

TEST_F(EmiZelimoTest, TouchPanelRunsTheScreensCommands) {
    TFrmEmiZelimoTouch touch;
    touch.TimerItens->stop();
    touch.FormShow();
    touch.TimerItens->stop();
    const QStringList esperados = {U("Menu opções"),  U("Mesas"),       U("Observações"), U("Comandas"),
                                   U("Gaveta"),       U("Imprmir DAV"), U("Cons. Preço"), U("Balança"),
                                   U("Canc. Zelimo"), U("SubTotal"),    U("Reimpressão"), U("Rec.Pré pago"),
                                   U("DAV Servidor"), U("Identificar"), U("Consultar")};
    QStringList textos;
    for (QPushButton *b : touch.findChildren<QPushButton *>())
        textos << b->text();
    for (const QString &t : esperados)
        EXPECT_TRUE(textos.contains(t)) << t.toStdString();
    EXPECT_TRUE(Tela->findChild<QPushButton *>(U("BtnMenuOpcoes")) == nullptr);

    // "SubTotal" runs the closing road, as Alt+F does: with no zelimo it says so.
    int vezes = 0;
    const auto semZelimo = [&](TFrmMensageemProd &f) {
        EXPECT_EQ(f.PnMensagem->text(), U("Não há um zelimo em andamento para fechamento!"));
        ++vezes;
        return int(mrOk);
    };
    Dialogs.ExpectForm<TFrmMensageemProd>(semZelimo);
    Dialogs.ExpectForm<TFrmMensageemProd>(semZelimo);
    auto *subtotal = touch.findChild<QPushButton *>(U("BtnTouch_ActFechamentoNFCe"));
    ASSERT_NE(subtotal, nullptr);
    subtotal->click();
    touch.ActFechamentoNFCe->trigger();
    EXPECT_EQ(vezes, 2);
    ASSERT_NE(touch.findChild<QPushButton *>(U("BtnTeclado")), nullptr);
}

TEST_F(EmiZelimoTest, RestaurantAndTopUpCommandsShowOnlyWhereTheyApply) {
    Dm->PAFECF->gRestaurante = true;
    Dm->PAFECF->sTipoTef = 1;
    TFrmEmiZelimo tela;
    tela.TimerItens->stop();
    tela.FormShow();
    tela.TimerItens->stop();
    EXPECT_TRUE(tela.ActFecharMesa->isVisible());
    EXPECT_TRUE(tela.ActFecharMesa->isEnabled());
    EXPECT_TRUE(tela.MnuRecargaPrePago->isVisible());
    tela.HabilitaAcoes(false);
    EXPECT_FALSE(tela.ActFecharMesa->isEnabled());
    EXPECT_FALSE(tela.ActIncluirNFCe->isEnabled());
    tela.HabilitaAcoes(true);
    EXPECT_TRUE(tela.ActFecharMesa->isEnabled());
    EXPECT_FALSE(tela.ActImprimirDAV->isEnabled());
    EXPECT_TRUE(Tela->PopupMenu1->actions().contains(Tela->MnuFecharZelimoDAV));
}

// The screen offers to reach the integration server only on a till that has one and is not connected to it.
TEST_F(EmiZelimoTest, ServerQuestionOnlyWhereThereIsAServer) {
    {
        TFrmEmiZelimo tela; // no server: no question
        tela.TimerItens->stop();
        tela.FormShow();
        tela.TimerItens->stop();
        EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(U(" | ")).toStdString();
    }
    TSQLConnection servidor; // a server, not connected
    servidor.DriverName = U("PostgreSql");
    gConexaoServidor = &servidor;
    Dialogs.ExpectBox(U("Deseja tentar conectar ao banco de dados do servidor?"), mrNo);
    {
        TFrmEmiZelimo tela;
        tela.TimerItens->stop();
        tela.FormShow();
        tela.TimerItens->stop();
    }
    EXPECT_EQ(Dialogs.Shown().size(), 1);
    // The start has just told the server out of reach: the first opening does not ask again, the next one
    // does.
    MarcaServidorInacessivelAvisado();
    for (int abertura = 0; abertura < 2; ++abertura) {
        TFrmEmiZelimo tela;
        tela.TimerItens->stop();
        if (abertura == 1)
            Dialogs.ExpectBox(U("Deseja tentar conectar ao banco de dados do servidor?"), mrNo);
        tela.FormShow();
        tela.TimerItens->stop();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Dialogs.Shown().size(), abertura == 0 ? 1 : 2);
    }
    gConexaoServidor = nullptr;
}

TEST_F(EmiZelimoTest, RemovingAnItemLowersOnlyTheTotalTaxBurden) {
    Digita(U("3x7896054409988"));
    Tela->TimerItensTimer();
    Digita(U("77"));
    Tela->TimerItensTimer();
    const int id = IDZelimo();
    const QString zelimo = QStringLiteral(" from zelimo where id = %1").arg(id);
    // 17,00 of goods at 10 % national, 5 % state and 2 % municipal.
    EXPECT_NEAR(Scalar(U("select valor_carga_trib") + zelimo).toDouble(), 1.7, 1e-9);

    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
        f.sOk = true;
        return int(mrOk);
    });
    Dialogs.ExpectForm<TFrmListaItensNFCe>([&](TFrmListaItensNFCe &f) {
        EXPECT_EQ(f.sIDZelimo, id);
        f.sNumIem = 1;
        return int(mrOk);
    });
    Tela->ActCancelarItemExecute();
    EXPECT_EQ(ItensGravados(), QStringList{U("2:1,000")});
    EXPECT_NEAR(Scalar(U("select valor_carga_trib") + zelimo).toDouble(), 0.2, 1e-9);
    EXPECT_NEAR(Scalar(U("select val_carga_fed") + zelimo).toDouble(), 1.7, 1e-9);
    EXPECT_NEAR(Scalar(U("select val_carga_est") + zelimo).toDouble(), 0.85, 1e-9);
    EXPECT_NEAR(Scalar(U("select val_carga_mun") + zelimo).toDouble(), 0.34, 1e-9);
    EXPECT_EQ(Tela->LbQtdeItens->text(), U("001"));
    EXPECT_EQ(Tela->EdtTotalCupom->text(), U("2,00"));
    EXPECT_TRUE(Tela->ActCancelarItem->isEnabled());

    // No item chosen, or no authorisation: nothing changes.
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
        f.sOk = true;
        return int(mrOk);
    });
    Dialogs.ExpectForm<TFrmListaItensNFCe>([](TFrmListaItensNFCe &) { return int(mrCancel); });
    Tela->ActCancelarItemExecute();
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &) { return int(mrCancel); });
    Tela->ActCancelarItemExecute();
    EXPECT_EQ(ItensGravados(), QStringList{U("2:1,000")});
}

TEST_F(EmiZelimoTest, RemovingAnItemWaitsForTheQueueAndNeedsAZelimo) {
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
        f.sOk = true;
        return int(mrOk);
    });
    Dialogs.ExpectBox(U("Não há cupom em aberto no ECF!"));
    EXPECT_THROW(Tela->ActCancelarItemExecute(), EAbort);
    Digita(U("77"));
    QString vista;
    Dialogs.ExpectForm<TFrmMensageemProd>([&](TFrmMensageemProd &f) {
        vista = f.PnMensagem->text();
        return int(mrCancel);
    });
    EXPECT_THROW(Tela->ActCancelarItemExecute(), EAbort);
    EXPECT_EQ(vista, U("Aguarde a impressão de todos os itens!"));
    EXPECT_EQ(Tela->CdsListaProd().size(), 1u);
}

TEST_F(EmiZelimoTest, DrawerOpensOnlyWithTheAuthorisation) {
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &) { return int(mrCancel); });
    Tela->ActAcionarGavetaExecute();
}
