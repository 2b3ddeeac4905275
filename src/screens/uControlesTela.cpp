#include "uControlesTela.h"

#include "DBCtrls.h"
#include "uLibrary.h"

#include <algorithm>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QWidget>

QPushButton *BotaoTela(const QString &nome, const QString &legenda, QWidget *pai) {
    auto *b = new QPushButton(legenda, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QTableView *GradeSelecao(const QString &nome, QWidget *pai) {
    auto *g = new QTableView(pai);
    g->setObjectName(nome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QGroupBox *GrupoRadios(const QString &titulo, std::span<const char *const> itens, QButtonGroup *grupo,
                       QWidget *pai) {
    auto *caixa = new QGroupBox(titulo, pai);
    auto *layout = new QHBoxLayout(caixa);
    for (int i = 0; i < int(itens.size()); ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(itens[i]), caixa);
        grupo->addButton(radio, i);
        layout->addWidget(radio);
    }
    return caixa;
}

QDateEdit *CampoData(const QString &nome, QWidget *pai) {
    auto *d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

void EdicaoValor(TDBEdit *edit) {
    edit->OnGetText = [](TField *campo) {
        return campo->IsNull() ? QString() : FormataValor(campo->AsFloat());
    };
    edit->OnSetText = [](TField *campo, const QString &texto) {
        if (texto.trimmed().isEmpty())
            campo->Clear();
        else
            campo->SetAsFloat(StrToValor(texto));
    };
}

TLayoutFluxo::TLayoutFluxo(QWidget *pai, int espaco) : QLayout(pai), FEspaco(espaco) {}

TLayoutFluxo::~TLayoutFluxo() {
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TLayoutFluxo::addItem(QLayoutItem *item) {
    FItens.append(item);
}

QLayoutItem *TLayoutFluxo::takeAt(int indice) {
    return indice >= 0 && indice < FItens.size() ? FItens.takeAt(indice) : nullptr;
}

QSize TLayoutFluxo::minimumSize() const {
    QSize minimo;
    for (const QLayoutItem *item : FItens)
        if (!item->isEmpty()) minimo = minimo.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return minimo + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TLayoutFluxo::setGeometry(const QRect &area) {
    QLayout::setGeometry(area);
    Arruma(area, true);
}

int TLayoutFluxo::Arruma(const QRect &area, bool posiciona) const {
    const QRect util = area.marginsRemoved(contentsMargins());
    int x = util.x(), y = util.y(), alturaLinha = 0;
    for (QLayoutItem *item : FItens) {
        if (item->isEmpty()) continue;
        const QSize tamanho = item->sizeHint().boundedTo(QSize(util.width(), QWIDGETSIZE_MAX));
        if (x > util.x() && x + tamanho.width() > util.right() + 1) {
            x = util.x();
            y += alturaLinha + FEspaco;
            alturaLinha = 0;
        }
        if (posiciona) item->setGeometry(QRect(QPoint(x, y), tamanho));
        x += tamanho.width() + FEspaco;
        alturaLinha = std::max(alturaLinha, tamanho.height());
    }
    return y + alturaLinha - area.y() + contentsMargins().bottom();
}

// ---- QR code picture --------------------------------------------------------------------------------------

TQuadroQRCode::TQuadroQRCode(QWidget *pai) : QLabel(pai) {
    setAlignment(Qt::AlignCenter);
    setMinimumSize(240, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("background: white;"));
}

QSize TQuadroQRCode::sizeHint() const {
    const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    const int altura = tela ? tela->availableGeometry().height() : 768;
    const int lado = std::clamp(altura / 2, minimumWidth(), 560);
    return {lado, lado};
}

void TQuadroQRCode::DefineCodigo(const QImage &umPixelPorModulo) {
    FCodigo = umPixelPorModulo;
    Pinta();
}

void TQuadroQRCode::resizeEvent(QResizeEvent *evento) {
    QLabel::resizeEvent(evento);
    Pinta();
}

void TQuadroQRCode::Pinta() {
    if (FCodigo.isNull() || FCodigo.width() <= 0) {
        FPixels = 0;
        clear();
        return;
    }
    const QRect area = contentsRect();
    FPixels = std::max(1, std::min(area.width(), area.height()) / FCodigo.width());
    const QImage imagem =
        FCodigo.scaled(FCodigo.size() * FPixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    setPixmap(QPixmap::fromImage(imagem));
}
