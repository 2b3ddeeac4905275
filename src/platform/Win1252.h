// Windows-1252, the single-byte code page of every byte the terminal writes to printers, exchange and INI
// files.
#pragma once

#include <QByteArray>
#include <QString>

// A character with no Windows-1252 byte becomes '?'.
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
// The first character of the text with no Windows-1252 byte (a whole surrogate pair), or an empty text.
QString PrimeiroForaDoAnsi(const QString &text);
