// Tax-number, barcode and postal-code checks.
#include "uLibrary.h"

#include <array>

namespace {

// Check digit of the tax-number sums: 0 when the remainder by 11 is below 2, else 11 minus it.
int DigitoModulo11(int soma) {
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

using TPeso = int (*)(int i);

// The two check digits over the characters before the last two, separators skipped, the i-th digit taken
// (from 1) weighted by the rule of its sum; the second sum also counts the first check digit twice.
bool ConfereDigitos(const QString &texto, TPeso peso1, TPeso peso2) {
    int soma1 = 0, soma2 = 0, i = 0, primeiro = -1;
    bool repetido = true;
    for (int pos = 0; pos < texto.size() - 2; ++pos) {
        const QChar ch = texto.at(pos);
        if (ch == QLatin1Char('/') || ch == QLatin1Char('-') || ch == QLatin1Char('.')) continue;
        const int digito = StrToInt(QString(ch)); // a letter raises the conversion error to the caller
        ++i;
        soma1 += digito * peso1(i);
        soma2 += digito * peso2(i);
        if (primeiro < 0) primeiro = digito;
        repetido = repetido && digito == primeiro;
    }
    const int dv1 = DigitoModulo11(soma1);
    const int dv2 = DigitoModulo11(soma2 + 2 * dv1);
    const QString digitos = QString::number(dv1) + QString::number(dv2);
    // One digit repeated throughout ("111.111.111-11", "00000000000000") passes the sums but is no number
    // the Receita gives out.
    if (repetido && digitos == QString(2, QChar(u'0' + primeiro))) return false;
    return digitos == texto.right(2);
}

bool SoDigitos(const QString &texto) {
    for (const QChar ch : texto)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

} // namespace

bool ValidaCNPJ(const QString &texto) {
    return ConfereDigitos(
        texto, [](int i) { return i <= 4 ? 6 - i : 14 - i; }, [](int i) { return i <= 5 ? 7 - i : 15 - i; });
}

bool ValidaCPF(const QString &texto) {
    return ConfereDigitos(
        texto, [](int i) { return 11 - i; }, [](int i) { return 12 - i; });
}

bool ValidaCPFNumeros(const QString &texto) {
    if (texto.size() != 11 || !SoDigitos(texto)) return false;
    if (texto == QString(11, texto.at(0))) return false;
    const auto digito = [&texto](int k) { return texto.at(k - 1).unicode() - '0'; };
    const auto verificador = [&digito](int ate, int base) {
        int soma = 0;
        for (int k = 1; k <= ate; ++k)
            soma += digito(k) * (base - k);
        const int dv = 11 - soma % 11;
        return dv >= 10 ? 0 : dv;
    };
    return verificador(9, 11) == digito(10) && verificador(10, 12) == digito(11);
}

bool ValidaEAN13(const QString &codigo) {
    if (codigo.size() != 13 || !SoDigitos(codigo)) return false;
    int soma = 0;
    for (int k = 0; k < 12; ++k)
        soma += (codigo.at(k).unicode() - '0') * (k % 2 == 0 ? 1 : 3);
    return (10 - soma % 10) % 10 == codigo.at(12).unicode() - '0';
}

bool ValidaCEP(const QString &cep) {
    QString digitos = Trim(cep);
    if (digitos.size() == 9 && digitos.at(5) == QLatin1Char('-')) digitos.remove(5, 1);
    return digitos.size() == 8 && SoDigitos(digitos);
}
