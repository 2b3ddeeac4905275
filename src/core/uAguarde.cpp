#include "uAguarde.h"

#include "uLibrary.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int cLargura = 504;
constexpr int cAlturaImagem = 151;
constexpr int cAlturaCliente = 190;

// The picture of the dialog, drawn here so the program needs no image file.
QPixmap ImagemAguarde() {
    QPixmap imagem(cLargura, cAlturaImagem);
    QPainter p(&imagem);
    QLinearGradient fundo(0, 0, 0, cAlturaImagem);
    fundo.setColorAt(0, QColor(0x1F, 0x4E, 0x9A));
    fundo.setColorAt(1, QColor(0x0B, 0x24, 0x4F));
    p.fillRect(imagem.rect(), fundo);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Tahoma"), 20, QFont::Bold));
    p.drawText(imagem.rect(), Qt::AlignCenter, QStringLiteral("Aguarde..."));
    return imagem;
}

} // namespace

TfAguarde::TfAguarde(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fAguarde"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setStyleSheet(QStringLiteral("TfAguarde { border: 2px solid black; }"));

    imgAguarde = new QLabel(this);
    imgAguarde->setObjectName(QStringLiteral("imgAguarde"));
    imgAguarde->setFixedSize(cLargura, cAlturaImagem);
    imgAguarde->setScaledContents(true);
    imgAguarde->setPixmap(ImagemAguarde());

    edtInformacao = new QLabel(QStringLiteral("mensagem"), this);
    edtInformacao->setObjectName(QStringLiteral("edtInformacao"));
    edtInformacao->setAlignment(Qt::AlignCenter);
    edtInformacao->setWordWrap(true);
    edtInformacao->setAutoFillBackground(true);
    edtInformacao->setStyleSheet(QStringLiteral("background-color: white; color: red;"));
    QFont fonte(QStringLiteral("Tahoma"), 10);
    fonte.setBold(true);
    edtInformacao->setFont(fonte);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(imgAguarde);
    layout->addWidget(edtInformacao, 1);
    AjustaTamanho();
}

TfAguarde::~TfAguarde() {
    if (gFormAguarde == this) gFormAguarde = nullptr;
}

void TfAguarde::AjustaTamanho() {
    setFixedSize(cLargura, edtInformacao->isVisibleTo(this) ? cAlturaCliente : cAlturaImagem);
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfAguarde::closeEvent(QCloseEvent *event) {
    if (gFormAguarde == this) gFormAguarde = nullptr;
    QDialog::closeEvent(event);
}
