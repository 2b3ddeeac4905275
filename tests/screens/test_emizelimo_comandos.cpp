// The sales screen's commands: the key table, Esc, the price and discount dialogs of an entry, the
// product search, the item note, the discount flag and the refusal message of the queue.
#include "test_emizelimo.h"

#include "uFrmMensageemProd.h"
#include "uFrmPrecoProd.h"
#include "uFrmProdutos.h"
#include "uFrmRegistraDescAcres.h"
#include "uFrmZelimoObservacao.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

class Watchdog {
public:
    explicit Watchdog(int ms = 20000) {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            ADD_FAILURE() << "watchdog: the case hung";
            QApplication::closeAllWindows();
        });
        FTimer.start(ms);
    }

private:
    QTimer FTimer;
};

} // namespace

TEST_F(EmiZelimoTest, KeyTableWithNoTwoEnabledCommandsOnOneKey) {
    const QMap<QString, QString> teclas = {
        {U("ActIncluirNFCe"), U("F2")},
        {U("MnuAlterarValorItens"), U("F3")},
        {U("ActConsultaProd"), U("F4")},
        {U("ActCancelarNFCe"), U("F5")},
        {U("ActCancelarItem"), U("F6")},
        {U("ActConsultaPreco"), U("F7")},
        {U("ActIdentifica"), U("F8")},
        {U("MnuFecharZelimoDAV"), U("F9")},
        {U("MnuReimprimir"), U("F10")},
        {U("ActLePesoBalanca"), U("F11")},
        {U("ActIncluirObservacaoProduto"), U("Ins")},
        {U("ActAcionarGaveta"), U("Alt+A")},
        {U("ActFecharMesa"), U("Alt+D")},
        {U("ActFechamentoNFCe"), U("Alt+F")},
        {U("ActTEFAdm"), U("Alt+G")},
        {U("MnuImportarZelimo"), U("Alt+I")},
        {U("ActListaComandas"), U("Alt+P")},
        {U("MnuRecargaPrePago"), U("Alt+R")},
        {U("ActEncerrar"), U("Alt+S")},
        {U("ActAtivaDescItem"), U("Alt+Z")},
        {U("ActConsultaContaCorrente"), U("Alt+F8")},
        {U("MnuImprimirDAVServidor"), U("Alt+F9")},
    };
    QMap<QString, QString> vistas;
    for (QAction *acao : Tela->Acoes())
        if (!acao->shortcut().isEmpty() && acao->isEnabled())
            vistas[acao->objectName()] = acao->shortcut().toString();
    for (auto it = teclas.begin(); it != teclas.end(); ++it) {
        // The tables and top-up commands are off outside a restaurant and a top-up terminal.
        if (it.key() == U("ActFecharMesa") || it.key() == U("MnuRecargaPrePago")) continue;
        EXPECT_EQ(vistas.value(it.key()), it.value()) << it.key().toStdString();
    }
    for (int habilitar = 0; habilitar < 2; ++habilitar) {
        Tela->HabilitaAcoes(habilitar == 1);
        QMap<QString, QString> dono;
        for (QAction *acao : Tela->actions()) {
            if (acao->shortcut().isEmpty() || !acao->isEnabled()) continue;
            const QString tecla = acao->shortcut().toString();
            EXPECT_FALSE(dono.contains(tecla))
                << tecla.toStdString() << " " << dono.value(tecla).toStdString() << " "
                << acao->objectName().toStdString();
            dono[tecla] = acao->objectName();
        }
    }
    // Every command, menu items included, belongs to the screen, or its key would never fire.
    for (QAction *acao : Tela->Acoes())
        EXPECT_TRUE(Tela->actions().contains(acao)) << acao->objectName().toStdString();
}

TEST_F(EmiZelimoTest, KeysReachTheirCommands) {
    Watchdog cao;
    Tela->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Tela.get()));
    Tela->EdtProduto->setFocus();
    Dialogs.ExpectBox(U("É necessário abrir o cupom para ativar o desconto no item!"));
    QTest::keyClick(Tela.get(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_FALSE(Tela->xAtivaDesconto);
    QTest::keyClick(Tela.get(), Qt::Key_F2);
    EXPECT_GT(IDZelimo(), 0);
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Ocupado!"));
    QTest::keyClick(Tela.get(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(Tela->xAtivaDesconto);
    // F2 again keeps the zelimo on the screen.
    const int id = IDZelimo();
    QTest::keyClick(Tela.get(), Qt::Key_F2);
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_FALSE(Tela->xAtivaDesconto == false);
    // The manager's administrative function waits for the open zelimo.
    Dialogs.ExpectBox(U("Existe uma NFCe em aberto. Cancele ou finalize antes de usar esta opção!"));
    QTest::keyClick(Tela.get(), Qt::Key_G, Qt::AltModifier);
    Dialogs.ExpectBox(U("É necessário incluir um item no cupom"));
    QTest::keyClick(Tela.get(), Qt::Key_Insert);
    Dialogs.ExpectBox(U("Não há balança configurada no sistema. Verifique1"));
    QTest::keyClick(Tela.get(), Qt::Key_F11);
    QTest::keyClick(Tela.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(Tela->isVisible());
}

TEST_F(EmiZelimoTest, EscLeavesOnlyFromTheCodeFieldAfterTheQuestion) {
    Watchdog cao;
    Tela->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Tela.get()));
    Tela->EdtProduto->setFocus();
    const QString pergunta = U("Deseja realmente sair da Tela de Venda ?");
    Dialogs.ExpectBox(pergunta, mrNo).WithCaption(U("Atenção"));
    QTest::keyClick(Tela->EdtProduto, Qt::Key_Escape);
    EXPECT_TRUE(Tela->isVisible());
    ASSERT_EQ(Dialogs.Shown().size(), 1);
    EXPECT_EQ(Dialogs.Shown().last().DefaultButton, mrNo);
    // Elsewhere Esc does nothing.
    Tela->DBGrid1->setFocus();
    QTest::keyClick(Tela->DBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(Tela->isVisible());
    Tela->EdtProduto->setFocus();
    Dialogs.ExpectBox(pergunta, mrYes);
    QTest::keyClick(Tela->EdtProduto, Qt::Key_Escape);
    EXPECT_FALSE(Tela->isVisible());
    EXPECT_EQ(Dialogs.Shown().size(), 2);
}

TEST_F(EmiZelimoTest, ARefusedCodeShowsItsMessageOnceAndLeavesTheQueue) {
    Digita(U("9999999999999"));
    Digita(U("77"));
    QString vista;
    Dialogs.ExpectForm<TFrmMensageemProd>([&](TFrmMensageemProd &f) {
        vista = f.PnMensagem->text();
        return int(mrCancel);
    });
    Tela->TimerItensTimer();
    EXPECT_EQ(vista, U("Produto não cadastrado!"));
    ASSERT_EQ(Tela->CdsListaProd().size(), 1u);
    Tela->TimerItensTimer();
    EXPECT_EQ(ItensGravados(), QStringList{U("2:1,000")});
}

TEST_F(EmiZelimoTest, ProductSearchAppendsTheBarcodeToTheField) {
    Dialogs.ExpectForm<TFrmProdutos>([](TFrmProdutos &f) {
        EXPECT_EQ(f.sIDProd, 0);
        f.sIDProd = 2;
        return int(mrOk);
    });
    Tela->EdtProduto->setText(U("3x"));
    Tela->ActConsultaProdExecute();
    ASSERT_EQ(Tela->CdsListaProd().size(), 1u);
    EXPECT_EQ(Tela->CdsListaProd().front(), U("3x0000000000077"));
    // No choice: nothing queued.
    Dialogs.ExpectForm<TFrmProdutos>([](TFrmProdutos &) { return int(mrCancel); });
    Tela->ActConsultaProdExecute();
    EXPECT_EQ(Tela->CdsListaProd().size(), 1u);
}
