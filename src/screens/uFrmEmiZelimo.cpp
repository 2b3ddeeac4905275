// The sales screen: its controls, its commands and their keys, the code field and the screen's show.
#include "uFrmEmiZelimo.h"

#include "DBGrids.h"
#include "EventGuard.h"
#include "Forms.h"
#include "Paths.h"
#include "SqlExpr.h"
#include "uControlesTela.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include "DBClient.h"
#include "Janelas.h"

#include <algorithm>
#include <cmath>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TFrmEmiZelimo *FrmEmiZelimo = nullptr;

// ---- The code field ---------------------------------------------------------------------------------------

TEdtProduto::TEdtProduto(QWidget *parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("EdtProduto"));
    setMaxLength(20);
}

bool TEdtProduto::CaractereAceito(QChar ch) {
    const ushort c = ch.unicode();
    // Backspace, line feed, Enter and Escape; the digits; "p" to "{" (the lower-case "x" of a quantity among
    // them); the decimal separator of the regional settings.
    return c == 8 || c == 10 || c == 13 || c == 27 || (c >= '0' && c <= '9') || (c >= 112 && c <= 123) ||
           ch == FormatSettings.DecimalSeparator;
}

void TEdtProduto::keyPressEvent(QKeyEvent *event) {
    const QString texto = event->text();
    // Keys without a character (function keys, arrows) pass; so do the accepted characters.
    if (!texto.isEmpty() && !CaractereAceito(texto.at(0))) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves on to the next control, which submits the code as the field is left.
        event->accept();
        focusNextPrevChild(true);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {

// The focus went only to a message box, a modal form or a popup: the operator did not leave the field.
bool SaidaDeJanela(const QFocusEvent *event) {
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

} // namespace

void TEdtProduto::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    if (!SaidaDeJanela(event) && OnEnter) Guard(OnEnter);
}

void TEdtProduto::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (!SaidaDeJanela(event) && OnExit) Guard(OnExit);
}

// ---- The commands -----------------------------------------------------------------------------------------

namespace {

using F = TFrmEmiZelimo;
using TGancho = std::function<void(TFrmEmiZelimo &)> TFrmEmiZelimo::*;

// One command: its action member, name, caption, key, and what it runs (its handler, or the hook of the
// screen that brings it); enabled says whether it starts enabled.
struct TDefAcao {
    QAction *F::*Acao;
    const char *Nome;
    const char *Texto;
    const char *Tecla; // as QKeySequence reads it; "" for none
    void (F::*Execute)();
    TGancho Gancho;
    bool Habilitada;
};

const TDefAcao kAcoes[] = {
    {&F::ActIncluirNFCe, "ActIncluirNFCe", "Incluir NFC-e", "F2", &F::ActIncluirNFCeExecute, nullptr, true},
    {&F::ActConsultaProd, "ActConsultaProd", "Consultar Produto", "F4", &F::ActConsultaProdExecute, nullptr,
     true},
    {&F::ActCancelarNFCe, "ActCancelarNFCe", "Cancelar NFCe", "F5", &F::ActCancelarNFCeExecute, nullptr,
     true},
    {&F::ActCancelarItem, "ActCancelarItem", "Cancelar Item", "F6", &F::ActCancelarItemExecute, nullptr,
     true},
    {&F::ActConsultaPreco, "ActConsultaPreco", "Consultar Preço de mercadorias", "F7",
     &F::ActConsultaPrecoExecute, nullptr, true},
    {&F::ActIdentifica, "ActIdentifica", "Identifica Cliente", "F8", &F::ActIdentificaExecute, nullptr, true},
    {&F::ActLePesoBalanca, "ActLePesoBalanca", "Lê Peso Balanca", "F11", &F::ActLePesoBalancaExecute, nullptr,
     true},
    {&F::ActIncluirObservacaoProduto, "ActIncluirObservacaoProduto", "Incluir observação no item", "Ins",
     &F::ActIncluirObservacaoProdutoExecute, nullptr, true},
    {&F::ActAcionarGaveta, "ActAcionarGaveta", "Acionar Gaveta", "Alt+A", &F::ActAcionarGavetaExecute,
     nullptr, true},
    {&F::ActFecharMesa, "ActFecharMesa", "Realizar Fechamento de mesas", "Alt+D", &F::ActFecharMesaExecute,
     nullptr, true},
    {&F::ActFechamentoNFCe, "ActFechamentoNFCe", "Fechamento NFCe", "Alt+F", &F::ActFechamentoNFCeExecute,
     nullptr, true},
    {&F::ActTEFAdm, "ActTEFAdm", "Efetuar TEF Administrativo", "Alt+G", &F::ActTEFAdmExecute, nullptr, true},
    {&F::ActListaComandas, "ActListaComandas", "Listar Comandas abertas", "Alt+P",
     &F::ActListaComandasExecute, nullptr, true},
    {&F::ActEncerrar, "ActEncerrar", "Encerrar Emissão de Cupom", "Alt+S", &F::ActEncerrarExecute, nullptr,
     true},
    {&F::ActAtivaDescItem, "ActAtivaDescItem", "Ativar/Destivar Desconto no Item", "Alt+Z",
     &F::ActAtivaDescItemExecute, nullptr, true},
    {&F::ActConsultaContaCorrente, "ActConsultaContaCorrente", "Consulta Conta Corrente", "Alt+F8",
     &F::ActConsultaContaCorrenteExecute, nullptr, true},
    {&F::ActPrevenda, "ActPrevenda", "Processar Pré-vendas", "", nullptr, nullptr, true},
    {&F::ActAbastecimento, "ActAbastecimento", "Emitir Abastecimentos", "", &F::ActAbastecimentoExecute,
     nullptr, true},
    // Commands without behaviour: they stay disabled. F9 belongs to the menu's pre-sale command, so the
    // disabled print command has no key of its own.
    {&F::ActImprimirDAV, "ActImprimirDAV", "Imprimir DAV", "", nullptr, nullptr, false},
    {&F::ActInformaCPF, "ActInformaCPF", "Informa CPF", "Alt+C", nullptr, nullptr, false},
    {&F::ActLiberaNFCe, "ActLiberaNFCe", "Libera NFCe", "Alt+F12", nullptr, nullptr, false},
    {&F::ActReimpressao, "ActReimpressao", "Reimpressão", "Alt+F4", nullptr, nullptr, false},
    {&F::ActIncluirItem, "ActIncluirItem", "Incluir Item", "", nullptr, nullptr, false},
    {&F::ActVendaTEF, "ActVendaTEF", "Venda TEF", "", nullptr, nullptr, false},
};

// The popup-menu items with their own keys and commands (the others are the actions above).
const TDefAcao kMenu[] = {
    {&F::MnuAlterarValorItens, "MnuAlterarValorItens", "Alterar valor de itens", "F3",
     &F::Alterarvalordeitens1Click, nullptr, true},
    {&F::MnuFecharZelimoDAV, "MnuFecharZelimoDAV", "Fechar zelimo DAV", "F9", &F::FecharzelimoDAV1Click,
     nullptr, true},
    {&F::MnuReimprimir, "MnuReimprimir", "Recuperar/Reimprimir de zelimos", "F10",
     &F::Reimpressodezelimos1Click, nullptr, true},
    {&F::MnuImportarZelimo, "MnuImportarZelimo", "Importar zelimo do arquivo", "Alt+I",
     &F::Importarzelimodoarquivo1Click, nullptr, true},
    {&F::MnuRecargaPrePago, "MnuRecargaPrePago", "Realizar recarga de prá pago", "Alt+R",
     &F::Realizarrecargadeprpago1Click, nullptr, true},
    {&F::MnuImprimirDAVServidor, "MnuImprimirDAVServidor", "Imprimir DAV Servidor", "Alt+F9",
     &F::ImprimirDAVServidor1Click, nullptr, true},
};

// Menu items that run an action, with the menu's own caption.
const struct {
    QAction *F::*Item;
    QAction *F::*Acao;
    const char *Texto;
} kItensLigados[] = {
    {&F::MnuIncluirZelimo, &F::ActIncluirNFCe, "Incluir Zelimo"},
    {&F::MnuCancelarZelimo, &F::ActCancelarNFCe, "Cancelar Zelimo"},
    {&F::MnuIncluirObservacao, &F::ActIncluirObservacaoProduto, "Incluir observação no item"},
    {&F::MnuFechamentoZelimo, &F::ActFechamentoNFCe, "Fechamento Zelimo"},
    {&F::Verificagerenciador1, &F::ActTEFAdm, "Efetuar TEF Administrativo"},
    {&F::MnuFecharMesa, &F::ActFecharMesa, "Realizar Fechamento de mesas"},
};

// The order of the popup menu.
QAction *F::*const kOrdemMenu[] = {
    &F::MnuIncluirZelimo,  &F::MnuAlterarValorItens, &F::MnuCancelarZelimo,      &F::MnuFecharZelimoDAV,
    &F::MnuReimprimir,     &F::MnuIncluirObservacao, &F::MnuFechamentoZelimo,    &F::Verificagerenciador1,
    &F::MnuImportarZelimo, &F::MnuRecargaPrePago,    &F::MnuImprimirDAVServidor, &F::MnuFecharMesa,
};

// The key bar at the bottom of the screen: every command with its key, in the order of the key list, each
// running its command when clicked (the labels the screen always had among them).
const struct {
    const char *Texto;
    QAction *F::*Acao;
} kRotulos[] = {
    {"F2 - Abrir NFC-e", &F::ActIncluirNFCe},
    {"F3 - Alterar valor de itens", &F::MnuAlterarValorItens},
    {"F4 - Consulta Produtos", &F::ActConsultaProd},
    {"F5 - Cancelamento de zelimo", &F::ActCancelarNFCe},
    {"F6 - Cancela Item", &F::ActCancelarItem},
    {"F7 - Consultar Preço de mercadorias", &F::ActConsultaPreco},
    {"F8 - Identifica Cliente", &F::ActIdentifica},
    {"F9 - Fechar zelimo DAV", &F::MnuFecharZelimoDAV},
    {"F10 - Recuperar/Reimprimir de zelimos", &F::MnuReimprimir},
    {"F11 - Lê Peso Balanca", &F::ActLePesoBalanca},
    {"Insert - Incluir observação no item", &F::ActIncluirObservacaoProduto},
    {"Alt+A - Acionar Gaveta", &F::ActAcionarGaveta},
    {"Alt+D - Realizar Fechamento de mesas", &F::ActFecharMesa},
    {"Alt+F - Fechamento de zelimo", &F::ActFechamentoNFCe},
    {"Alt+G - Efetuar TEF Administrativo", &F::ActTEFAdm},
    {"Alt+I - Importar zelimo do arquivo", &F::MnuImportarZelimo},
    {"Alt+P - Listar Comandas abertas", &F::ActListaComandas},
    {"Alt+R - Realizar recarga de prá pago", &F::MnuRecargaPrePago},
    {"Alt+S - Encerrar Emissão de zelimo", &F::ActEncerrar},
    {"Alt+Z - Ativar/Destivar Desconto no Item", &F::ActAtivaDescItem},
    {"Alt+F8 - Consulta Conta Corrente", &F::ActConsultaContaCorrente},
    {"Alt+F9 - Imprimir DAV Servidor", &F::MnuImprimirDAVServidor},
};

// The touch panel's buttons and the command each runs.
const struct {
    const char *Texto;
    QAction *F::*Acao;
} kBotoesTouch[] = {
    {"Mesas", &F::ActFecharMesa},
    {"Observações", &F::ActIncluirObservacaoProduto},
    {"Comandas", &F::ActListaComandas},
    {"Gaveta", &F::ActAcionarGaveta},
    {"Imprmir DAV", &F::MnuFecharZelimoDAV},
    {"Cons. Preço", &F::ActConsultaPreco},
    {"Balança", &F::ActLePesoBalanca},
    {"Canc. Zelimo", &F::ActCancelarNFCe},
    {"SubTotal", &F::ActFechamentoNFCe},
    {"Reimpressão", &F::ActReimpressao},
    {"Rec.Pré pago", &F::MnuRecargaPrePago},
    {"DAV Servidor", &F::MnuImprimirDAVServidor},
    {"Identificar", &F::ActIdentifica},
    {"Consultar", &F::ActConsultaProd},
    {"", &F::ActCancelarItem},
};

// Type sizes in pixels on a 1024 x 768 screen; larger screens scale them up (TFrmEmiZelimo::AjustaFontes).
constexpr int cPxBanner = 38, cPxCodigo = 26, cPxGrade = 18, cPxTitulo = 15, cPxValor = 22, cPxTotal = 60,
              cPxTroco = 46, cPxTecla = 12, cPxTouch = 14;

// The banner: one line in large type, shrunk to fit a long description and cut short only past half its
// size, so the last item reads from across the counter.
class TPainelInforma : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QRect area = contentsRect().adjusted(8, 0, -8, 0);
        QFont f = font();
        const int tamanho = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
        for (int px = tamanho; px > tamanho / 2; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(text()) <= area.width()) break;
        }
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(area, Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// The product picture, drawn whole in the room the column leaves it (it asks for none of its own).
class TImagemProduto : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {}; }
    QSize minimumSizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *) override {
        const QPixmap imagem = pixmap();
        if (imagem.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize tamanho = imagem.size().scaled(contentsRect().size(), Qt::KeepAspectRatio);
        QRect alvo(QPoint(), tamanho);
        alvo.moveCenter(contentsRect().center());
        p.drawPixmap(alvo, imagem);
    }
};

QLabel *NovoRotulo(QWidget *pai, const char *nome, const QString &texto = {}) {
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    return rotulo;
}

} // namespace

void TFrmEmiZelimo::CriaAcoes() {
    auto cria = [this](const TDefAcao &def) {
        auto *acao = new QAction(QString::fromUtf8(def.Texto), this);
        acao->setObjectName(QString::fromLatin1(def.Nome));
        if (*def.Tecla) acao->setShortcut(QKeySequence(QString::fromLatin1(def.Tecla)));
        acao->setShortcutContext(Qt::WindowShortcut);
        acao->setEnabled(def.Habilitada);
        // The screen's own keys, menu items included: added to the screen, or their keys never fire.
        addAction(acao);
        this->*def.Acao = acao;
        const auto execute = def.Execute;
        const TGancho gancho = def.Gancho;
        GuardedConnect(acao, &QAction::triggered, this, [this, execute, gancho] {
            if (execute)
                (this->*execute)();
            else if (gancho && this->*gancho)
                // Commands of the closing road, the order sources and the customer screens.
                (this->*gancho)(*this);
        });
    };
    for (const TDefAcao &def : kAcoes)
        cria(def);
    for (const TDefAcao &def : kMenu)
        cria(def);
    for (const auto &ligado : kItensLigados)
        this->*ligado.Item = this->*ligado.Acao;

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (QAction *F::*item : kOrdemMenu)
        PopupMenu1->addAction(this->*item);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &ponto) { PopupMenu1->popup(mapToGlobal(ponto)); });
}

QList<QAction *> TFrmEmiZelimo::Acoes() const {
    QList<QAction *> acoes;
    for (const TDefAcao &def : kAcoes)
        acoes << this->*def.Acao;
    for (const TDefAcao &def : kMenu)
        acoes << this->*def.Acao;
    return acoes;
}

void TFrmEmiZelimo::HabilitaAcoes(bool Habilitar) {
    for (QAction *acao :
         {ActIncluirNFCe, ActFechamentoNFCe, ActCancelarNFCe, ActCancelarItem, ActAcionarGaveta,
          ActIdentifica, ActTEFAdm, ActLePesoBalanca, ActConsultaProd, ActPrevenda, ActAbastecimento})
        acao->setEnabled(Habilitar);
    // The tables command exists only in a restaurant; the commands without behaviour stay disabled.
    ActFecharMesa->setEnabled(Habilitar && DmVarnel && DmVarnel->PAFECF && DmVarnel->PAFECF->gRestaurante);
}

// ---- The screen -------------------------------------------------------------------------------------------

TFrmEmiZelimo::TFrmEmiZelimo(QWidget *parent) : TFrmEmiZelimo(parent, false) {}

TFrmEmiZelimo::TFrmEmiZelimo(QWidget *parent, bool touch) : TFrmPadrao(parent), FTouch(touch) {
    FrmEmiZelimo = this;
    setObjectName(touch ? QStringLiteral("FrmEmiZelimoTouch") : QStringLiteral("FrmEmiZelimo"));
    setWindowTitle(QStringLiteral("Emitir Abastecimentos"));
    // The screen the cashier works at all day fills the screen it opens on.
    WindowState = wsMaximized;
    CriaAcoes();
    CriaTela(touch);
    // The queue starts empty and the timer runs from the start.
    FFila.clear();
    TimerItens = new QTimer(this);
    TimerItens->setObjectName(QStringLiteral("TimerItens"));
    TimerItens->setInterval(500);
    GuardedConnect(TimerItens, &QTimer::timeout, this, [this] { TimerItensTimer(); });
    TimerItens->start();
}

TFrmEmiZelimo::~TFrmEmiZelimo() {
    if (DmVarnel && DmVarnel->PAFECF && DmVarnel->PAFECF->Painel == PnInforma)
        DmVarnel->PAFECF->Painel = nullptr;
    if (FrmEmiZelimo == this) FrmEmiZelimo = nullptr;
}

void TFrmEmiZelimo::CriaTela(bool touch) {
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 0);
    raiz->setSpacing(6);

    PnInforma = new TPainelInforma(QStringLiteral("Caixa Livre"), this);
    PnInforma->setObjectName(QStringLiteral("PnInforma"));
    PnInforma->setAutoFillBackground(true);
    PnInforma->setStyleSheet(QStringLiteral("background-color: #0b3d91; color: white;"));
    Fonte(PnInforma, cPxBanner, true);
    raiz->addWidget(PnInforma);

    auto *meio = new QHBoxLayout;
    meio->setSpacing(8);
    auto *esquerda = new QVBoxLayout;
    esquerda->setSpacing(6);
    EdtProduto = new TEdtProduto(this);
    Fonte(EdtProduto, cPxCodigo, true);
    EdtProduto->OnExit = [this] { EdtProdutoExit(); };
    EdtProduto->OnEnter = [this] { EdtProdutoEnter(); };
    esquerda->addWidget(EdtProduto);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setMinimumSize(360, 160);
    Fonte(DBGrid1, cPxGrade, false);
    if (DmVarnel) {
        DataItensCupom = new TDBGridModel(DmVarnel->CdsZelimoItens, this);
        DataItensCupom->SetColumns({{QStringLiteral("NUM_ITEM"), QStringLiteral("Seq.")},
                                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Produto")},
                                    {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde.")},
                                    {QStringLiteral("VALOR"), QStringLiteral("Valor U.")},
                                    {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Total")}});
        DBGrid1->setModel(DataItensCupom);
        QHeaderView *cabecalho = DBGrid1->horizontalHeader();
        cabecalho->setSectionResizeMode(QHeaderView::ResizeToContents);
        cabecalho->setSectionResizeMode(1, QHeaderView::Stretch);
        TClientDataSet *itens = DmVarnel->CdsZelimoItens;
        connect(itens, &TDataSet::LayoutChanged, this, [this] { ContaItens(); });
        connect(itens, &TDataSet::DataChanged, this, [this] { ContaItens(); });
    }
    esquerda->addWidget(DBGrid1, 1);
    meio->addLayout(esquerda, 5);
    meio->addLayout(CriaColunaValores(), 3);
    raiz->addLayout(meio, 1);

    // The screen's background picture sits behind the controls.
    Image = NovoRotulo(this, "Image");
    Image->setScaledContents(true);
    Image->lower();

    // The key bar, wrapped into as many rows as the width asks.
    auto *teclas = new TLayoutFluxo(nullptr, 4);
    for (const auto &r : kRotulos) {
        auto *botao = new QPushButton(QString::fromUtf8(r.Texto), this);
        QAction *acao = this->*r.Acao;
        botao->setObjectName(QStringLiteral("BtnTecla_") + acao->objectName());
        botao->setFocusPolicy(Qt::NoFocus);
        // Enter belongs to the code field, never to a button of the dialog.
        botao->setAutoDefault(false);
        botao->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 6px; }"));
        Fonte(botao, cPxTecla, true);
        LigaAcao(*botao, *acao);
        teclas->addWidget(botao);
    }
    raiz->addLayout(teclas);

    if (touch) CriaPainelTouch();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 6; ++i) {
        Panels[i] = new QLabel(StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        StatusBar1->addWidget(Panels[i], i == 4 ? 1 : 0);
    }
    raiz->addWidget(StatusBar1);
    setTabOrder(EdtProduto, DBGrid1);
}

QLayout *TFrmEmiZelimo::CriaColunaValores() {
    auto *coluna = new QVBoxLayout;
    coluna->setSpacing(6);
    ImgProduto = new TImagemProduto(this);
    ImgProduto->setObjectName(QStringLiteral("ImgProduto"));
    // What the column does not need for the values is the picture's.
    ImgProduto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    coluna->addWidget(ImgProduto, 1);

    // The current item: quantity, unit value and its total.
    auto *item = new QGridLayout;
    const struct {
        QLabel *F::*Rotulo;
        const char *Nome;
        const char *Titulo;
    } valores[] = {
        {&F::EdtQuant, "EdtQuant", "Quantidade"},
        {&F::EdtPreco, "EdtPreco", "Valor Unitário"},
        {&F::EdtTotalItem, "EdtTotalItem", "Total Item"},
        {&F::LbQtdeItens, "LbQtdeItens", "Itens"},
    };
    int linha = 0;
    for (const auto &v : valores) {
        auto *titulo = new QLabel(QString::fromUtf8(v.Titulo), this);
        Fonte(titulo, cPxTitulo, false);
        item->addWidget(titulo, linha, 0);
        QLabel *rotulo = NovoRotulo(this, v.Nome);
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Fonte(rotulo, cPxValor, true);
        item->addWidget(rotulo, linha++, 1);
        this->*v.Rotulo = rotulo;
    }
    coluna->addLayout(item);

    // The zelimo's total and the last change, read from across the counter.
    const auto quadro = [this, coluna](const char *nome, const char *titulo, QLabel *&valor,
                                       const char *nomeValor, int px, const char *cores) {
        auto *caixa = new QFrame(this);
        caixa->setObjectName(QString::fromLatin1(nome));
        caixa->setStyleSheet(QStringLiteral("QFrame#%1 { %2 border-radius: 4px; } QLabel { %2 }")
                                 .arg(QString::fromLatin1(nome), QString::fromLatin1(cores)));
        auto *layout = new QVBoxLayout(caixa);
        layout->setContentsMargins(10, 4, 10, 4);
        layout->setSpacing(0);
        auto *rotulo = new QLabel(QString::fromUtf8(titulo), caixa);
        Fonte(rotulo, cPxTitulo, true);
        layout->addWidget(rotulo);
        valor = NovoRotulo(caixa, nomeValor);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Fonte(valor, px, true);
        layout->addWidget(valor);
        coluna->addWidget(caixa);
    };
    quadro("PnTotalCupom", "Total Zelimo", EdtTotalCupom, "EdtTotalCupom", cPxTotal,
           "background-color: #0b3d91; color: white;");
    quadro("PnTroco", "Troco", LbTroco, "LbTroco", cPxTroco, "background-color: #ffd54f; color: black;");

    LbOperador = NovoRotulo(this, "LbOperador");
    LbCaixa = NovoRotulo(this, "LbCaixa");
    for (QLabel *l : {LbOperador, LbCaixa}) {
        Fonte(l, cPxTitulo, false);
        coluna->addWidget(l);
    }
    return coluna;
}

void TFrmEmiZelimo::Fonte(QWidget *controle, int px, bool negrito) {
    QFont f = controle->font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(negrito);
    controle->setFont(f);
    FFontes.push_back({controle, px});
}

void TFrmEmiZelimo::AjustaFontes() {
    // Sized for a 1024 x 768 screen; a larger one scales the type with it, a smaller one (below what a till
    // has) shrinks it so the screen still fits.
    const double escala = std::clamp(std::min(width() / 1024.0, height() / 768.0), 0.75, 2.0);
    if (std::abs(escala - FEscala) < 0.01) return;
    FEscala = escala;
    for (const auto &[controle, px] : FFontes) {
        QFont f = controle->font();
        f.setPixelSize(int(px * escala + 0.5));
        controle->setFont(f);
    }
    DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(DBGrid1->font()).height() + 10);
}

void TFrmEmiZelimo::CriaPainelTouch() {
    setWindowFlag(Qt::WindowSystemMenuHint, true);
    // Large buttons in two rows across the screen, for a finger.
    auto *painel = new QGridLayout;
    painel->setSpacing(4);
    constexpr int cColunas = 9;
    auto novoBotao = [this](const QString &texto) {
        auto *botao = new QPushButton(texto, this);
        botao->setFocusPolicy(Qt::NoFocus);
        botao->setAutoDefault(false);
        botao->setMinimumSize(80, 56);
        botao->setStyleSheet(QStringLiteral("QPushButton { padding: 2px; }"));
        botao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        Fonte(botao, cPxTouch, true);
        return botao;
    };
    QPushButton *menu = novoBotao(QStringLiteral("Menu opções"));
    menu->setObjectName(QStringLiteral("BtnMenuOpcoes"));
    GuardedConnect(menu, &QPushButton::clicked, this, [this] { PopupMenu1->popup(QPoint(500, 500)); });
    painel->addWidget(menu, 0, 0);
    int n = 1;
    for (const auto &b : kBotoesTouch) {
        QPushButton *botao = novoBotao(QString::fromUtf8(b.Texto));
        QAction *acao = this->*b.Acao;
        botao->setObjectName(QStringLiteral("BtnTouch_") + acao->objectName());
        GuardedConnect(botao, &QPushButton::clicked, this, [acao] { acao->trigger(); });
        painel->addWidget(botao, n / cColunas, n % cColunas);
        ++n;
    }
    QPushButton *teclado = novoBotao(QStringLiteral("Teclado"));
    teclado->setObjectName(QStringLiteral("BtnTeclado"));
    GuardedConnect(teclado, &QPushButton::clicked, this, [this] { AbreTecladoVirtual(); });
    painel->addWidget(teclado, n / cColunas, n % cColunas);
    // Above the key bar.
    auto *raiz = static_cast<QVBoxLayout *>(layout());
    raiz->insertLayout(raiz->count() - 1, painel);
}

TFrmEmiZelimoTouch::TFrmEmiZelimoTouch(QWidget *parent) : TFrmEmiZelimo(parent, true) {}

// ---- Keys -------------------------------------------------------------------------------------------------

void TFrmEmiZelimo::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
    if (key != Qt::Key_Escape || shift != Qt::NoModifier) return;
    if (QApplication::focusWidget() != EdtProduto) return;
    key = 0;
    if (Application->MessageBox(QStringLiteral("Deseja realmente sair da Tela de Venda ?"),
                                QStringLiteral("Atenção"),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        ActEncerrarExecute();
}

void TFrmEmiZelimo::keyPressEvent(QKeyEvent *event) {
    // Esc leaves the screen only from the code field, after the question.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TFrmPadrao::keyPressEvent(event);
}

void TFrmEmiZelimo::ActEncerrarExecute() {
    // No check of an open zelimo: it stays in the till database and comes back with the next opening.
    TimerItens->stop();
    done(mrCancel);
}

// ---- Show -------------------------------------------------------------------------------------------------

void TFrmEmiZelimo::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (FMostrado) return;
    FMostrado = true;
    Guard([this] { FormShow(); });
}

void TFrmEmiZelimo::FormShow() {
    FMostrado = true;
    TDmVarnel *dm = DmVarnel;
    TFuncoesPAF *paf = dm->PAFECF.get();
    // A till without an integration server has nothing to try; one the start has just told out of reach is
    // not asked again on the way to its first sale (the next opening asks).
    const bool avisado = ServidorInacessivelAvisado();
    MarcaServidorInacessivelAvisado(false);
    if (ServidorIntegracaoConfigurado() && !(gConexaoServidor && gConexaoServidor->Connected()) && !avisado &&
        Confirma(QStringLiteral("Deseja tentar conectar ao banco de dados do servidor?"), true) && DmConexao)
        DmConexao->ConectaRetaguarda();

    MostraAguarde(this, true, QStringLiteral("inicializa a tela de emissão de NFC-e"));
    ActFecharMesa->setEnabled(paf->gRestaurante);
    ActFecharMesa->setVisible(paf->gRestaurante);
    MnuRecargaPrePago->setEnabled(paf->sTipoTef == 1);
    MnuRecargaPrePago->setVisible(paf->sTipoTef == 1);
    Panels[4]->setText(QStringLiteral("Modulo de Zelimos"));
    const QString fundo = FindFile(NativePath(QStringLiteral("imagens\\fundocupom.jpg")));
    // An installation without the background picture shows the plain screen.
    if (FileExists(fundo)) Image->setPixmap(QPixmap(fundo));
    LbOperador->setText(QStringLiteral("Operador: ") + paf->gOperador.trimmed());
    LbCaixa->setText(QStringLiteral("Caixa: ") + paf->gCaixa);
    LbTroco->setText(FormatFloat(QStringLiteral("0.00"), 0));
    paf->Painel = PnInforma;

    dm->Dados_Produto(0);
    dm->Dados_Zelimo(0, 0);
    dm->Dados_ZelimoItens(0);
    dm->Dados_ZelimoFP(0);
    dm->Dados_NCM(QString(), -1);
    dm->Dados_FormaPagto();
    sDAV = false;
    sDAVSRV = false;
    AtualizaTotais();
    ContaItens();
    Panels[0]->setText(QStringLiteral("Ultimo Zelimo: "));
    Panels[1]->setText(QStringLiteral("Operador: ") + paf->gOperador);
    MostraImagemProduto(QString());
    MostraAguarde(this, false, QString());
    FocaCodigo();
}

void TFrmEmiZelimo::resizeEvent(QResizeEvent *event) {
    TFrmPadrao::resizeEvent(event);
    AjustaFontes();
    if (Image) Image->setGeometry(rect());
}

void TFrmEmiZelimo::mouseReleaseEvent(QMouseEvent *event) {
    TFrmPadrao::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint ponto = event->position().toPoint();
    // Labels let their clicks through to the screen: only the bare surface or its background picture
    // counts, not a click on a banner or a value.
    QWidget *alvo = childAt(ponto);
    if (!rect().contains(ponto) || (alvo && alvo != Image)) return;
    ActAbastecimento->trigger();
}

void TFrmEmiZelimo::MostraImagemProduto(const QString &codigo) {
    const QString produto =
        codigo.isEmpty()
            ? QString()
            : FindFile(NativePath(QStringLiteral("imagens\\") + codigo + QStringLiteral(".jpg")));
    const QString venda = FindFile(NativePath(QStringLiteral("imagens\\fundovenda.jpg")));
    if (!produto.isEmpty() && FileExists(produto))
        ImgProduto->setPixmap(QPixmap(produto));
    else if (FileExists(venda))
        ImgProduto->setPixmap(QPixmap(venda));
    FImagemProduto = !produto.isEmpty() && FileExists(produto) ? produto
                     : FileExists(venda)                       ? venda
                                                               : QString();
}

void TFrmEmiZelimo::FocaCodigo() {
    if (EdtProduto->isVisible()) EdtProduto->setFocus(Qt::OtherFocusReason);
}
