// The pure routines of uLibrary: text filters and padding, number formatting, ABNT rounding, dates, literals
// of server SQL texts, tax-number and barcode checks and the scrambler.
#include "uLibrary.h"

#include <gtest/gtest.h>

namespace {

// Checks the routines through tables of inputs and expected results, where a row's label or trace
// identifies the case that failed. Tables of TCasoTexto hold results already computed, because the
// calls stand inside the initializer and ConfereCasos only compares them. The other tables hold
// raw inputs, and their loops make the calls, which also lets them expect exceptions. The clock
// test is the one that changes state outliving it, the time provider and gDiferencaHora, and it
// resets both.
struct TCasoTexto {
    const char *Nome;
    QString Obtido;
    QString Esperado;
};

// A mismatch does not stop the loop, so one run reports all the wrong rows. They all fail at the
// same source line, which is why Nome is added to the message.
void ConfereCasos(std::initializer_list<TCasoTexto> casos) {
    for (const TCasoTexto &c : casos)
        EXPECT_EQ(c.Obtido, c.Esperado) << c.Nome;
}

// Decodes the literal as UTF-8, so an accented letter written as two bytes becomes the single
// QString character the routines work on.
QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(LibraryTexto, FiltersAndPadding) {
    // StrZero trims before it pads and never cuts: "  42  " gives 000042 at width 6 and 42 at
    // width 1. In the two Completa routines, 0 fills on the left and 1 on the right, and for
    // CompletaEspacos a 2 leaves the text alone. Replacing "-" by "--" shows that inserted text is
    // not searched again. RemoveCaracteresEspeciais drops the ordinal signs but keeps accented
    // letters.
    ConfereCasos({
        {"SomenteNumeros", SomenteNumeros(S("CPF 123.456.789-09 ç")), S("12345678909")},
        {"SomenteNumeros vazio", SomenteNumeros(S("abc")), S("")},
        {"SomenteNumerosSinais", SomenteNumerosSinais(S("3x 789/1+2-3,4.5X ab")), S("3x789/1+2-3,4.5X")},
        {"StrZero", StrZero(S("  42  "), 6), S("000042")},
        {"StrZero curto", StrZero(S("  42  "), 1), S("42")},
        {"StrZero exato", StrZero(S("123"), 3), S("123")},
        {"Espacos esquerda", CompletaEspacos(S("ab"), 0, 5), S("   ab")},
        {"Espacos direita", CompletaEspacos(S("ab"), 1, 5), S("ab   ")},
        {"Espacos outro lado", CompletaEspacos(S("ab"), 2, 5), S("ab")},
        {"Espacos longo", CompletaEspacos(S("abcdef"), 0, 5), S("abcdef")},
        {"Sublinhado", CompletaSublinhado(S("ab"), 1, 4), S("ab__")},
        {"Sublinhado esquerda", CompletaSublinhado(S("ab"), 0, 4), S("__ab")},
        {"Substitui virgula", SubstituiCaractere(S("12,50"), S(","), S(".")), S("12.50")},
        {"Substitui por mais", SubstituiCaractere(S("a-b-c"), S("-"), S("--")), S("a--b--c")},
        {"Substitui por nada", SubstituiCaractere(S("a-b-c"), S("-"), S("")), S("abc")},
        {"Especiais letras", RemoveCaracteresEspeciais(S("-a.b-c.")), S("abc")},
        {"Especiais todos", RemoveCaracteresEspeciais(S("&.,-/\\()´`^~\"ªº¹²{}[]?;X")), S("X")},
        {"Especiais acentos ficam", RemoveCaracteresEspeciais(S("Ação Nº 1ª")), S("Ação N 1")},
    });
}

TEST(LibraryTexto, LiteralsOfServerTexts) {
    // ValorOuNull takes a literal already in quotes. An empty one, even as a bare pair of quotes,
    // becomes the word Null, so an empty text and a missing one end up the same. PontoDecimal
    // treats empty input differently and gives 0.00.
    ConfereCasos({
        {"ValorOuNull texto", ValorOuNull(S("'abc'")), S("'abc'")},
        {"ValorOuNull vazio", ValorOuNull(S("")), S("Null")},
        {"ValorOuNull brancos", ValorOuNull(S("   ")), S("Null")},
        {"ValorOuNull aspa", ValorOuNull(S("'")), S("Null")},
        {"ValorOuNull duas aspas", ValorOuNull(S("''")), S("Null")},
        {"PontoDecimal", PontoDecimal(S("1,5")), S("1.5")},
        {"PontoDecimal vazio", PontoDecimal(S("")), S("0.00")},
    });
}

TEST(LibraryTexto, ScramblerIsItsOwnInverseBelowCode256) {
    for (const quint8 chave : {cChaveServidor, cChaveSenha, quint8(0), quint8(255)}) {
        // All these characters have codes up to 255, the range in which applying the key twice
        // restores the text. ÿ is the upper edge, 0xFF.
        const QString texto = S("PostgreSql senha ÿ çã\u0001");
        const QString embaralhado = Criptografa(texto, chave);
        // With key 255, ÿ turns into code 0. The equal size shows that the text is not cut there,
        // so a scrambled text must be handled by its length and not as a C string.
        EXPECT_EQ(embaralhado.size(), texto.size());
        EXPECT_EQ(Criptografa(embaralhado, chave), texto);
    }
    // 0x41 combined with 0x20 by exclusive or is 0x61, the code of "a".
    EXPECT_EQ(Criptografa(S("A"), 0x20), S("a"));
    // A character above 255 keeps only its low byte.
    EXPECT_EQ(Criptografa(QString(QChar(0x20AC)), 0), QString(QChar(0xAC)));
}

TEST(LibraryNumeros, FormataNumeroAndFatorPercentual) {
    // The first argument is a minimum width: "12,50" has five characters and gets three blanks to
    // reach 8, while 1234,50 stays whole at width 3. No thousand points are added, unlike
    // FormataValor.
    ConfereCasos({
        {"duas casas", FormataNumero(8, 2, 12.5), S("   12,50")},
        {"tres casas", FormataNumero(10, 3, 1.2346), S("     1,235")},
        {"maior que o tamanho", FormataNumero(3, 2, 1234.5), S("1234,50")},
    });
    // P gives 1 + 30/100 and N gives 1 - 30/100. Any other code tried here, even a lowercase p,
    // gives 0, so a caller that multiplies by the factor gets zero and not the unchanged amount.
    EXPECT_DOUBLE_EQ(FatorPercentual(S("P"), 30), 1.3);
    EXPECT_DOUBLE_EQ(FatorPercentual(S("N"), 30), 0.7);
    EXPECT_DOUBLE_EQ(FatorPercentual(S("p"), 30), 0);
    EXPECT_DOUBLE_EQ(FatorPercentual(S(""), 30), 0);
}

// An amount as the cashier types it: thousand points only where they group the whole part by threes.
TEST(LibraryNumeros, AmountsAsTyped) {
    // The comma is the decimal sign and a point may only separate thousands. So 10.5 is refused
    // and not read as ten and a half, and 1000.000 fails because its first group has four digits.
    // Blanks around the number and an exponent are accepted.
    const struct {
        const char *Texto;
        bool Lido;
        double Valor;
    } casos[] = {{"1.000,00", true, 1000},
                 {"99.999.999,99", true, 99999999.99},
                 {"100.000.000,00", true, 100000000},
                 {"1.234.567", true, 1234567},
                 {" 2.500,5 ", true, 2500.5},
                 {"-1.000,00", true, -1000},
                 {"1000,00", true, 1000},
                 {"0,01", true, 0.01},
                 {"1e15", true, 1e15},
                 {"1.00,00", false, 0},
                 {"10.5", false, 0},
                 {"1.0000", false, 0},
                 {"1000.000", false, 0},
                 {".100", false, 0},
                 {"1..000", false, 0},
                 {"1.000.00", false, 0},
                 {"1,000.00", false, 0},
                 {"", false, 0},
                 {"abc", false, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Texto);
        // No row expects -7, so a routine that returned true without storing the amount would be
        // noticed.
        double valor = -7;
        EXPECT_EQ(TryStrToValor(QString::fromLatin1(c.Texto), valor), c.Lido);
        if (c.Lido) {
            EXPECT_DOUBLE_EQ(valor, c.Valor);
            EXPECT_DOUBLE_EQ(StrToValor(QString::fromLatin1(c.Texto)), c.Valor);
        } else {
            // Both routines must agree on what is readable: where TryStrToValor returns false,
            // StrToValor throws.
            EXPECT_THROW(StrToValor(QString::fromLatin1(c.Texto)), EConvertError);
        }
    }
    ConfereCasos({{"zero", FormataValor(0), S("0,00")},
                  {"milhar", FormataValor(1000), S("1.000,00")},
                  {"limite", FormataValor(99999999.99), S("99.999.999,99")},
                  {"centavos", FormataValor(0.5), S("0,50")},
                  {"negativo", FormataValor(-1234.5), S("-1.234,50")}});
}

TEST(LibraryNumeros, ArredondaABNT) {
    struct TCaso {
        int Decimais;
        double Valor;
        double Esperado;
    };
    // The rows follow the decimal digits as written, although many have no exact double: 2.675 is
    // stored slightly below its value and still counts as a tie. Two rows bracket the tolerance:
    // 2.665000001, over by 1e-9, is still a tie and stays at 2.66, but 2.6650001, over by 1e-7,
    // goes up to 2.67. Negative values mirror the positive ones, and the last two rows carry the
    // small error of a double calculation.
    const TCaso casos[] = {
        {2, 2.674, 2.67},
        {2, 2.676, 2.68},
        {2, 2.675, 2.68}, // a 5 after an odd digit goes up
        {2, 2.665, 2.66},
        {2, 2.685, 2.68},
        {2, 1.005, 1.00}, // after an even digit it stays
        {2, 0.125, 0.12},
        {2, 0.135, 0.14},
        {2, 2.6651, 2.67}, // anything after the 5 goes up
        {2, 2.66501, 2.67},
        {2, 2.6650001, 2.67},
        {2, 2.665000001, 2.66}, // within the tolerance
        {2, 2.6749999, 2.67},
        {2, -2.675, -2.68},
        {2, -2.665, -2.66},
        {2, 10, 10},
        {2, 0, 0},
        {2, 0.004, 0},
        {2, 0.995, 1.00},
        {2, 123456789.125, 123456789.12},
        {3, 1.2345, 1.234},
        {3, 1.2355, 1.236},
        {4, 1.23455, 1.2346},
        {0, 2.5, 2},
        {0, 3.5, 4},
        {0, 2.51, 3},
        {2, 19.9 * 3, 59.7},
        {2, 0.1 + 0.2, 0.3},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.Decimais << " " << c.Valor);
        // Both sides are Currency values, so this is exact equality with no margin of its own.
        EXPECT_EQ(ArredondaABNT(c.Decimais, c.Valor), Currency::FromDouble(c.Esperado));
    }
}

TEST(LibraryDatas, ClockMonthsAndTexts) {
    SetNowProvider([] { return EncodeDate(2026, 12, 14) + EncodeTime(23, 30, 15, 0); });
    gDiferencaHora = 0.0;
    EXPECT_EQ(DataAtual(), EncodeDate(2026, 12, 14));
    EXPECT_NEAR(HoraAtual(), EncodeTime(23, 30, 15, 0), 1e-9);
    // The offset is a fraction of a day. 23:30:15 plus one hour is 00:30:15 on the 15th, so the
    // date comes out right only if the offset is added before the time is cut off.
    gDiferencaHora = 1.0 / 24; // one hour ahead crosses midnight
    EXPECT_EQ(DataAtual(), EncodeDate(2026, 12, 15));
    EXPECT_NEAR(HoraAtual(), EncodeTime(0, 30, 15, 0), 1e-9);
    gDiferencaHora = 0.0;
    // Provider and offset are global. Left in place, they would give later tests in the same
    // process a false time.
    SetNowProvider({});

    struct TCaso {
        int Ano, Mes, Ultimo;
    };
    // The February rows cover the century rule: 1900 has 28 days, while 2000, divisible by 400,
    // has 29.
    for (const TCaso c : {TCaso{2026, 1, 31},
                          {2026, 4, 30},
                          {2026, 2, 28},
                          {2024, 2, 29},
                          {2000, 2, 29},
                          {1900, 2, 28},
                          {2026, 12, 31},
                          {2026, 11, 30}}) {
        // The time of 8:15 is there to show that UltimoDiaMes changes the day alone and keeps the
        // hour.
        const TDateTime dia = EncodeDate(c.Ano, c.Mes, 10) + EncodeTime(8, 15, 0, 0);
        EXPECT_EQ(UltimoDiaMes(dia), EncodeDate(c.Ano, c.Mes, c.Ultimo) + EncodeTime(8, 15, 0, 0))
            << c.Ano << "-" << c.Mes;
    }
    EXPECT_TRUE(AnoBissexto(EncodeDate(2024, 5, 1)));
    EXPECT_TRUE(AnoBissexto(EncodeDate(2000, 5, 1)));
    EXPECT_FALSE(AnoBissexto(EncodeDate(1900, 5, 1)));
    EXPECT_FALSE(AnoBissexto(EncodeDate(2026, 5, 1)));

    // Unreadable or empty input raises no error but gives 30 December 1899, day zero of TDateTime.
    // A caller that needs to tell bad input apart must check it beforehand.
    ConfereCasos({
        {"data", FormataDataMMDDYYYY(S("05/03/2026")), S("03-05-2026")},
        {"ilegivel", FormataDataMMDDYYYY(S("32/13/2026")), S("12-30-1899")},
        {"vazia", FormataDataMMDDYYYY(S("")), S("12-30-1899")},
    });
}

TEST(LibraryValidacao, TaxNumbersWithAndWithoutSeparators) {
    struct TCaso {
        const char *Texto;
        bool (*Rotina)(const QString &);
        bool Esperado;
    };
    // For 529.982.247-25 the weights 10 to 2 sum to 295, remainder 9 by 11, so the first check
    // digit is 11 - 9 = 2. With that digit included, the weights 11 to 2 sum to 347, remainder 6,
    // and the second is 5. ValidaCPFNumeros accepts eleven bare digits only, and answers false to
    // punctuation or a letter.
    const TCaso casos[] = {
        {"11.222.333/0001-81", ValidaCNPJ, true},  {"11222333000181", ValidaCNPJ, true},
        {"11.222.333/0001-82", ValidaCNPJ, false}, {"11222333000182", ValidaCNPJ, false},
        {"11.222.333/0001-8-", ValidaCNPJ, false}, {"00.000.000/0000-00", ValidaCNPJ, false},
        {"00000000000000", ValidaCNPJ, false},     {"11.111.111/1111-11", ValidaCNPJ, false},
        {"99999999999999", ValidaCNPJ, false},     {"111.111.111-11", ValidaCPF, false},
        {"11111111111", ValidaCPF, false},         {"000.000.000-00", ValidaCPF, false},
        {"99999999999", ValidaCPF, false},         {"00000000191", ValidaCPF, true},
        {"00.000.000/0001-91", ValidaCNPJ, true},  {"529.982.247-25", ValidaCPF, true},
        {"52998224725", ValidaCPF, true},          {"529.982.247-24", ValidaCPF, false},
        {"5299822472-", ValidaCPF, false},         {"52998224725", ValidaCPFNumeros, true},
        {"52998224724", ValidaCPFNumeros, false},  {"11111111111", ValidaCPFNumeros, false},
        {"00000000000", ValidaCPFNumeros, false},  {"529.982.247-25", ValidaCPFNumeros, false},
        {"5299822472", ValidaCPFNumeros, false},   {"5299822472a", ValidaCPFNumeros, false},
        {"12345678909", ValidaCPFNumeros, true},
    };
    for (const TCaso &c : casos)
        EXPECT_EQ(c.Rotina(S(c.Texto)), c.Esperado) << c.Texto;
    // Every repeated digit passes the sums (the CNPJ's with 0 only); none is a number the Receita gives.
    for (char d = '0'; d <= '9'; ++d) {
        EXPECT_FALSE(ValidaCPF(QString(11, QLatin1Char(d)))) << d;
        EXPECT_FALSE(ValidaCNPJ(QString(14, QLatin1Char(d)))) << d;
    }
    // Letters and other separators are not digits: the conversion error reaches the caller.
    EXPECT_THROW(ValidaCNPJ(S("11 222 333 0001 81")), EConvertError);
    // The text has the 14 characters of a punctuated CPF, so it is the letter and not the length
    // that causes the error.
    EXPECT_THROW(ValidaCPF(S("529a982.247-25")), EConvertError);
}

TEST(LibraryValidacao, BarcodesAndPostalCodes) {
    struct TCaso {
        const char *Texto;
        bool Esperado;
    };
    // In 7891000315507 the digits weighted 1 sum to 22 and those weighted 3 to 17, so 22 + 51 = 73
    // and 7 completes it to 80. Thirteen zeros pass, because repeated digits are not excluded here
    // as they are for tax numbers.
    for (const TCaso c : {TCaso{"7891000315507", true},
                          {"4006381333931", true},
                          {"7891000315508", false},
                          {"789100031550", false},
                          {"78910003155070", false},
                          {"789100031550a", false},
                          {"0000000000000", true},
                          {"", false}})
        EXPECT_EQ(ValidaEAN13(S(c.Texto)), c.Esperado) << c.Texto;
    // Eight digits are required. A hyphen after the fifth and blanks around the text are
    // tolerated, but a point is not, and a letter gives false without an exception.
    for (const TCaso c : {TCaso{"01310100", true},
                          {"01310-100", true},
                          {" 01310-100 ", true},
                          {"0131010", false},
                          {"013101000", false},
                          {"0131a100", false},
                          {"01.310-100", false},
                          {"", false}})
        EXPECT_EQ(ValidaCEP(S(c.Texto)), c.Esperado) << c.Texto;
}
