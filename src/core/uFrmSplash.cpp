/*
 * Shows a fixed-size start-up window with a picture, a title, a progress bar and a line of status
 * text. The constructor draws a built-in gradient, so there is a background from the start;
 * showing the window then tries to replace it with the picture file. Start-up code reports through
 * Carregando, Progresso and Avanca, which change only the text or the bar.
 */
#include "uFrmSplash.h"

#include "Paths.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

// Stays null until other code assigns it; the constructor does not register itself here.
TFrmSplash *FrmSplash = nullptr;

namespace {

// The built-in background: a soft navy gradient.
QPixmap FundoPadrao(const QSize &size) {
    QPixmap pix(size);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xE8, 0xEE, 0xF8));
    g.setColorAt(1, QColor(0x9F, 0xB4, 0xD8));
    p.fillRect(pix.rect(), g);
    return pix;
}

} // namespace

TFrmSplash::TFrmSplash(QWidget *parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmSplash"));
    setWindowTitle(QStringLiteral("Controle Comercial de Zelimos"));
    // Must precede the children: their geometry and the gradient are computed from this size.
    setFixedSize(376, 380);

    // Created first so that it lies at the bottom; later siblings stack above it and would
    // otherwise be covered.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setGeometry(rect());
    FFundo = FundoPadrao(size());
    Image1->setPixmap(FFundo);

    lblTitulo = new QLabel(QStringLiteral("Controle de Zelimos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setBold(true);
    fonte.setPixelSize(27);
    lblTitulo->setFont(fonte);
    lblTitulo->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    lblTitulo->setGeometry(16, 24, width() - 32, 40);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // Measured from the bottom edge: at height 380 the bar spans 332 to 348, and the text below it
    // starts at 352.
    ProgressBar1->setGeometry(8, height() - 48, width() - 16, 16);

    lblCarregando = new QLabel(QStringLiteral("Carregando: "), this);
    lblCarregando->setObjectName(QStringLiteral("lblCarregando"));
    lblCarregando->setStyleSheet(QStringLiteral("background: transparent;"));
    lblCarregando->setGeometry(8, height() - 28, width() - 16, 20);

    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

QString TFrmSplash::ArquivoFundo() {
    return FindFile(NativePath(QStringLiteral("imagens\\FundoSplash.jpg")));
}

void TFrmSplash::FormShow() {
    const QString arquivo = ArquivoFundo();
    // A missing file, or one that fails to load below, leaves the current background in place.
    if (!QFile::exists(arquivo)) return;
    QPixmap pix;
    if (pix.load(arquivo)) {
        FFundo = pix;
        Image1->setPixmap(FFundo);
    }
}

void TFrmSplash::Carregando(const QString &texto) {
    lblCarregando->setText(texto);
    // Paints at once instead of waiting for the event loop, which may not run while start-up work
    // is busy.
    lblCarregando->repaint();
}

void TFrmSplash::Progresso(int minimo, int maximo, int posicao) {
    // The range goes first because QProgressBar ignores a value outside its current range.
    ProgressBar1->setRange(minimo, maximo);
    ProgressBar1->setValue(posicao);
}

void TFrmSplash::Avanca(int passos) {
    // The bar is clamped by its maximum: its position only shows activity.
    ProgressBar1->setValue(qMin(ProgressBar1->maximum(), ProgressBar1->value() + passos));
}

void TFrmSplash::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Runs on every show event, so the picture file is looked up again each time.
    FormShow();
}

void TFrmSplash::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    AjustaFundo();
}

void TFrmSplash::AjustaFundo() {
    // The null test covers a resize that arrives before the constructor has made the label.
    if (Image1) Image1->setGeometry(rect());
}
