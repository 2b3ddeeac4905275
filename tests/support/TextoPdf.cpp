#include "TextoPdf.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

QString TextoPdf(const QByteArray &pdf) {
    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("doc.pdf")));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}
