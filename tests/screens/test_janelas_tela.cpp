// Every window a cashier opens fits a 1024 x 768 screen: its size and its minimum size, and no control of it
// lies outside it (or outside the panel that holds it), as each form first shows on a real till database.
#include "DialogosTest.h"
#include "test_emizelimo.h"
#include "test_principal_fixture.h"

#include "uFormSenhaAdmin.h"
#include "uFrmAbreCaixa.h"
#include "uFrmAbreComanda.h"
#include "uFrmAltItemZelimo.h"
#include "uFrmClientes.h"
#include "uFrmConfiguracoes.h"
#include "uFrmCupomAbastecimento.h"
#include "uFrmCupomDAVPV.h"
#include "uFrmCupomDAVSRV.h"
#include "uFrmDadosPOS.h"
#include "uFrmEmiZelimo.h"
#include "uFrmFechaMesa.h"
#include "uFrmFecharCupom.h"
#include "uFrmGeraUF.h"
#include "uFrmImpZelimo.h"
#include "uFrmJsonScantech.h"
#include "uFrmLiberacao.h"
#include "uFrmListaItensNFCe.h"
#include "uFrmLoginUsuario.h"
#include "uFrmMensageemProd.h"
#include "uFrmMunicipio.h"
#include "uFrmNFCeEmitida.h"
#include "uFrmPesquisaContaCorrente.h"
#include "uFrmPixOnline.h"
#include "uFrmPrecoProd.h"
#include "uFrmPrecoProduto.h"
#include "uFrmProdutos.h"
#include "uFrmQrCode.h"
#include "uFrmRecargaPre.h"
#include "uFrmRegistraDescAcres.h"
#include "uFrmRelSangria.h"
#include "uFrmResumoCaixa.h"
#include "uFrmSenhaMaster.h"
#include "uFrmSupSangria.h"
#include "uFrmValorFormaPag.h"
#include "uFrmVendasCli.h"
#include "uFrmZelimoObservacao.h"
#include "uFuncoesPAFECF.h"

#include <functional>
#include <memory>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <vector>

namespace {

const QSize kTela(1024, 768);

struct TJanelaTela {
    const char *Nome;
    std::function<std::unique_ptr<QWidget>()> Cria;
    // The boxes the form shows as it opens on a till without its rows or its server (a part of each text).
    std::vector<const char *> Avisos = {};
};

template <class TForm> std::unique_ptr<QWidget> Cria() {
    return std::make_unique<TForm>();
}

std::string Texto(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Whether the widget sits in the scrolled content of a scroll area (there, lying outside is scrolling).
bool Rolado(const QWidget *w, const QWidget *janela) {
    for (const QWidget *p = w->parentWidget(); p && p != janela; p = p->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p)
            return true;
    return false;
}

// The shown controls that lie outside their parent's rectangle (so outside what the window shows).
QStringList ForaDoLugar(QWidget &janela) {
    QStringList fora;
    for (QWidget *w : janela.findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(&janela) || Rolado(w, &janela)) continue;
        const QWidget *pai = w->parentWidget();
        if (!pai->rect().contains(w->geometry()))
            fora << QStringLiteral("%1 (%2) %3,%4 %5x%6 in %7 %8x%9")
                        .arg(w->objectName(), QLatin1String(w->metaObject()->className()))
                        .arg(w->x())
                        .arg(w->y())
                        .arg(w->width())
                        .arg(w->height())
                        .arg(pai->objectName())
                        .arg(pai->width())
                        .arg(pai->height());
    }
    return fora;
}

void ConfereJanela(const char *nome, QWidget &janela) {
    SCOPED_TRACE(nome);
    janela.show();
    QApplication::processEvents();
    EXPECT_LE(janela.width(), kTela.width());
    EXPECT_LE(janela.height(), kTela.height());
    EXPECT_LE(janela.minimumWidth(), kTela.width());
    EXPECT_LE(janela.minimumHeight(), kTela.height());
    const QSize minimo = janela.minimumSizeHint();
    EXPECT_LE(minimo.width(), kTela.width());
    EXPECT_LE(minimo.height(), kTela.height());
    EXPECT_EQ(ForaDoLugar(janela), QStringList{});
    janela.hide();
}

class JanelasTelaTest : public DialogosTest {};

const TJanelaTela kJanelas[] = {
    {"TFormSenhaAdmin", Cria<TFormSenhaAdmin>},
    {"TFrmAbreCaixa", Cria<TFrmAbreCaixa>},
    {"TFrmAbreComanda", Cria<TFrmAbreComanda>},
    {"TFrmAltItemZelimo", Cria<TFrmAltItemZelimo>},
    {"TFrmClientes", Cria<TFrmClientes>},
    {"TFrmConfiguracoes", Cria<TFrmConfiguracoes>},
    {"TFrmCupomAbastecimento", Cria<TFrmCupomAbastecimento>},
    {"TFrmCupomDAVPV", Cria<TFrmCupomDAVPV>},
    {"TFrmCupomDAVSRV",
     Cria<TFrmCupomDAVSRV>,
     {"Servidor de integração não configurado"}},
    {"TFrmDadosPOS",
     Cria<TFrmDadosPOS>,
     {"É necessário cadastrar a bandeira para o tipo de operação selecionado!"}},
    {"TFrmFechaMesa", Cria<TFrmFechaMesa>},
    {"TFrmGeraUF", Cria<TFrmGeraUF>},
    {"TFrmImpZelimo", Cria<TFrmImpZelimo>},
    {"TFrmJsonScantech", Cria<TFrmJsonScantech>},
    {"TFrmLiberacao", Cria<TFrmLiberacao>},
    {"TFrmListaItensNFCe", Cria<TFrmListaItensNFCe>},
    {"TFrmLoginUsuario", Cria<TFrmLoginUsuario>},
    {"TFrmMensageemProd", Cria<TFrmMensageemProd>},
    {"TFrmMunicipio", Cria<TFrmMunicipio>},
    {"TFrmNFCeEmitida", Cria<TFrmNFCeEmitida>},
    {"TfrmPesquisaContaCorrente", Cria<TfrmPesquisaContaCorrente>},
    {"TFrmPixOnline", Cria<TFrmPixOnline>},
    {"TFrmPrecoProd", Cria<TFrmPrecoProd>},
    {"TFrmPrecoProduto", Cria<TFrmPrecoProduto>},
    {"TFrmProdutos", Cria<TFrmProdutos>},
    {"TFrmQrCode", Cria<TFrmQrCode>},
    {"TFrmRecargaPre", Cria<TFrmRecargaPre>},
    {"TFrmRegistraDescAcres", Cria<TFrmRegistraDescAcres>},
    {"TFrmRelSangria", Cria<TFrmRelSangria>},
    {"TFrmResumoCaixaResumido", Cria<TFrmResumoCaixaResumido>},
    {"TfrmResumoCaixaDetalhado", Cria<TfrmResumoCaixaDetalhado>},
    {"TFrmSenhaMaster", Cria<TFrmSenhaMaster>},
    {"TFrmSupSangria", Cria<TFrmSupSangria>},
    {"TFrmValorFormaPag", Cria<TFrmValorFormaPag>},
    {"TFrmVendasCli", Cria<TFrmVendasCli>},
    {"TfrmZelimoObservacao", Cria<TfrmZelimoObservacao>},
};

} // namespace

TEST_F(JanelasTelaTest, EveryDialogFitsTheScreen) {
    for (const TJanelaTela &j : kJanelas) {
        for (const char *aviso : j.Avisos)
            Dialogs.ExpectBox(QString::fromUtf8(aviso)).Containing();
        std::unique_ptr<QWidget> janela = j.Cria();
        ConfereJanela(j.Nome, *janela);
    }
}

class JanelaPrincipalTelaTest : public PrincipalZelimoTest {};

TEST_F(JanelaPrincipalTelaTest, MainWindowFitsTheScreen) {
    CriaJanela();
    Janela->show();
    QApplication::processEvents();
    // Creation maximises it on the screen it opens on.
    EXPECT_TRUE(Janela->isMaximized());
    const QScreen *tela = Janela->screen();
    ASSERT_NE(tela, nullptr);
    EXPECT_TRUE(tela->availableGeometry().contains(Janela->frameGeometry()))
        << Texto(Janela->frameGeometry()) << " on " << Texto(tela->availableGeometry());
    // Brought down to a 1024 x 768 screen, it takes that size and shows every control inside it.
    Janela->showNormal();
    Janela->resize(kTela);
    QApplication::processEvents();
    ConfereJanela("TFrmPrincipalZelimo", *Janela);
    EXPECT_EQ(Janela->size(), kTela);
    // The ribbon's groups wrap to fit: nothing of it needs scrolling to be reached.
    auto *ribbon = Janela->findChild<QScrollArea *>(QStringLiteral("RolagemRibbon"));
    ASSERT_NE(ribbon, nullptr);
    EXPECT_FALSE(ribbon->horizontalScrollBar()->isVisible());
    for (QToolButton *b : Janela->findChildren<QToolButton *>())
        EXPECT_TRUE(
            QRect(QPoint(), Janela->size()).contains(QRect(b->mapTo(Janela.get(), QPoint()), b->size())))
            << b->objectName().toStdString();
}

// The sales screens and the closing screen, shown on a zelimo of the fixture as the sale opens them.
class JanelasVendaTelaTest : public EmiZelimoTest {};

TEST_F(JanelasVendaTelaTest, SalesAndClosingScreensFitTheScreen) {
    ConfereJanela("TFrmEmiZelimo", *Tela);
    {
        TFrmEmiZelimoTouch touch;
        ConfereJanela("TFrmEmiZelimoTouch", touch);
    }
    Tela->show();
    Digita(QStringLiteral("2x7896054409988"));
    Tela->TimerItensTimer();
    ASSERT_GT(IDZelimo(), 0);
    TFrmFecharCupom fechamento;
    fechamento.Timer1->stop();
    ConfereJanela("TFrmFecharCupom", fechamento);
}
