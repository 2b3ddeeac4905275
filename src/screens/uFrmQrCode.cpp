/*
 * Shows a payment's QR code beside its data lines and leaves the outcome in sOk and the modal
 * result. The caller sets xChavePix before showing, because a show that is not spontaneous resets
 * sOk and builds the images anew from that payload. The text is rendered twice: FImagem at the
 * default scale, kept for printing, and a copy at one pixel per module for the on-screen frame.
 * Printing closes the dialog as a cancel, so of the three buttons only "Confirmar" leaves sOk
 * true.
 */
#include "uFrmQrCode.h"

#include "Dialogs.h"
#include "EventGuard.h"
#include "ImpressaoDocumento.h"
#include "QRCode.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uDmVarnel.h"

#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmQrCode::TFrmQrCode(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmQrCode"));
    setWindowTitle(QStringLiteral("Qr-Code para pagamento"));
    setStyleSheet(QStringLiteral("TFrmQrCode { background: white; }"));
    auto *cabecalho = new QLabel(QStringLiteral("Qr-Code para pagamento"), this);
    cabecalho->setAlignment(Qt::AlignCenter);
    QFont f = cabecalho->font();
    f.setPointSize(14);
    f.setBold(true);
    cabecalho->setFont(f);
    imFluxoQRCode = new TQuadroQRCode(this);
    imFluxoQRCode->setObjectName(QStringLiteral("imFluxoQRCode"));
    MemoDados = new QPlainTextEdit(this);
    MemoDados->setObjectName(QStringLiteral("MemoDados"));
    MemoDados->setReadOnly(true);
    BtnImprimir = BotaoTela(QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"), this);
    BtnConfirmar = BotaoTela(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"), this);
    BtnCancelar = BotaoTela(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), this);

    auto *corpo = new QHBoxLayout;
    corpo->addWidget(imFluxoQRCode);
    corpo->addWidget(MemoDados);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnImprimir);
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cabecalho);
    layout->addLayout(corpo);
    layout->addLayout(botoes);
    MemoDados->setMinimumWidth(260);
    // Enter confirms, as in the other dialogs: the customer has paid.
    KeyPreview = true;

    GuardedConnect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
}

TFrmQrCode::~TFrmQrCode() = default;

void TFrmQrCode::DefineDados(const QStringList &linhas) {
    MemoDados->setPlainText(linhas.join(QLatin1Char('\n')));
}

void TFrmQrCode::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored; they must not reset the dialog while it is in use.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmQrCode::FormShow() {
    sOk = false;
    // Both images are emptied first, so when generation raises, no code of an earlier payment
    // stays on screen and BtnImprimirClick finds a null FImagem and does nothing.
    imFluxoQRCode->DefineCodigo(QImage());
    FImagem = QImage();
    try {
        FImagem = ImagemQRCode(xChavePix);
        // At one pixel per module, a symbol 33 modules wide with its quiet zone of four on each
        // side is a 41-pixel image; FImagem, at six, is 246 pixels wide.
        imFluxoQRCode->DefineCodigo(ImagemQRCode(xChavePix, 1));
    } catch (const Exception &e) {
        // The dialog stays: the operator may cancel and take the payment another way.
        ShowMessage(e.Message());
    }
    BtnConfirmar->setFocus();
}

// Enter on the numeric keypad carries KeypadModifier, so that bit is masked out before the
// comparison; Ctrl+Enter or Shift+Enter still goes to the base form.
void TFrmQrCode::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
    // A focused button takes its own Enter; anywhere else Enter is "Confirmar".
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & ~Qt::KeypadModifier) == Qt::NoModifier &&
        !qobject_cast<QAbstractButton *>(QApplication::focusWidget())) {
        key = 0;
        BtnConfirmarClick();
        return;
    }
    TFrmPadrao::FormKeyDown(key, shift);
}

QImage TFrmQrCode::ImagemQRCode(const QString &texto, int pixelsPorModulo) {
    // The leading :: selects the free function; without it the name would resolve to this member.
    // Failure comes back as a null image, which is turned into an exception here for FormShow to
    // report.
    const QImage imagem = ::ImagemQRCode(QByteArray("\xEF\xBB\xBF") + texto.toUtf8(), pixelsPorModulo);
    if (imagem.isNull()) throw Exception(QStringLiteral("Não foi possível gerar o QR Code do PIX."));
    return imagem;
}

TRelatorio TFrmQrCode::ModeloImpressao(const QImage &qrCode) {
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.AlturaMm = 120;
    // The side margins leave 72 - 3 - 3 = 66 mm of width, enough for the 60 mm image.
    r.Pagina.MargemEsquerdaMm = r.Pagina.MargemDireitaMm = r.Pagina.MargemTopoMm = r.Pagina.MargemBaseMm = 3;
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("ImgQrCode"))
        .Adiciona(TItemRelatorio::Imagem(qrCode, 60, 60));
    return r;
}

void TFrmQrCode::BtnImprimirClick() {
    if (FImagem.isNull()) return;
    ImprimeDocumento(ModeloImpressao(FImagem).Prepara(), DmVarnel->sImpressoraPadrao);
    // Printed for the customer to pay; the payment is taken once he has paid (F3 again, then "Confirmar").
    sOk = false;
    SetModalResult(*this, mrCancel);
}

void TFrmQrCode::BtnConfirmarClick() {
    sOk = true;
    SetModalResult(*this, mrOk);
}

void TFrmQrCode::BtnCancelarClick() {
    sOk = false;
    SetModalResult(*this, mrCancel);
}
