// The main window: creation, the ribbon, the shortcuts, the status panels and the window events.
#include "uFrmPrincipalZelimo.h"

#include "EventGuard.h"
#include "Forms.h"
#include "Paths.h"
#include "uFrmPrincipalZelimoCriacao.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor before the creation steps run, so code they call can already reach the
// window. The destructor resets it only if it still points to the window being destroyed.
TFrmPrincipalZelimo *FrmPrincipalZelimo = nullptr;

namespace {

using T = TFrmPrincipalZelimo;
using TComando = void (TFrmPrincipalZelimo::*)();

// The actions with a keyboard shortcut: member, name, caption, key, handler. Alt+X belongs to no ribbon
// item, yet it is an action of the window like the others.
struct TDefAcao {
    // A pointer to member, so that one loop in CriaAcoes can create each action and store it in
    // its own field.
    QAction *TFrmPrincipalZelimo::*Membro;
    const char *Nome;
    const char *Legenda;
    Qt::Key Tecla;
    TComando Comando;
};
// Tecla holds the bare letter and CriaAcoes adds Alt. The "Alt+O" inside a caption is plain text,
// so a changed key needs its caption changed by hand.
const TDefAcao kAcoes[] = {
    {&T::ActAbreCaixa, "ActAbreCaixa", "Abre Caixa - Alt+O", Qt::Key_O, &T::ActAbreCaixaExecute},
    {&T::ActFechaCaixa, "ActFechaCaixa", "Fecha Caixa - Alt+P", Qt::Key_P, &T::ActFechaCaixaExecute},
    {&T::ActSuprimento, "ActSuprimento", "Lançar Suprimento - Alt+T", Qt::Key_T, &T::btSuprimentoClick},
    {&T::ActSangria, "ActSangria", "Efetuar Sangria - Alt+R", Qt::Key_R, &T::btSangriaClick},
    {&T::ActNFCe, "ActNFCe", "Emissão de Zelimos - Alt+V", Qt::Key_V, &T::btVendasClick},
    {&T::ActEncerrar, "ActEncerrar", "Fechar Aplicação - Alt+S", Qt::Key_S, &T::ActEncerrarExecute},
    {&T::ActAlteraIPServer, "ActAlteraIPServer", "Alterar IP Servidor", Qt::Key_X,
     &T::ActAlteraIPServerExecute},
};

// One ribbon item: its group, member, name, caption, and either the action it shows or its own handler.
enum TGrupo { gMovimentoCaixa, gMenuPAFECF, gSistema };
// Acao and Comando are alternatives: with Acao set, Comando is not looked at. With both null the
// item has no handler of its own, as with dxBarSubItem3, which opens a menu instead.
struct TDefBotao {
    TGrupo Grupo;
    QToolButton *TFrmPrincipalZelimo::*Membro;
    const char *Nome;
    const char *Legenda;
    QAction *TFrmPrincipalZelimo::*Acao; // nullptr: a plain item with its handler
    TComando Comando;
};
// The order of the rows within a group is the order of its items on screen. Items that show a
// shared action leave the caption empty, because the button takes its text from the action.
const TDefBotao kBotoes[] = {
    {gMovimentoCaixa, &T::dxBarLargeButton8, "dxBarLargeButton8", "", &T::ActAbreCaixa, nullptr},
    {gMovimentoCaixa, &T::dxBarLargeButton15, "dxBarLargeButton15", "", &T::ActFechaCaixa, nullptr},
    {gMovimentoCaixa, &T::dxBarLargeButton23, "dxBarLargeButton23",
     "Imprimir Relatorio de fechamento de Caixa", nullptr, &T::ImprimeFechamentoCaixaClick},
    {gMovimentoCaixa, &T::dxBarSubItem3, "dxBarSubItem3", "Imprimir Resumo de movimento de caixa", nullptr,
     nullptr},
    {gMovimentoCaixa, &T::dxBarLargeButton30, "dxBarLargeButton30", "Motivo Sangria", nullptr,
     &T::MotivoSangriaClick},
    {gMenuPAFECF, &T::dxBarLargeButton4, "dxBarLargeButton4", "", &T::ActSuprimento, nullptr},
    {gMenuPAFECF, &T::dxBarLargeButton6, "dxBarLargeButton6", "", &T::ActSangria, nullptr},
    {gMenuPAFECF, &T::dxBarLargeButton5, "dxBarLargeButton5", "", &T::ActNFCe, nullptr},
    {gSistema, &T::dxBarLargeButton27, "dxBarLargeButton27", "Procurar Atualização", nullptr,
     &T::ProcurarAtualizacaoClick},
    {gSistema, &T::dxBarLargeButton28, "dxBarLargeButton28", "Configuração", nullptr, &T::ConfiguracaoClick},
    {gSistema, &T::dxBarLargeButton31, "dxBarLargeButton31", "Vendas por cliente", nullptr,
     &T::VendasPorClienteClick},
    {gSistema, &T::dxBarLargeButton32, "dxBarLargeButton32", "Movimento de caixa", nullptr,
     &T::MovimentoCaixaClick},
    {gSistema, &T::dxBarLargeButton33, "dxBarLargeButton33", "Movto Caixa Periodo", nullptr,
     &T::MovimentoCaixaPeriodoClick},
    {gSistema, &T::dxBarButton4, "dxBarButton4", "Enviar dados servidor", nullptr,
     &T::EnviarDadosServidorClick},
    {gSistema, &T::dxBarButton6, "dxBarButton6", "Atualizar dados caixa", nullptr,
     &T::AtualizarDadosCaixaClick},
    {gSistema, &T::dxBarLargeButton17, "dxBarLargeButton17", "", &T::ActEncerrar, nullptr},
};

// Indexed by the value of TGrupo, so the titles must stay in the order of the enum.
const char *const kGrupos[] = {"Movimento de Caixa", "Menu PAF-ECF", "Sistema"};

} // namespace

// One set of hooks for the whole program, built on the first call, so a hook can be installed
// before a window exists.
TFrmPrincipalZelimo::TGanchos &TFrmPrincipalZelimo::Ganchos() {
    static TGanchos ganchos;
    return ganchos;
}

// The order matters: CriaRibbon hands the actions made by CriaAcoes to its buttons, and the
// creation steps come last so that they find the ribbon, the panels and the timers in place.
TFrmPrincipalZelimo::TFrmPrincipalZelimo(TFuncoesPAF *paf, QWidget *parent) : QMainWindow(parent), FPAF(paf) {
    setObjectName(QStringLiteral("FrmPrincipalZelimo"));
    setWindowTitle(QStringLiteral("Emissor de zelimos"));
    resize(1024, 700);
    FrmPrincipalZelimo = this;
    CriaAcoes();
    CriaRibbon();
    CriaPaineis();
    timeAtualizacao = new QTimer(this);
    timeAtualizacao->setObjectName(QStringLiteral("timeAtualizacao"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Both timers fire once, 100 ms after being started, and neither is started here: FormShow
    // starts timeAtualizacao.
    for (QTimer *timer : {timeAtualizacao, Timer1}) {
        timer->setInterval(100);
        timer->setSingleShot(true);
    }
    GuardedConnect(timeAtualizacao, &QTimer::timeout, this, [this] { timeAtualizacaoTimer(); });
    GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // An error that leaves the creation steps goes to the default error box; the window is still created.
    Guard([this] { FormCreate(); });
}

TFrmPrincipalZelimo::~TFrmPrincipalZelimo() {
    if (FrmPrincipalZelimo == this) FrmPrincipalZelimo = nullptr;
}

void TFrmPrincipalZelimo::FormCreate() {
    // VerificaNovaVersao is handed over as a callback, so CriaJanelaPrincipal decides at which
    // point of its steps it runs.
    CriaJanelaPrincipal(this, FPAF, [this] { VerificaNovaVersao(); });
}

void TFrmPrincipalZelimo::CriaAcoes() {
    for (const TDefAcao &d : kAcoes) {
        auto *acao = new QAction(QString::fromUtf8(d.Legenda), this);
        acao->setObjectName(QLatin1String(d.Nome));
        acao->setShortcut(QKeySequence(Qt::ALT | d.Tecla));
        acao->setShortcutContext(Qt::WindowShortcut);
        // A window shortcut only works for an action attached to a widget. ActAlteraIPServer has
        // no ribbon button, so this is what makes Alt+X work.
        addAction(acao);
        GuardedConnect(acao, &QAction::triggered, this, [this, c = d.Comando] { (this->*c)(); });
        this->*d.Membro = acao;
    }
}

void TFrmPrincipalZelimo::CriaRibbon() {
    dxRibbon1 = new QTabWidget(this);
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    dxRibbon1Tab1 = new QWidget(dxRibbon1);
    dxRibbon1Tab1->setObjectName(QStringLiteral("dxRibbon1Tab1"));
    // The groups sit in a strip of rows: a group that does not fit beside the others goes to the next row,
    // and the strip scrolls sideways only when one group is wider than the window, so the ribbon never widens
    // it.
    FRolagemRibbon = new QScrollArea(dxRibbon1Tab1);
    FRolagemRibbon->setObjectName(QStringLiteral("RolagemRibbon"));
    FRolagemRibbon->setFrameShape(QFrame::NoFrame);
    FRolagemRibbon->setWidgetResizable(true);
    // No vertical bar is needed, because ArrumaRibbon fixes the area's height to that of the rows.
    FRolagemRibbon->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FRolagemRibbon->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *pagina = new QVBoxLayout(dxRibbon1Tab1);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->addWidget(FRolagemRibbon);
    auto *tira = new QWidget(FRolagemRibbon);
    tira->setObjectName(QStringLiteral("FaixaRibbon"));
    FGruposRibbon = new QGridLayout(tira);
    FGruposRibbon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QGroupBox *grupos[3] = {};
    // Items stack three to a column, as a ribbon's small buttons do, so the groups stay narrow.
    constexpr int cItensPorColuna = 3;
    QGridLayout *linhas[3] = {};
    int itens[3] = {};
    for (int i = 0; i < 3; ++i) {
        grupos[i] = new QGroupBox(QString::fromUtf8(kGrupos[i]), tira);
        linhas[i] = new QGridLayout(grupos[i]);
    }
    GrpMovimentoCaixa = grupos[gMovimentoCaixa];
    GrpMenuPAFECF = grupos[gMenuPAFECF];
    GrpSistema = grupos[gSistema];
    for (const TDefBotao &d : kBotoes) {
        auto *botao = new QToolButton(grupos[d.Grupo]);
        botao->setObjectName(QLatin1String(d.Nome));
        botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (d.Acao) {
            // The button takes its text and enabled state from the action and triggers it when
            // clicked, so the click and the shortcut run the same handler.
            botao->setDefaultAction(this->*d.Acao);
        } else {
            // Plain items are actions too (no shortcut), so every command is reached the same way.
            auto *acao = new QAction(QString::fromUtf8(d.Legenda), botao);
            acao->setObjectName(QLatin1String(d.Nome) + QStringLiteral("Action"));
            botao->setDefaultAction(acao);
            // dxBarSubItem3 has no handler, and calling through a null member pointer would be
            // undefined behaviour, so it is left unconnected.
            if (d.Comando)
                GuardedConnect(acao, &QAction::triggered, this, [this, c = d.Comando] { (this->*c)(); });
        }
        botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // n counts the items already in the group, so columns fill from top to bottom. The fourth
        // item has n = 3 and lands in row 0, column 1; the eighth of "Sistema" has n = 7 and lands
        // in row 1, column 2.
        const int n = itens[d.Grupo]++;
        linhas[d.Grupo]->addWidget(botao, n % cItensPorColuna, n / cItensPorColuna);
        this->*d.Membro = botao;
    }
    // "Imprimir Resumo de movimento de caixa" > "Por Operador" > "Resumido" / "Detalhado".
    auto *menu = new QMenu(dxBarSubItem3);
    QMenu *porOperador = menu->addMenu(QStringLiteral("Por Operador"));
    dxBarButton1 = porOperador->addAction(QStringLiteral("Resumido"));
    dxBarButton1->setObjectName(QStringLiteral("dxBarButton1"));
    dxBarButton3 = porOperador->addAction(QStringLiteral("Detalhado"));
    dxBarButton3->setObjectName(QStringLiteral("dxBarButton3"));
    GuardedConnect(dxBarButton1, &QAction::triggered, this, [this] { ResumoCaixaResumidoClick(); });
    GuardedConnect(dxBarButton3, &QAction::triggered, this, [this] { ResumoCaixaDetalhadoClick(); });
    dxBarSubItem3->setMenu(menu);
    // Pressing the button opens the menu at once and does not trigger the button's own action,
    // which has no handler.
    dxBarSubItem3->setPopupMode(QToolButton::InstantPopup);
    FRolagemRibbon->setWidget(tira);
    // Must follow setWidget, since ArrumaRibbon measures the strip through the scroll area. The
    // area has no real width before the first show, so the window's is used.
    ArrumaRibbon(width());
    dxRibbon1->addTab(dxRibbon1Tab1, QStringLiteral("MENU Principal"));

    auto *central = new QWidget(this);
    auto *coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(dxRibbon1);
    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // With the size hint ignored, a large picture cannot force the window to grow; the label just
    // takes the space the ribbon leaves.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    coluna->addWidget(Image1, 1);
    setCentralWidget(central);
}

void TFrmPrincipalZelimo::CriaPaineis() {
    const auto painel = [this](const char *nome) {
        auto *p = new QLabel(this);
        p->setObjectName(QLatin1String(nome));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        // The equal stretch factor shares the width of the status bar among the panels.
        statusBar()->addWidget(p, 1);
        return p;
    };
    PnIPMicro = painel("PnIPMicro");
    PnUsuario = painel("PnUsuario");
    PnDados = painel("PnDados");
}

void TFrmPrincipalZelimo::ArrumaRibbon(int largura) {
    // A resize that changes only the height needs no new layout. FLarguraRibbon starts at -1, so
    // the first call gets past this test.
    if (largura == FLarguraRibbon) return;
    FLarguraRibbon = largura;
    const QList<QGroupBox *> grupos{GrpMovimentoCaixa, GrpMenuPAFECF, GrpSistema};
    // Taken out of the layout only: the groups remain children of the strip and are placed again
    // below.
    for (QGroupBox *g : grupos)
        FGruposRibbon->removeWidget(g);
    const QMargins margens = FGruposRibbon->contentsMargins();
    const int espaco = FGruposRibbon->horizontalSpacing();
    int linha = 0, coluna = 0, ocupado = margens.left() + margens.right();
    for (QGroupBox *g : grupos) {
        const int w = g->sizeHint().width();
        // With a width of 500, margins of 18, spacing of 6 and groups of 200, 180 and 160, the
        // first two take 218 and then 404; the third would need 570, so it opens a new row at 178.
        // Testing coluna > 0 keeps a group wider than the window from leaving an empty row before
        // it.
        if (coluna > 0 && ocupado + espaco + w > largura) {
            ++linha;
            coluna = 0;
            ocupado = margens.left() + margens.right();
        }
        ocupado += (coluna > 0 ? espaco : 0) + w;
        FGruposRibbon->addWidget(g, linha, coluna++);
    }
    // As tall as the rows of groups plus the sideways scroll bar, whether or not the bar shows.
    QWidget *tira = FRolagemRibbon->widget();
    // Applies the new placement now, so that the size hint read next counts the new rows.
    FGruposRibbon->activate();
    FRolagemRibbon->setFixedHeight(tira->sizeHint().height() +
                                   FRolagemRibbon->horizontalScrollBar()->sizeHint().height());
}

void TFrmPrincipalZelimo::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // The strip's own width is what the groups have; before the window first shows, its own width.
    ArrumaRibbon(FRolagemRibbon->isVisible() ? FRolagemRibbon->width() : width());
}

QList<QAction *> TFrmPrincipalZelimo::Acoes() const {
    // The search is recursive, so it also finds the actions owned by the ribbon buttons and the
    // menus, not just those created by CriaAcoes.
    QList<QAction *> acoes = findChildren<QAction *>();
    return acoes;
}

void TFrmPrincipalZelimo::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored, and do not count as the first show.
    if (FMostrada || event->spontaneous()) return;
    // Set before FormShow runs, so a show event that arrives meanwhile does not start it again.
    FMostrada = true;
    Guard([this] { FormShow(); });
}

void TFrmPrincipalZelimo::closeEvent(QCloseEvent *event) {
    // The result of FormCloseQuery is not used, and an error in it stops at Guard, so the event is
    // accepted either way.
    Guard([this] { FormCloseQuery(); });
    event->accept();
}

void TFrmPrincipalZelimo::FormShow() {
    // The terminal object may be null; the rest of the first show runs without it.
    if (FPAF) FPAF->ArqTemp = ProgramFolder() + QStringLiteral("INTPOS.001");
    PnIPMicro->setText(QStringLiteral("IP: ") + IPLocal());
    PnDados->setText(QStringLiteral("Programa Aplicativo Fiscal para Emissão de Cupom - Versão") +
                     VersaoExecutavel());
    dxRibbon1->setCurrentWidget(dxRibbon1Tab1);
    ExecutaUpdatesPendente();
    // Started last, after the pending updater has been dealt with: the update check fires 100 ms
    // later from the event loop, once this show event has returned.
    timeAtualizacao->start();
}

void TFrmPrincipalZelimo::ActEncerrarExecute() {
    Application->Terminate();
}
