// QR codes as pictures: one 8-bit segment of the bytes given, error correction M, a quiet zone of four
// modules around.
#pragma once

#include <QByteArray>
#include <QImage>

// `pixelsPorModulo` pixels per module; a null picture when the bytes do not fit a QR code.
QImage ImagemQRCode(const QByteArray &dados, int pixelsPorModulo = 6);
