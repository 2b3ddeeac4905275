// The text of a printed PDF job or file, read back with pdftotext in its layout, blanks folded; empty when
// the PDF cannot be read.
#pragma once

#include <QByteArray>
#include <QString>

QString TextoPdf(const QByteArray &pdf);
QString TextoPdfArquivo(const QString &arquivo);
