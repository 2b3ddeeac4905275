// Number formatting, the ABNT rounding of money and the clock of the system.
#include "uLibrary.h"

#include <cmath>
#include <QRegularExpression>

double gDiferencaHora = 0.0;

namespace {

// Clears the binary noise of a scaled value (2.675 x 100 is 267.49999999999997) beyond its ninth decimal.
double SemRuido(double valor) {
    return std::floor(valor * 1e9 + 0.5) / 1e9;
}

} // namespace

QString FormataNumero(int tamanho, int decimais, double valor) {
    const QString figura = QStringLiteral("0.") + QString(std::max(decimais, 0), QLatin1Char('0'));
    return CompletaEspacos(FormatFloat(figura, valor), 0, tamanho);
}

bool TryStrToValor(const QString &texto, double &valor) {
    const QString t = texto.trimmed();
    if (!t.contains(QLatin1Char('.'))) return TryStrToFloat(t, valor);
    // The whole part grouped by threes from the comma leftwards, the first group of one to three digits.
    static const QRegularExpression agrupado(QStringLiteral("^[-+]?[0-9]{1,3}(\\.[0-9]{3})+(,[0-9]*)?$"));
    if (!agrupado.match(t).hasMatch()) return false;
    return TryStrToFloat(QString(t).remove(QLatin1Char('.')), valor);
}

double StrToValor(const QString &texto) {
    double valor = 0;
    if (!TryStrToValor(texto, valor)) return StrToFloat(texto.trimmed()); // raises the conversion error
    return valor;
}

QString FormataValor(double valor) {
    return FormatFloat(QStringLiteral(",0.00"), valor);
}

double FatorPercentual(const QString &tipo, double percentual) {
    if (tipo == QLatin1String("P")) return (100 + percentual) / 100;
    if (tipo == QLatin1String("N")) return (100 - percentual) / 100;
    return 0;
}

Currency ArredondaABNT(int decimais, double valor) {
    const double potencia = std::pow(10.0, std::max(decimais, 0));
    const double absoluto = std::fabs(valor);
    // The whole part stays out of the scaling, so large values keep their kept digits exact.
    const double inteiro = std::trunc(absoluto);
    const double escalado = SemRuido((absoluto - inteiro) * potencia);
    double mantido = std::trunc(escalado);
    const double descartado = escalado - mantido; // the dropped digits, as a fraction of the last kept unit
    const int primeirosDescartados = int(std::trunc(descartado * 100 + 1e-9));
    if (primeirosDescartados > 50) {
        mantido += 1;
    } else if (primeirosDescartados == 50) {
        // A dropped 5: up when the kept digit is odd, or when anything beyond the tolerance follows the 5.
        // With no decimals kept, the last kept digit is the units digit of the whole part.
        const bool impar = std::fmod(decimais > 0 ? mantido : inteiro, 2.0) != 0;
        if (impar || descartado * 10 - 5 > cToleranciaABNT) mantido += 1;
    }
    const double arredondado = inteiro + mantido / potencia;
    return Currency::FromDouble(valor < 0 ? -arredondado : arredondado);
}

TDateTime DataAtual() {
    return DateOf(Now() + gDiferencaHora);
}

TDateTime HoraAtual() {
    // One reading of the clock: two readings would give a whole day of time when they straddle midnight.
    const TDateTime agora = Now() + gDiferencaHora;
    return agora - DateOf(agora);
}

TDateTime UltimoDiaMes(TDateTime data) {
    int ano, mes, dia;
    DecodeDate(data, ano, mes, dia);
    const int ultimo = mes == 2 ? (AnoBissexto(data) ? 29 : 28)
                                : ((mes == 4 || mes == 6 || mes == 9 || mes == 11) ? 30 : 31);
    return EncodeDate(ano, mes, ultimo) + TimeOf(data);
}

bool AnoBissexto(TDateTime data) {
    const int ano = YearOf(data);
    return ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
}

QString FormataDataMMDDYYYY(const QString &data) {
    TDateTime lida = 0;
    if (!TryStrToDate(data, lida)) lida = 0;
    int ano, mes, dia;
    DecodeDate(lida, ano, mes, dia);
    return QStringLiteral("%1-%2-%3")
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(dia, 2, 10, QLatin1Char('0'))
        .arg(ano, 4, 10, QLatin1Char('0'));
}
