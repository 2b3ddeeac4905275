#include "uEntradaItem.h"

#include "SysUtils.h"
#include "uLibrary.h"

#include <cmath>

bool QuantidadeValida(double quantidade) {
    return std::isfinite(quantidade) && quantidade > 0 && quantidade <= cQuantidadeMaxima;
}

const QString &MsgQuantidadeInvalida() {
    static const QString msg =
        QStringLiteral("Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!");
    return msg;
}

QString TextoQuantidade(double valor) {
    return FormatFloat(QStringLiteral("0.000"), ArredondaABNT(3, valor));
}

TEntradaItem LeEntradaItem(const QString &entrada, double pesoPendente, const TBalancaEtiqueta &etiqueta) {
    TEntradaItem r;
    r.Codigo = entrada;
    if (pesoPendente > 0) r.Quantidade = TextoQuantidade(pesoPendente);

    const bool temX = entrada.toUpper().contains(QLatin1Char('X'));
    const int digitos = etiqueta.NumDigito;
    if (digitos >= 4 && digitos <= 6 && entrada.left(1) == etiqueta.Digito && !temX &&
        entrada.length() == 13) {
        r.Codigo = StrZero(entrada.mid(1, digitos), 13);
        r.Embutido = true;
        // Read when the quantity is worked out: a value that does not read makes no quantity.
        double centavos = 0;
        r.ValorEmbutido = TryStrToFloat(entrada.mid(7, 5), centavos) ? centavos / 100 : std::nan("");
    } else if (temX) {
        const qsizetype p = entrada.toUpper().indexOf(QLatin1Char('X'));
        const double digitada = StrToFloat(entrada.left(p));
        if (!QuantidadeValida(digitada)) {
            r.Falha = MsgQuantidadeInvalida();
            return r;
        }
        r.Quantidade = TextoQuantidade(digitada);
        r.Codigo = entrada.mid(p + 1);
    }

    const QString numeros = SomenteNumeros(r.Codigo);
    if (!numeros.isEmpty() && StrToInt64(numeros) <= 0) {
        r.Falha = QStringLiteral("O código indicado é inválido!");
        return r;
    }
    if (r.Codigo.length() < 13) r.Codigo = StrZero(r.Codigo, 13);
    return r;
}

bool QuantidadeEmbutida(const TEntradaItem &entrada, double precoVenda, QString &quantidade, QString &falha) {
    // A product without a price has no quantity to give, nor a value that does not read.
    if (!(precoVenda > 0) || std::isnan(entrada.ValorEmbutido)) {
        falha = QStringLiteral("Erro generico na inclusão do item. Entre em contato com o suporte técnico!");
        return false;
    }
    const double q = entrada.ValorEmbutido / precoVenda;
    if (!QuantidadeValida(q)) {
        falha = MsgQuantidadeInvalida();
        return false;
    }
    quantidade = FormatFloat(QStringLiteral("0.000"), q);
    return true;
}
