// "Qr-Code para pagamento": the static PIX QR code of a payment, shown for the customer to pay, with its
// data beside it; "Confirmar" once paid, "Imprimir" puts the QR code on the report printer.
#pragma once

#include "Relatorio.h"
#include "uFrmPadrao.h"

#include <QImage>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class TQuadroQRCode;

class TFrmQrCode : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmQrCode(QWidget *parent = nullptr);
    ~TFrmQrCode() override;

    QString xChavePix; // in: the payload
    bool sOk = false;  // out: the operator confirmed the payment

    TQuadroQRCode *imFluxoQRCode = nullptr;
    QPlainTextEdit *MemoDados = nullptr;
    QPushButton *BtnImprimir = nullptr, *BtnConfirmar = nullptr, *BtnCancelar = nullptr;

    void DefineDados(const QStringList &linhas);
    void FormShow();
    void BtnImprimirClick();
    void BtnConfirmarClick();
    void BtnCancelarClick();

    // The QR code of the text as it is carried: UTF-8 behind a byte-order mark, one 8-bit segment, error
    // correction M, a quiet zone of four modules, `pixelsPorModulo` pixels per module. Raises when the text
    // does not fit a QR code.
    static QImage ImagemQRCode(const QString &texto, int pixelsPorModulo = 6);
    // The printed page: 72 x 120 mm, 3 mm margins, the QR code 60 mm square.
    static TRelatorio ModeloImpressao(const QImage &qrCode);

    QImage ImagemAtual() const { return FImagem; }

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    QImage FImagem;
};
