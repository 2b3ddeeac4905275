// The text of a printed PDF job, read back with pdftotext in its layout, blanks folded.
#pragma once

#include <QByteArray>
#include <QString>

QString TextoPdf(const QByteArray &pdf);
