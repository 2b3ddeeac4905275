// The item entry read without the database: what each typed or scanned text gives as product code,
// quantity and embedded value, and the texts that are refused or do not read.
#include "SysUtils.h"
#include "uEntradaItem.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

const char *const cInvalida = "Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!";

} // namespace

TEST(EntradaItem, TypedAndScannedEntries) {
    const struct {
        const char *Entrada;
        double Peso;   // a weight read before the code
        int NumDigito; // price-embedded labels: digits of the product code
        const char *Digito;
        const char *Codigo, *Quantidade;
        bool Embutido;
        double Valor;
        const char *Falha;
    } casos[] = {
        {"7896054409988", 0, 0, "", "7896054409988", "1", false, 0, ""},
        {"77", 0, 0, "", "0000000000077", "1", false, 0, ""},
        {"3x7896054409988", 0, 0, "", "7896054409988", "3,000", false, 0, ""},
        {"3X77", 0, 0, "", "0000000000077", "3,000", false, 0, ""},
        {"0,5x77", 0, 0, "", "0000000000077", "0,500", false, 0, ""},
        // Three places by the money rule: a dropped 5 keeps the last digit even.
        {"1,2345x77", 0, 0, "", "0000000000077", "1,234", false, 0, ""},
        {"1,2355x77", 0, 0, "", "0000000000077", "1,236", false, 0, ""},
        {"99999,999x77", 0, 0, "", "0000000000077", "99999,999", false, 0, ""},
        {"100000x77", 0, 0, "", "", "1", false, 0, cInvalida},
        {"0x77", 0, 0, "", "", "1", false, 0, cInvalida},
        {"999999999999999x77", 0, 0, "", "", "1", false, 0, cInvalida},
        // Above zero but nothing at three places (a dropped 5 after an even 0 goes down), or past the largest
        // once rounded: the quantity's own refusal.
        {"0,0004x77", 0, 0, "", "", "1", false, 0, cInvalida},
        {"0,0005x77", 0, 0, "", "", "1", false, 0, cInvalida},
        {"0,00051x77", 0, 0, "", "0000000000077", "0,001", false, 0, ""},
        {"99999,9995x77", 0, 0, "", "", "1", false, 0, cInvalida},
        // "3x" alone: a code of zeros with no digits to refuse it; the product search says it is not there.
        {"3x", 0, 0, "", "0000000000000", "3,000", false, 0, ""},
        {"2x0000", 0, 0, "", "", "3", false, 0, "O código indicado é inválido!"},
        // A weight read before the code is the quantity, unless one is typed.
        {"77", 1.2345, 0, "", "0000000000077", "1,234", false, 0, ""},
        {"2x77", 1.5, 0, "", "0000000000077", "2,000", false, 0, ""},
        {"77", 0.0004, 0, "", "", "1", false, 0, cInvalida},
        {"77", 0.0006, 0, "", "0000000000077", "0,001", false, 0, ""},
        {"2x77", 0.0004, 0, "", "0000000000077", "2,000", false, 0, ""},
        // Scale labels: the prefix, five digits of product, the value in cents (9,50), a check digit.
        {"2456780009504", 0, 5, "2", "0000000045678", "1", true, 9.50, ""},
        {"2456700009504", 0, 4, "2", "0000000004567", "1", true, 9.50, ""},
        {"2456780009504", 0, 6, "2", "0000000456780", "1", true, 9.50, ""},
        // Not a label: other prefix, digits setting out of range, a typed quantity, another length.
        {"2456780009504", 0, 5, "3", "2456780009504", "1", false, 0, ""},
        {"2456780009504", 0, 3, "2", "2456780009504", "1", false, 0, ""},
        {"2456780009504", 0, 7, "2", "2456780009504", "1", false, 0, ""},
        {"245678000950", 0, 5, "2", "0245678000950", "1", false, 0, ""},
        {"2x2456780009504", 0, 5, "2", "2456780009504", "2,000", false, 0, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Entrada);
        const TEntradaItem e =
            LeEntradaItem(U(c.Entrada), c.Peso, {c.NumDigito, QString::fromLatin1(c.Digito)});
        EXPECT_EQ(e.Falha, U(c.Falha));
        if (!e.Falha.isEmpty()) continue;
        EXPECT_EQ(e.Codigo, U(c.Codigo));
        EXPECT_EQ(e.Quantidade, U(c.Quantidade));
        EXPECT_EQ(e.Embutido, c.Embutido);
        EXPECT_DOUBLE_EQ(e.ValorEmbutido, c.Valor);
    }
}

TEST(EntradaItem, QuantitiesThatDoNotReadRaiseTheConversionError) {
    for (const char *entrada : {"1.000x77", "x77", "1,2,3x77"}) {
        SCOPED_TRACE(entrada);
        EXPECT_THROW(LeEntradaItem(U(entrada), 0, {}), EConvertError);
    }
}

TEST(EntradaItem, QuantityOfAScaleLabel) {
    const TEntradaItem etiqueta = LeEntradaItem(U("2456780009504"), 0, {5, QStringLiteral("2")});
    const struct {
        double Preco;
        bool Ok;
        const char *Quantidade, *Falha;
    } casos[] = {
        {19.00, true, "0,500", ""},
        {9.50, true, "1,000", ""},
        {3.00, true, "3,167", ""},
        {0, false, "", "Erro generico na inclusão do item. Entre em contato com o suporte técnico!"},
        {-1, false, "", "Erro generico na inclusão do item. Entre em contato com o suporte técnico!"},
        {0.00001, false, "", cInvalida},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Preco);
        QString quantidade, falha;
        EXPECT_EQ(QuantidadeEmbutida(etiqueta, c.Preco, quantidade, falha), c.Ok);
        EXPECT_EQ(quantidade, U(c.Quantidade));
        EXPECT_EQ(falha, U(c.Falha));
    }
}
