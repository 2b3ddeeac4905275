#include "TextoPdf.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

QString TextoPdfArquivo(const QString &arquivo) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QString TextoPdf(const QByteArray &pdf) {
    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("doc.pdf")));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(pdf);
    f.close();
    return TextoPdfArquivo(f.fileName());
}
