// Money and tax rules of one zelimo line.
#include "uDmVarnelZelimoCalculo.h"

#include "SysUtils.h"
#include "uLibrary.h"

namespace {

constexpr int cDecimaisItem = 2;

// Contribution codes that carry PIS or COFINS on the line.
const QString cCstsContribuicao[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("5")};
// Tax situations with own ICMS, and with ICMS by substitution ("10" has both).
const QString cSituacoesICMS[] = {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20")};
const QString cSituacoesICMSST[] = {QStringLiteral("10"), QStringLiteral("60"), QStringLiteral("70")};

// The array size is deduced, so lists of different lengths share this search. The match is exact:
// a caller holding padded text must trim it first.
template <std::size_t N> bool Contem(const QString (&lista)[N], const QString &valor) {
    for (const QString &item : lista)
        if (item == valor) return true;
    return false;
}

// Rate x base / 100, rounded.
double ValorTributo(double aliquota, long double base) {
    // The product stays in extended precision and is narrowed only for the rounding: 18 on a base
    // of 90.00 gives 16.20.
    return ArredondaItem(double(static_cast<long double>(aliquota) * base / 100.0L));
}

TContribuicaoItem Contribuicao(const QString &cst, double aliquota, double base) {
    TContribuicaoItem c;
    // A code outside the list returns the default item, with Aplica false and zero amounts, so
    // callers must test Aplica before using the rest.
    if (!CstContribuicaoTributada(cst)) return c;
    c.Aplica = true;
    c.CST = cst;
    c.Base = base;
    c.Aliquota = aliquota;
    c.Valor = ValorTributo(aliquota, base);
    return c;
}

// The margin over the prices as four-decimal fixed-point values.
double MargemLinha(const TLinhaZelimo &linha, const TProdutoTributos &produto) {
    // A line still at ValorReal takes the product's registered margin; only a changed price is
    // worked out again from the purchase price.
    if (linha.Valor == linha.ValorReal) return ArredondaItem(produto.MargemLucro);
    const Currency valor = Currency::FromDouble(linha.Valor);
    const Currency compra = Currency::FromDouble(produto.PrecoCompra);
    // Guards the division below. It tests the fixed-point value, so a price too small for four
    // decimals also gives margin 0.
    if (valor.Value == 0) return 0;
    // The margin is over the selling price, not over the cost: price 10.00 and cost 8.00 give
    // (100000 - 80000) / 100000 * 100 = 20. The fixed-point scale cancels out in the division.
    const long double margem =
        static_cast<long double>(valor.Value - compra.Value) / static_cast<long double>(valor.Value) * 100.0L;
    return ArredondaItem(double(margem));
}

} // namespace

double ArredondaItem(double valor) {
    return ArredondaABNT(cDecimaisItem, valor).ToDouble();
}

long double TotalBrutoLinha(double quantidade, double valor, double desconto, double acrescimo) {
    return static_cast<long double>(quantidade) * static_cast<long double>(valor) -
           static_cast<long double>(desconto) + static_cast<long double>(acrescimo);
}

bool CstContribuicaoTributada(const QString &cst) {
    return Contem(cCstsContribuicao, cst.trimmed());
}

QString SituacaoTributaria(const QString &cst) {
    // "010" gives "10". A text of one character or none gives an empty string, which matches
    // neither situation list, so such a line gets no ICMS.
    return cst.mid(1, 2);
}

// The base must be final before any tax is worked out, since each of them starts from r.Base.
// Taxes that do not apply keep the zeros of the default result.
TCalculoItemZelimo CalculaItemZelimo(const TLinhaZelimo &linha, const TProdutoTributos &produto) {
    TCalculoItemZelimo r;
    r.Margem = MargemLinha(linha, produto);
    const long double bruto = TotalBrutoLinha(linha.Quantidade, linha.Valor, linha.Desconto, linha.Acrescimo);
    r.ValorTotal = ArredondaItem(double(bruto));

    // The base is rounded before the reduction and again after it. A gross of 100.00 with
    // ReducaoBase 10 gives 90.00, while ValorTotal stays 100.00.
    r.Base = ArredondaItem(double(bruto));
    if (produto.ReducaoBase > 0)
        r.Base = ArredondaItem(double(static_cast<long double>(r.Base) *
                                      (100.0L - static_cast<long double>(produto.ReducaoBase)) / 100.0L));

    r.PIS = Contribuicao(produto.CstPis, produto.AliquotaPis, r.Base);
    r.COFINS = Contribuicao(produto.CstCofins, produto.AliquotaCofins, r.Base);

    const QString situacao = SituacaoTributaria(linha.CST);
    // This test and the next are independent, not alternatives: "10" fills both groups of fields,
    // "00" only the first and "60" only the second. With base 90.00, rate 18 and MVA 40, own ICMS
    // is 16.20, the substitution base 126.00 and its tax 22.68.
    if (Contem(cSituacoesICMS, situacao)) {
        r.BaseICMS = r.Base;
        r.AliqICMS = produto.AliquotaICMS;
        r.ValorICMS = ValorTributo(produto.AliquotaICMS, r.Base);
    }
    if (Contem(cSituacoesICMSST, situacao)) {
        // The substitution base is not rounded: only its tax value is.
        const long double base =
            static_cast<long double>(r.Base) + static_cast<long double>(produto.MVA) * r.Base / 100.0L;
        r.BaseICMSST = double(base);
        r.AliqICMSST = produto.AliquotaICMS;
        r.ValorICMSST = ValorTributo(produto.AliquotaICMS, base);
    }
    return r;
}

std::optional<TItemECF> MontaItemECF(const TProdutoECF &produto, int modeloECF, double quantidade,
                                     double valor, double desconto, double acrescimo,
                                     const QString &formatoDec) {
    // Rate letters of the untaxed codes: two of them, one for the printers of model 1.
    struct TLetra {
        int Tributacao;
        const char *Codigo;
    };
    static const TLetra cLetras[] = {{1, "F"}, {3, "N"}, {0, "I"}};
    TItemECF item;
    // Codes 2 and 4 send the rate itself as text; the others look up a letter in the table, sent
    // once for model 1 and doubled for the rest, as "F" or "FF".
    if (produto.Tributacao == 2 || produto.Tributacao == 4) {
        item.Aliquota = StrZero(FormatFloat(QStringLiteral("0.00"), produto.AliquotaICMS), 5);
    } else {
        for (const TLetra &l : cLetras)
            if (l.Tributacao == produto.Tributacao)
                item.Aliquota = modeloECF == 1 ? QString::fromLatin1(l.Codigo)
                                               : QString::fromLatin1(l.Codigo).repeated(2);
        // A code missing from the table, such as 5, leaves the rate empty and yields no item, so
        // the caller must test the result before using it.
        if (item.Aliquota.isEmpty()) return std::nullopt;
    }
    item.Tipo = produto.Fracionado ? QStringLiteral("F") : QStringLiteral("I");
    // The mask follows the kind of sale: 1.5 of a fractioned product becomes "001,500" and 3 whole
    // units become "0003". The replacement puts a comma in whatever separator the formatting used.
    item.Quantidade =
        FormatFloat(produto.Fracionado ? QStringLiteral("000.000") : QStringLiteral("0000"), quantidade)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    item.Unidade = produto.Unidade;
    item.EAN = produto.EAN13;
    // Trimming comes after the cut to 29 characters, so a blank left at the cut is dropped too.
    item.Descricao = Trim(Copy(produto.Descricao, 1, 29));
    item.Valor = StrZero(FormatFloat(QStringLiteral("0.00"), valor), 8);
    // A discount goes as "D"; an addition, when there is no discount, as "A".
    const bool acrescimoSo = !(desconto > 0) && acrescimo > 0;
    item.TipoDescAcre = acrescimoSo ? QStringLiteral("A") : QStringLiteral("D");
    item.Desconto = FormatFloat(formatoDec, ArredondaItem(acrescimoSo ? acrescimo : desconto));
    return item;
}
