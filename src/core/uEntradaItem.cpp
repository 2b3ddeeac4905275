/*
 * Turns entry text and lines of an order file into item fields, and judges quantities and amounts
 * against their limits. LeEntradaItem runs first and gives a code with either a quantity or an
 * embedded sale value; for the latter, QuantidadeEmbutida works out the quantity once the
 * product's price is known. Both of them and the file reader judge quantities with
 * QuantidadeValida. A refused quantity comes back as message text, but the file reader throws it.
 */
#include "uEntradaItem.h"

#include "SysUtils.h"
#include "uLibrary.h"

#include <cmath>
#include <utility>

bool QuantidadeValida(double quantidade) {
    // Twice the limit is only a coarse cut that keeps NaN, infinities and huge values out of the
    // rounding. The exact limit applies after it: 99999.9994 passes as 99999.999, while 0.0004
    // becomes 0 and is refused.
    if (!std::isfinite(quantidade) || quantidade <= 0 || quantidade > 2 * cQuantidadeMaxima) return false;
    // The line keeps three places: what rounds to 0,000 (or past the largest) is no quantity.
    const double mantida = ArredondaABNT(3, quantidade);
    return mantida > 0 && mantida <= cQuantidadeMaxima;
}

const QString &MsgQuantidadeInvalida() {
    static const QString msg =
        QStringLiteral("Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!");
    return msg;
}

bool ValorValido(TCampoValor campo, double valor) {
    // The sign is tested before rounding, so -0.001 is refused even for a discount, although it
    // would round to zero.
    if (!std::isfinite(valor) || valor < 0 || valor > 2 * cValorMaximo) return false;
    const double mantido = ArredondaABNT(2, valor);
    const bool zeroAceito =
        campo == TCampoValor::Desconto || campo == TCampoValor::Acrescimo || campo == TCampoValor::Abertura;
    return (zeroAceito || mantido > 0) && mantido <= cValorMaximo;
}

const QString &MsgValorInvalido(TCampoValor campo) {
    // Indexed by the enum's number: the order must match TCampoValor, and a new field needs its
    // message at the same position or the lookup reads the wrong text or runs past the end.
    static const QString msgs[] = {
        QStringLiteral("Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!"),
        QStringLiteral("Desconto inválido. O desconto deve ser de zero até 99.999.999,99!"),
        QStringLiteral("Acréscimo inválido. O acréscimo deve ser de zero até 99.999.999,99!"),
        QStringLiteral("Total do item inválido. A quantidade vezes o preço deve ser até 99.999.999,99!"),
        QStringLiteral("Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!"),
        QStringLiteral("Total do item inválido. O total com o acréscimo deve ser até 99.999.999,99!"),
        QStringLiteral("Valor de abertura inválido. O valor deve ser de zero até 99.999.999,99!"),
        QStringLiteral("Valor do crédito inválido. O crédito deve ser maior que zero e até 99.999.999,99!"),
    };
    return msgs[static_cast<int>(campo)];
}

QString RecusaValoresItem(double quantidade, double preco, double desconto, double acrescimo) {
    if (!QuantidadeValida(quantidade)) return MsgQuantidadeInvalida();
    const std::pair<TCampoValor, double> valores[] = {{TCampoValor::Preco, preco},
                                                      {TCampoValor::Desconto, desconto},
                                                      {TCampoValor::Acrescimo, acrescimo},
                                                      {TCampoValor::TotalItem, quantidade * preco}};
    // The order decides which message wins. The item total comes last, so it is blamed only when
    // its factors are valid: 50000 x 5000,00 passes both checks but makes 250.000.000,00.
    for (const auto &[campo, valor] : valores)
        if (!ValorValido(campo, valor)) return MsgValorInvalido(campo);
    // A surcharge takes the line past quantity x price (a discount that leaves nothing has its own message).
    const double total = quantidade * preco - desconto + acrescimo;
    if (total > 0 && !ValorValido(TCampoValor::TotalAcrescimo, total))
        return MsgValorInvalido(TCampoValor::TotalAcrescimo);
    return {};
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
    // The limit of 6 keeps the product code clear of the value, which starts at index 7. With
    // Digito "2" and NumDigito 5, "2001234012345" gives product "00123", padded to 13, and value
    // "01234", which is 12.34. The last character is not read.
    if (digitos >= 4 && digitos <= 6 && entrada.left(1) == etiqueta.Digito && !temX &&
        entrada.length() == 13) {
        r.Codigo = StrZero(entrada.mid(1, digitos), 13);
        r.Embutido = true;
        // Read when the quantity is worked out: a value that does not read makes no quantity.
        double centavos = 0;
        r.ValorEmbutido = TryStrToFloat(entrada.mid(7, 5), centavos) ? centavos / 100 : std::nan("");
    } else if (temX) {
        // The first X splits the entry: "2x789" gives quantity "2.000" and code "789", padded
        // below. A typed quantity replaces the pending weight, which is then not checked.
        const qsizetype p = entrada.toUpper().indexOf(QLatin1Char('X'));
        const double digitada = StrToFloat(entrada.left(p));
        if (!QuantidadeValida(digitada)) {
            r.Falha = MsgQuantidadeInvalida();
            return r;
        }
        r.Quantidade = TextoQuantidade(digitada);
        r.Codigo = entrada.mid(p + 1);
    } else if (pesoPendente > 0 && !QuantidadeValida(pesoPendente)) {
        // The weight is the quantity: one that rounds to nothing is refused as a typed one is.
        r.Falha = MsgQuantidadeInvalida();
        return r;
    }

    // Applies to all three kinds of entry. A code with no digits at all skips this test; "0000" is
    // refused.
    const QString numeros = SomenteNumeros(r.Codigo);
    if (!numeros.isEmpty() && StrToInt64(numeros) <= 0) {
        r.Falha = QStringLiteral("O código indicado é inválido!");
        return r;
    }
    // Only short codes are padded; one longer than 13 characters stays as it is.
    if (r.Codigo.length() < 13) r.Codigo = StrZero(r.Codigo, 13);
    return r;
}

bool QuantidadeEmbutida(const TEntradaItem &entrada, double precoVenda, QString &quantidade, QString &falha) {
    // A product without a price has no quantity to give, nor a value that does not read.
    if (!(precoVenda > 0) || std::isnan(entrada.ValorEmbutido)) {
        falha = QStringLiteral("Erro generico na inclusão do item. Entre em contato com o suporte técnico!");
        return false;
    }
    // A label of 12.34 at a price of 24.68 gives 0.500. A label value of zero gives quantity 0 and
    // is refused.
    const double q = entrada.ValorEmbutido / precoVenda;
    if (!QuantidadeValida(q)) {
        falha = MsgQuantidadeInvalida();
        return false;
    }
    quantidade = FormatFloat(QStringLiteral("0.000"), q);
    return true;
}

namespace {

// A numeric field of the order file: its digits alone (every other character left out).
QString DigitosArquivo(const QString &linha, int posicao, int tamanho) {
    // Positions count from 1 and mid() from 0: position 71 with length 11 reads indexes 70 to 80.
    return SomenteNumeros(linha.mid(posicao - 1, tamanho));
}

} // namespace

TLinhaArquivoZelimo LeLinhaArquivoZelimo(const QString &linha) {
    TLinhaArquivoZelimo r;
    // The first character picks the layout; any other leaves the kind Outra and the fields at
    // their defaults.
    if (linha.startsWith(QLatin1Char('0'))) {
        r.Tipo = TLinhaArquivoZelimo::Cabecalho;
        r.Cliente = StrToInt(DigitosArquivo(linha, 17, 10));
        r.NumeroDoc = linha.mid(9, 7);
    } else if (linha.startsWith(QLatin1Char('1'))) {
        r.Tipo = TLinhaArquivoZelimo::Item;
        r.Produto = StrToInt(DigitosArquivo(linha, 5, 3));
        r.Quantidade = double(StrToInt(DigitosArquivo(linha, 68, 3)));
        // Three digits stay far below the upper limit, so in practice this stops a quantity of
        // zero.
        if (!QuantidadeValida(r.Quantidade)) throw EConvertError(MsgQuantidadeInvalida());
        // Eleven digits can exceed a 32-bit integer, hence the 64-bit read. The result is still a
        // whole number: "00000001234" gives 1234.
        r.Valor = double(StrToInt64(DigitosArquivo(linha, 71, 11)));
        r.ValorTotal = double(StrToInt64(DigitosArquivo(linha, 97, 11)));
    }
    return r;
}
