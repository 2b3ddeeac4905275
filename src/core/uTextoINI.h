// Scrambled values kept in INI files. A scrambled character may be a control character, a blank, a quote or a
// byte Windows-1252 cannot hold, which a profile file would cut, trim or lose; those travel as "%" and two
// hexadecimal digits, so what is written reads back exactly.
#pragma once

#include <QString>

QString EscapaTextoINI(const QString &texto);
// Values written before the escape existed read as they are, except for a "%" followed by two hex digits.
QString DesescapaTextoINI(const QString &gravado);
