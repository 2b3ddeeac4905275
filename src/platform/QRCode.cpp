/*
 * Encodes bytes with libqrencode, draws one pixel per module into a two-colour image with the
 * quiet zone around it, then enlarges that image to the requested size.
 */
#include "QRCode.h"

#include <memory>
#include <qrencode.h>

namespace {

constexpr int cZonaQuieta = 4;

struct TLiberaQRcode {
    void operator()(QRcode *qr) const { QRcode_free(qr); }
};

} // namespace

QImage ImagemQRCode(const QByteArray &dados, int pixelsPorModulo) {
    // Version 0 lets the library pick the smallest symbol that fits. The length is passed along,
    // so zero bytes are kept.
    const std::unique_ptr<QRcode, TLiberaQRcode> qr(QRcode_encodeData(
        int(dados.size()), reinterpret_cast<const unsigned char *>(dados.constData()), 0, QR_ECLEVEL_M));
    if (!qr) return {};
    // A 21-module symbol gives 21 + 8 = 29 modules, or 174 pixels at 6 per module.
    const int lado = qr->width + 2 * cZonaQuieta;
    QImage modulos(lado, lado, QImage::Format_Mono);
    modulos.fill(0);
    modulos.setColor(0, qRgb(255, 255, 255));
    modulos.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1) modulos.setPixel(x + cZonaQuieta, y + cZonaQuieta, 1);
    // Fast scaling repeats pixels and keeps the module edges sharp; smoothing would blur them into
    // grey.
    return modulos.convertToFormat(QImage::Format_RGB32)
        .scaled(lado * pixelsPorModulo, lado * pixelsPorModulo, Qt::IgnoreAspectRatio,
                Qt::FastTransformation);
}
