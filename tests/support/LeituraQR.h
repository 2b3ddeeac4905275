// A QR picture read back as a phone's camera would: zbarimg on the picture saved to a folder of its own.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The bytes the picture carries, as zbarimg reads them; empty when it reads none.
inline QByteArray BytesDoQR(const QImage &imagem) {
    QTemporaryDir pasta;
    const QString png = pasta.filePath(QStringLiteral("qr.png"));
    if (!imagem.save(png)) return {};
    QProcess p;
    p.start(QStringLiteral("zbarimg"),
            {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}
