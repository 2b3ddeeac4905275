// Text filters and padding, literals of server SQL texts and the scrambler of older stored forms.
#include "uLibrary.h"

namespace {

QString Filtra(const QString &texto, const QString &aceitos) {
    QString resultado;
    for (const QChar ch : texto)
        if (aceitos.contains(ch)) resultado.append(ch);
    return resultado;
}

QString Completa(const QString &texto, int lado, int tamanho, QChar preenchimento) {
    if (texto.size() >= tamanho) return texto;
    const QString enchimento(tamanho - texto.size(), preenchimento);
    switch (lado) {
    case 0:
        return enchimento + texto;
    case 1:
        return texto + enchimento;
    default:
        return texto;
    }
}

const QString cDigitos = QStringLiteral("0123456789");

} // namespace

QString SomenteNumeros(const QString &texto) {
    return Filtra(texto, cDigitos);
}

QString SomenteNumerosSinais(const QString &texto) {
    return Filtra(texto, cDigitos + QStringLiteral("X/+-.,x"));
}

QString StrZero(const QString &texto, int tamanho) {
    const QString limpo = Trim(texto);
    return limpo.size() >= tamanho ? limpo : QString(tamanho - limpo.size(), QLatin1Char('0')) + limpo;
}

QString CompletaEspacos(const QString &texto, int lado, int tamanho) {
    return Completa(texto, lado, tamanho, QLatin1Char(' '));
}

QString CompletaSublinhado(const QString &texto, int lado, int tamanho) {
    return Completa(texto, lado, tamanho, QLatin1Char('_'));
}

QString SubstituiCaractere(const QString &texto, const QString &caractere, const QString &substituto) {
    if (caractere.size() != 1) return texto;
    QString resultado;
    for (const QChar ch : texto) {
        if (ch == caractere.at(0))
            resultado.append(substituto);
        else
            resultado.append(ch);
    }
    return resultado;
}

QString RemoveCaracteresEspeciais(const QString &texto) {
    static const QString cEspeciais = QStringLiteral("&.,-/\\()\u00B4`^~\"\u00AA\u00BA\u00B9\u00B2{}[]?;");
    QString resultado;
    for (const QChar ch : texto)
        if (!cEspeciais.contains(ch)) resultado.append(ch);
    return resultado;
}

QString ValorOuNull(const QString &texto) {
    if (Trim(texto).isEmpty() || texto == QLatin1String("'") || texto == QLatin1String("''"))
        return QStringLiteral("Null");
    return texto;
}

QString PontoDecimal(const QString &texto) {
    if (texto.isEmpty()) return QStringLiteral("0.00");
    return SubstituiCaractere(texto, QStringLiteral(","), QStringLiteral("."));
}

QString Criptografa(const QString &texto, quint8 chave) {
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar ch : texto)
        resultado.append(QChar(char16_t((ch.unicode() & 0xff) ^ chave)));
    return resultado;
}
