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
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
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

// A screen that opens maximised, brought to a 1024 x 768 screen.
static void NaTelaMenor(QWidget &janela) {
    janela.show();
    janela.showNormal();
    janela.resize(kTela);
}

TEST_F(JanelasVendaTelaTest, SalesAndClosingScreensFitTheScreen) {
    NaTelaMenor(*Tela);
    ConfereJanela("TFrmEmiZelimo", *Tela);
    {
        TFrmEmiZelimoTouch touch;
        NaTelaMenor(touch);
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

namespace {

// Where a control lies in its window.
QRect NaJanela(const QWidget *w) {
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

// The key bar's commands: the key each button names and the command it runs.
const struct {
    const char *Tecla;
    QAction *TFrmEmiZelimo::*Acao;
} kTeclasVenda[] = {
    {"F2", &TFrmEmiZelimo::ActIncluirNFCe},
    {"F3", &TFrmEmiZelimo::MnuAlterarValorItens},
    {"F4", &TFrmEmiZelimo::ActConsultaProd},
    {"F5", &TFrmEmiZelimo::ActCancelarNFCe},
    {"F6", &TFrmEmiZelimo::ActCancelarItem},
    {"F7", &TFrmEmiZelimo::ActConsultaPreco},
    {"F8", &TFrmEmiZelimo::ActIdentifica},
    {"F9", &TFrmEmiZelimo::MnuFecharZelimoDAV},
    {"F10", &TFrmEmiZelimo::MnuReimprimir},
    {"F11", &TFrmEmiZelimo::ActLePesoBalanca},
    {"Insert", &TFrmEmiZelimo::ActIncluirObservacaoProduto},
    {"Alt+A", &TFrmEmiZelimo::ActAcionarGaveta},
    {"Alt+D", &TFrmEmiZelimo::ActFecharMesa},
    {"Alt+F", &TFrmEmiZelimo::ActFechamentoNFCe},
    {"Alt+G", &TFrmEmiZelimo::ActTEFAdm},
    {"Alt+I", &TFrmEmiZelimo::MnuImportarZelimo},
    {"Alt+P", &TFrmEmiZelimo::ActListaComandas},
    {"Alt+R", &TFrmEmiZelimo::MnuRecargaPrePago},
    {"Alt+S", &TFrmEmiZelimo::ActEncerrar},
    {"Alt+Z", &TFrmEmiZelimo::ActAtivaDescItem},
    {"Alt+F8", &TFrmEmiZelimo::ActConsultaContaCorrente},
    {"Alt+F9", &TFrmEmiZelimo::MnuImprimirDAVServidor},
};

// The sales screen as a cashier sees it on a till's display: filling it, the items taking the room, total
// and change in large type beside them, every command on the key bar with its key and inside the window.
// ZELIMO_CAPTURAS names a folder for the screenshots.
// primeira: the screen's first show, which maximises it.
void ConfereTelaVenda(TFrmEmiZelimo &tela, const QSize &tamanho, const char *nome, bool primeira) {
    SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                     .arg(QLatin1String(nome))
                     .arg(tamanho.width())
                     .arg(tamanho.height())
                     .toStdString());
    tela.show();
    QApplication::processEvents();
    if (primeira) {
        // It opens maximised over the work area of its screen.
        EXPECT_TRUE(tela.isMaximized());
        ASSERT_NE(tela.screen(), nullptr);
        const QRect area = tela.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(tela.frameGeometry()))
            << Texto(tela.frameGeometry()) << " on " << Texto(area);
        EXPECT_GE(tela.frameGeometry().width() * tela.frameGeometry().height(),
                  area.width() * area.height() * 95 / 100);
    }
    // On a till's screen of that size.
    tela.showNormal();
    tela.resize(tamanho);
    // The type scaled to the new size lays the screen out once more.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(tela.size(), tamanho);
    EXPECT_EQ(ForaDoLugar(tela), QStringList{});

    const QRect grade = NaJanela(tela.DBGrid1);
    EXPECT_GE(grade.width(), tamanho.width() * 55 / 100) << Texto(grade);
    EXPECT_GE(grade.height(), tamanho.height() * 35 / 100) << Texto(grade);
    const struct {
        QLabel *Rotulo;
        int MinimoPx;
    } grandes[] = {{tela.EdtTotalCupom, 56}, {tela.LbTroco, 42}, {tela.PnInforma, 34}};
    for (const auto &g : grandes) {
        SCOPED_TRACE(g.Rotulo->objectName().toStdString());
        EXPECT_GE(QFontInfo(g.Rotulo->font()).pixelSize(), g.MinimoPx);
        EXPECT_GE(g.Rotulo->height(), g.MinimoPx);
        EXPECT_TRUE(g.Rotulo->isVisible());
        EXPECT_TRUE(QRect(QPoint(), tamanho).contains(NaJanela(g.Rotulo)));
    }
    // The total and the change stand beside the items, the whole total readable.
    for (QLabel *valor : {tela.EdtTotalCupom, tela.LbTroco}) {
        EXPECT_GE(NaJanela(valor).left(), grade.right()) << valor->objectName().toStdString();
        EXPECT_GE(valor->contentsRect().width(),
                  QFontMetrics(valor->font()).horizontalAdvance(QStringLiteral("99.999,99")))
            << valor->objectName().toStdString();
    }

    for (const auto &t : kTeclasVenda) {
        QAction *acao = tela.*t.Acao;
        SCOPED_TRACE(t.Tecla);
        auto *botao = tela.findChild<QPushButton *>(QStringLiteral("BtnTecla_") + acao->objectName());
        ASSERT_NE(botao, nullptr);
        EXPECT_TRUE(botao->text().startsWith(QLatin1String(t.Tecla) + QStringLiteral(" - ")))
            << botao->text().toStdString();
        EXPECT_EQ(acao->shortcut(), QKeySequence(QLatin1String(t.Tecla)));
        // Shown where its command is (the tables and the top-ups only where they apply).
        EXPECT_EQ(botao->isVisible(), acao->isVisible());
        if (botao->isVisible()) {
            EXPECT_TRUE(QRect(QPoint(), tamanho).contains(NaJanela(botao))) << Texto(NaJanela(botao));
        }
    }
    // No command of the screen with a key is left off the bar, but those that do nothing.
    for (QAction *acao : tela.Acoes()) {
        if (acao->shortcut().isEmpty() || !acao->isEnabled()) continue;
        EXPECT_NE(tela.findChild<QPushButton *>(QStringLiteral("BtnTecla_") + acao->objectName()), nullptr)
            << acao->objectName().toStdString();
    }

    // What the screen shows is what it paints: the total's box in its colour.
    const QImage imagem = tela.grab().toImage();
    ASSERT_EQ(imagem.size(), tamanho);
    const QRect total = NaJanela(tela.EdtTotalCupom);
    EXPECT_EQ(imagem.pixelColor(total.left() + 2, total.top() + 2), QColor(0x0b, 0x3d, 0x91));
    if (const QString pasta = qEnvironmentVariable("ZELIMO_CAPTURAS"); !pasta.isEmpty())
        imagem.save(QDir(pasta).filePath(QStringLiteral("%1-%2x%3.png")
                                             .arg(QLatin1String(nome))
                                             .arg(tamanho.width())
                                             .arg(tamanho.height())));
    tela.hide();
}

} // namespace

TEST_F(JanelasVendaTelaTest, SalesScreenAtTheTillsScreenSizes) {
    Digita(QStringLiteral("2x7896054409988"));
    Tela->TimerItensTimer();
    Digita(QStringLiteral("77"));
    Tela->TimerItensTimer();
    ASSERT_GT(IDZelimo(), 0);
    EXPECT_EQ(Tela->EdtTotalCupom->text(), QStringLiteral("12,00"));
    for (const QSize tamanho : {QSize(1024, 768), QSize(1366, 768)}) {
        ConfereTelaVenda(*Tela, tamanho, "TFrmEmiZelimo", tamanho.width() == 1024);
        TFrmEmiZelimoTouch touch;
        touch.TimerItens->stop();
        touch.FormShow();
        touch.TimerItens->stop();
        ConfereTelaVenda(touch, tamanho, "TFrmEmiZelimoTouch", true);
        // The touch panel's buttons are large enough for a finger, and inside the window.
        for (QPushButton *b : touch.findChildren<QPushButton *>()) {
            if (!b->objectName().startsWith(QStringLiteral("BtnTouch_")) || !b->isVisible()) continue;
            EXPECT_GE(b->height(), 48) << b->objectName().toStdString();
            EXPECT_GE(b->width(), 90) << b->objectName().toStdString();
            EXPECT_GE(b->width() - 4, b->fontMetrics().horizontalAdvance(b->text()))
                << b->text().toStdString();
        }
    }
}
