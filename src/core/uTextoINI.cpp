#include "uTextoINI.h"

namespace {

bool PrecisaEscape(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x21 || u >= 0x7F || u == u'%' || u == u'"' || u == u';';
}

int ValorHexa(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

} // namespace

QString EscapaTextoINI(const QString &texto) {
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto) {
        if (PrecisaEscape(c))
            saida += QLatin1Char('%') +
                     QString::number(c.unicode() & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            saida += c;
    }
    return saida;
}

QString DesescapaTextoINI(const QString &gravado) {
    QString saida;
    saida.reserve(gravado.size());
    for (qsizetype i = 0; i < gravado.size(); ++i) {
        const QChar c = gravado.at(i);
        if (c == QLatin1Char('%') && i + 2 < gravado.size() && ValorHexa(gravado.at(i + 1)) >= 0 &&
            ValorHexa(gravado.at(i + 2)) >= 0) {
            saida += QChar(char16_t(ValorHexa(gravado.at(i + 1)) * 16 + ValorHexa(gravado.at(i + 2))));
            i += 2;
        } else {
            saida += c;
        }
    }
    return saida;
}
