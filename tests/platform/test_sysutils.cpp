// The platform's number and date texts under the Brazilian regional settings, as the record digest and the
// slips need them, and the readings of typed numbers and dates.
#include "QtPrinters.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The expected text is held as UTF-8 and turned into a QString for the comparison.
struct FloatCase {
    double value;
    const char *text;
};

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 reads "0,3". Plain
// notation holds from 0.0001 up to fifteen integer digits; 0.00001 and 1E15 switch to an exponent
// written without plus sign or padding. 9999999999999999 has no double of its own and is already
// 1E16 when it arrives. A negative zero loses its sign.
TEST(SysUtilsFloatToStr, GeneralFormatWithFifteenDigits) {
    const FloatCase cases[] = {
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {12.5, "12,5"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {-12.5, "-12,5"},
        {-1.0 / 3.0, "-0,333333333333333"},
        {0.0001, "0,0001"},
        {0.00012345, "0,00012345"},
        {0.00001, "1E-5"},
        {0.000012345, "1,2345E-5"},
        {0.000001, "1E-6"},
        {-0.000001, "-1E-6"},
        {1E15, "1E15"},
        {1E14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {9999999999999999.0, "1E16"},
        {1234567890123456789.0, "1,23456789012346E18"},
        {123456.789, "123456,789"},
        {1.005, "1,005"},
        {2.675, "2,675"},
        {0.99999999999999994, "1"},
        // Stored just below the tie 1.000000000000145, but its 18 significant digits reach it: rounds up.
        {1.000000000000145, "1,00000000000015"},
        {1E-300, "1E-300"},
        {1.5E300, "1,5E300"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    // Every row fails on the same source line, so the streamed value is what identifies the row.
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.text)) << c.value;
}

// One row pairs a picture with a value and the text they must give.
struct PictureCase {
    const char *picture;
    double value;
    const char *text;
};

// A 0 always prints a digit and a # only one that is needed, so "#.##" turns 0 into an empty text
// and 0.5 into ",5". A comma in the integer part asks for groups of three wherever it stands.
// Grouping follows rounding: 999.995 becomes 1.000,00. Ties go away from zero, so "0" makes 3 of
// 2.5 and -3 of -2.5. Literals may stand between digits, as "00-00" shows with 12-34, and the
// minus sign comes before a leading literal.
TEST(SysUtilsFormatFloat, PicturesOfThePlatform) {
    // Semicolons separate the pictures for positive, negative and zero values. The choice depends
    // on the rounded value: -0.001 takes the zero picture, or the first one when there is no
    // third. An empty negative section falls back to the first with a minus sign, and an empty
    // first section gives the general text. In exponent pictures the integer places set the
    // mantissa, so "00.0E+0" writes 1234.5 as 12,3E+2; E+ always shows the sign, E- only a
    // negative one.
    const PictureCase cases[] = {
        {"0.00", 0.125, "0,13"},
        {"0.00", 2.675, "2,67"}, // the double lies below the tie
        {"0.00", 1.005, "1,00"},
        {"0.00", 1.115, "1,11"},
        // 1000.005 is stored below the tie too, but its 18 significant digits read 1000.00500000000000: the
        // tie then rounds away, as the platform does.
        {"0.00", 1000.005, "1000,01"},
        {"0.00", -0.125, "-0,13"},
        {"0.00", 0.5, "0,50"},
        {"0.00", 0, "0,00"},
        {"0.00", -0.001, "0,00"}, // a negative zero after rounding has no sign
        {"0.00", -0.005, "-0,01"},
        {"0", 0.5, "1"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0.000", 12.3456, "12,346"},
        {"##,##0.00", 1234567.891, "1.234.567,89"},
        {"##,##0.00", 999.995, "1.000,00"},
        {"##,##0.00", 0, "0,00"},
        {"##,##0.00", -1234.5, "-1.234,50"},
        {"#,##0", 1234567, "1.234.567"},
        {"###,###,###0.000", 1234.5678, "1.234,568"},
        {"###,###,###0.000", 0.5, "0,500"},
        {"#.##", 0, ""},
        {"#.##", 0.5, ",5"},
        {"#.##", 12.345, "12,35"},
        {"#.##", 12, "12"},
        {"0.##", 12.3, "12,3"},
        {"0.0#", 12, "12,0"},
        {"#", 0, ""},
        {"00000", 42, "00042"},
        {"00000", 1234567, "1234567"},
        {"00-00", 1234, "12-34"},
        {"000.000", 1.5, "001,500"},
        {"\"R$ \"#,##0.00", 1234.5, "R$ 1.234,50"},
        {"\"R$ \"#,##0.00", -1234.5, "-R$ 1.234,50"},
        {"'Total: '0.00' un'", 3, "Total: 3,00 un"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00)", 5, "5,00"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", -0.001, "zero"},
        {"0.00;(0.00)", -0.001, "0,00"},
        {"0.00;;'zero'", -5, "-5,00"},
        {"0.00;'neg'", 0, "0,00"},
        {"", 12.5, "12,5"},
        {";0.00", 12.5, "12,5"},
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E+00", 0.00012345, "1,23E-04"},
        {"0.00E-00", 1234.5, "1,23E03"},
        {"0.00e+0", 1234.5, "1,23e+3"},
        {"00.0E+0", 1234.5, "12,3E+2"},
        {"0.00E+00", 0, "0,00E+00"},
        {"0.0000000000000000", 0.1, "0,1000000000000000"},
        {"0.00000000000000000", 0.1 + 0.2, "0,30000000000000004"},
        {"0.00", 1E20, "100000000000000000000,00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.text))
            << c.picture << " " << c.value;
}

// A Currency counts ten-thousandths in a 64-bit integer, so 26750 is exactly 2.675 and rounds to
// 2,68, where the double 2.675 gives 2,67.
TEST(SysUtilsFormatFloat, CurrencyUsesItsExactDigits) {
    EXPECT_EQ(FormatCurr(QStringLiteral("0.00"), Currency::FromRaw(26750)), QStringLiteral("2,68"));
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), Currency::FromRaw(-12345678)),
              QStringLiteral("-1.234,57"));
    // -0.0049 rounds to zero, and the sign goes with it.
    EXPECT_EQ(FormatCurr(QStringLiteral("0.00"), Currency::FromRaw(-49)), QStringLiteral("0,00"));
    EXPECT_EQ(CurrToStr(Currency::FromRaw(125000)), QStringLiteral("12,5"));
    EXPECT_EQ(CurrToStr(Currency::FromRaw(1)), QStringLiteral("0,0001"));
    EXPECT_EQ(CurrToStr(Currency::FromRaw(-10000)), QStringLiteral("-1"));
    // These nineteen digits exceed what a double can hold, so the text has to be made from the
    // integer without passing through floating point.
    EXPECT_EQ(CurrToStr(Currency::FromRaw(std::numeric_limits<std::int64_t>::max())),
              QStringLiteral("922337203685477,5807"));
    EXPECT_EQ(CurrToStr(Currency()), QStringLiteral("0"));
}

// A row that looks like a tie need not be one. For 0.00005 the even neighbour of 0.5 would be 0,
// yet 1 is expected because the stored double lies slightly above the tie. Likewise 1.00005 gives
// 10001 and not 10000.
TEST(SysUtilsCurrency, FromDoubleRoundsTiesToEven) {
    const struct {
        double value;
        // The expected count of ten-thousandths, so 12.34564 stands for 123456.4 and becomes
        // 123456.
        std::int64_t raw;
    } cases[] = {
        // The product is taken in extended precision, as the platform's FPU does: 2.00005 x 10000 lands
        // exactly on
        // the tie 20000.5 there and goes to the even neighbour; 0.00015 x 10000 stays just below 1.5.
        {1.5, 15000},       {0.00005, 1},      {0.00015, 1},     {0.00025, 3},
        {-0.00015, -1},     {2.00005, 20000},  {1.00005, 10001}, {12.34564, 123456},
        {12.34566, 123457}, {0.1 + 0.2, 3000}, {-7.25, -72500},  {0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Currency::FromDouble(c.value).Value, c.raw) << c.value;
}

TEST(SysUtilsCurrency, FromDoubleRefusesWhatSixtyFourBitsCannotHold) {
    // The limit is 2^63 / 10000 = 922337203685477.5808. Doubles of that size are 0.125 apart, so
    // the literal is stored as 922337203685477.625, whose product with 10000 no longer fits. NaN
    // and the infinities have no count at all.
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e20, -1e20, 922337203685477.5808,
                              -922337203685477.5816, 1e308};
    for (double v : refused)
        EXPECT_THROW(Currency::FromDouble(v), EInvalidOp) << v;
    // The largest values that still fit keep their count.
    EXPECT_EQ(Currency::FromDouble(900000000000000.0).Value, 9000000000000000000LL);
    EXPECT_EQ(Currency::FromDouble(-900000000000000.0).Value, -9000000000000000000LL);
}

// What precision and digits mean depends on the format. Fixed, number and currency use digits as
// the count of decimals. Exponent and general use precision as the count of significant digits and
// digits as the least width of the exponent: 123456 with four significant digits gives 1,235E5,
// and with two exponent digits 1,235E05. General turns to an exponent here because six integer
// digits exceed the precision of four.
TEST(SysUtilsFloatToStrF, Formats) {
    const struct {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char *text;
    } cases[] = {
        {1234.5, TFloatFormat::ffFixed, 15, 2, "1234,50"},
        {-0.001, TFloatFormat::ffFixed, 15, 2, "0,00"},
        {0.125, TFloatFormat::ffFixed, 15, 2, "0,13"},
        {1234567.891, TFloatFormat::ffNumber, 15, 2, "1.234.567,89"},
        {1234.5, TFloatFormat::ffNumber, 15, 0, "1.235"},
        {1234.5, TFloatFormat::ffCurrency, 15, 2, "R$ 1.234,50"},
        {-1234.5, TFloatFormat::ffCurrency, 15, 2, "-R$ 1.234,50"},
        {1234.5, TFloatFormat::ffExponent, 4, 2, "1,235E+03"},
        {0.00012, TFloatFormat::ffExponent, 3, 0, "1,20E-4"},
        {1, TFloatFormat::ffExponent, 1, 3, "1E+000"},
        {1.0 / 3.0, TFloatFormat::ffGeneral, 5, 0, "0,33333"},
        {123456, TFloatFormat::ffGeneral, 4, 0, "1,235E5"},
        {123456, TFloatFormat::ffGeneral, 4, 2, "1,235E05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), QString::fromUtf8(c.text)) << c.text;
}

TEST(SysUtilsFormat, Specifiers) {
    EXPECT_EQ(Format(QStringLiteral("%d itens"), {3}), QStringLiteral("3 itens"));
    // Width pads with blanks, on the right after a minus. Precision pads an integer with zeros and
    // leaves the sign outside, so -7 becomes -007.
    EXPECT_EQ(Format(QStringLiteral("[%5d|%-5d|%.3d|%.3d]"), {42, 42, 7, -7}),
              QStringLiteral("[   42|42   |007|-007]"));
    // A negative int is read as its 32-bit pattern, hence 4294967295 for -1.
    EXPECT_EQ(Format(QStringLiteral("%u %u"), {4000000000u, -1}), QStringLiteral("4000000000 4294967295"));
    // The type of the argument decides the width of a negative hexadecimal: an int gives eight
    // digits, the qint64 on the next line sixteen.
    EXPECT_EQ(Format(QStringLiteral("%x %.4X %x"), {255, 10, -1}), QStringLiteral("FF 000A FFFFFFFF"));
    EXPECT_EQ(Format(QStringLiteral("%x"), {qint64(-1)}), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(Format(QStringLiteral("%s-%s"), {"a", QStringLiteral("ção")}), QStringLiteral("a-ção"));
    // For texts the precision is a maximum, so "%.2s" cuts abc to ab.
    EXPECT_EQ(Format(QStringLiteral("[%6s|%-6s|%.2s]"), {"abc", "abc", "abc"}),
              QStringLiteral("[   abc|abc   |ab]"));
    // An explicit index also moves the position from which the next plain specifier continues:
    // after 0 comes 1, so the last %s gives b again.
    EXPECT_EQ(Format(QStringLiteral("%1:s %0:s %s"), {"a", "b"}), QStringLiteral("b a b"));
    // Each star takes an integer from the arguments before the value itself: 4 is the width for 7,
    // then 7 and 1 are the width and decimals for 2.25, which is padded on the right.
    EXPECT_EQ(Format(QStringLiteral("%*d|%-*.*f"), {4, 7, 7, 1, 2.25}), QStringLiteral("   7|2,3    "));
    // Without a precision %f writes two decimals. The double 2.675 lies below its tie, while 0.25
    // and 0.5 are exact ties and round up.
    EXPECT_EQ(Format(QStringLiteral("%f %.1f %.0f"), {2.675, 0.25, 0.5}), QStringLiteral("2,67 0,3 1"));
    EXPECT_EQ(Format(QStringLiteral("%n"), {1234567.891}), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(Format(QStringLiteral("%m|%.0m"), {-1234.5, 2.5}), QStringLiteral("-R$ 1.234,50|R$ 3"));
    // Exponents chosen by %g have at least three digits here, unlike the E5 that FloatToStrF gives
    // with digits 0.
    EXPECT_EQ(Format(QStringLiteral("%g|%.3g"), {0.1 + 0.2, 1234.5}), QStringLiteral("0,3|1,23E003"));
    // The default is fifteen significant digits, one before the comma and fourteen after it.
    EXPECT_EQ(Format(QStringLiteral("%e"), {1234.5}), QStringLiteral("1,23450000000000E+003"));
    // A Currency argument keeps its exact digits through Format: 2,68, where the double printed
    // 2,67.
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {Currency::FromRaw(26750)}), QStringLiteral("2,68"));
    EXPECT_EQ(Format(QStringLiteral("100%% %s"), {"ok"}), QStringLiteral("100% ok"));
    // Single characters and the other Qt text types are all accepted by %s.
    EXPECT_EQ(Format(QStringLiteral("%s%s"), {QChar(u'ç'), QLatin1Char('x')}), QStringLiteral("çx"));
    EXPECT_EQ(Format(QStringLiteral("%s%s"), {QLatin1String("ab"), QStringView(u"cd")}),
              QStringLiteral("abcd"));
}

// Kinds are not converted: %d refuses 1.5, %f refuses the integer 1 and %s refuses a number. The
// message quotes the whole format text, not just the failing specifier, and running out of
// arguments has a message of its own.
TEST(SysUtilsFormat, WrongArgumentsRaise) {
    const struct {
        // The call is stored and made later, inside the try block; called while the table is being
        // built, it would throw outside the handler.
        std::function<QString()> call;
        const char *message;
    } cases[] = {
        {[] { return Format(QStringLiteral("%d"), {1.5}); },
         "Formato '%d' inválido ou incompatível com o argumento"},
        {[] { return Format(QStringLiteral("%f"), {1}); },
         "Formato '%f' inválido ou incompatível com o argumento"},
        {[] { return Format(QStringLiteral("%s"), {1}); },
         "Formato '%s' inválido ou incompatível com o argumento"},
        {[] { return Format(QStringLiteral("%s %s"), {"a"}); }, "Nenhum argumento para o formato '%s %s'"},
        {[] { return Format(QStringLiteral("%q"), {1}); },
         "Formato '%q' inválido ou incompatível com o argumento"},
        {[] { return Format(QStringLiteral("abc %"), {1}); },
         "Formato 'abc %' inválido ou incompatível com o argumento"},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// The digit count is a minimum and never cuts, so 0x12345 with 2 keeps its five digits. Negative
// values show all 64 bits, even for an int.
TEST(SysUtilsNumbers, IntToHexAndIntToStr) {
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToHex(0x12345, 2), QStringLiteral("12345"));
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
}

TEST(SysUtilsNumbers, ReadingIntegers) {
    // Blanks are accepted before the number but not after it. Hexadecimal starts with $ or 0x, and
    // a sign may precede it. It may fill all 32 bits, so $FFFFFFFF is -1, while the decimal
    // 2147483648 is out of range. The last row holds Arabic-Indic digits, which do not count as
    // digits here.
    const struct {
        const char *text;
        bool ok;
        qint64 value;
    } cases[] = {
        {"42", true, 42},
        {"  42", true, 42},
        {"+42", true, 42},
        {"-42", true, -42},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483648LL},
        {"2147483648", false, 0},
        {"42 ", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"abc", false, 0},
        {"4.2", false, 0},
        {"1.000", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"$1G", false, 0},
        {"٤٢", false, 0},
    };
    for (const auto &c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        // The value is compared only after a successful reading; the zeros in the refused rows say
        // nothing about what the variable holds then.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    // One above the largest 64-bit value has to give the default, not wrap around.
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), -1), -1);
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);
    try {
        StrToInt(QStringLiteral("abc"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' não é um valor inteiro válido"));
    }
    EXPECT_THROW(StrToInt64(QStringLiteral("1x")), EConvertError);
}

TEST(SysUtilsNumbers, ReadingFloats) {
    // The comma is the only decimal mark, and grouping dots are refused, so "1.000,00" and "12.5"
    // both fail. Unlike integers, floats allow blanks on both sides. Digits may be missing on one
    // side of the comma but not on both. 1E400 is refused rather than read as infinity.
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"12,5", true, 12.5},   {" -12,5 ", true, -12.5}, {"+3", true, 3},         {"1,", true, 1},
        {",5", true, 0.5},      {"1E3", true, 1000},      {"1,5e-2", true, 0.015}, {"0,1", true, 0.1},
        {"1.000,00", false, 0}, {"12.5", false, 0},       {"", false, 0},          {",", false, 0},
        {"abc", false, 0},      {"1E", false, 0},         {"1E400", false, 0},     {"1 2", false, 0},
    };
    for (const auto &c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            // The comparison has no tolerance: the text must give the very double the compiler
            // makes of the literal.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    try {
        StrToFloat(QStringLiteral("1.000,00"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1.000,00' não é um valor de ponto flutuante válido"));
    }
    EXPECT_EQ(StrToFloatDef(QStringLiteral("x"), 2.5), 2.5);
    // Read from text, 1,00005 is an exact tie at 10000.5 and goes to the even 10000, while
    // FromDouble gives 10001 for the same number. The next line shows the other direction, 10001.5
    // going to 10002.
    EXPECT_EQ(StrToCurr(QStringLiteral("1,00005")).Value, 10000);
    EXPECT_EQ(StrToCurr(QStringLiteral("1,00015")).Value, 10002);
    EXPECT_EQ(StrToCurr(QStringLiteral("-2,5")).Value, -25000);
    EXPECT_EQ(StrToCurr(QStringLiteral("1,5E2")).Value, 1500000);
    // This amount would need a count of 10^19, above the 64-bit limit near 9.22 x 10^18; reading a
    // text reports that as a conversion error, not as EInvalidOp.
    EXPECT_THROW(StrToCurr(QStringLiteral("1000000000000000")), EConvertError);
}

// ---- Dates ----------------------------------------------------------------------------------------------

class SysUtilsDates : public ::testing::Test {
protected:
    // Stops the clock at a known moment, which the clock texts and the dates typed without a year
    // depend on.
    void SetUp() override {
        SetNowProvider([] { return EncodeDate(2026, 12, 16) + EncodeTime(10, 30, 15, 250); });
    }
    // An empty provider brings the system clock back. TearDown runs after a failed assertion too,
    // so the fixed time does not reach other tests.
    void TearDown() override { SetNowProvider({}); }
};

TEST_F(SysUtilsDates, EncodeAndDecode) {
    // Day 0 is 30/12/1899 and dates are counted in whole days from there, negative before it; the
    // time of day is the fraction, so noon is 0.5.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    EXPECT_EQ(EncodeDate(2026, 12, 16), 46372.0);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeDate(2026, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    int y, m, d, h, n, s, ms;
    // Before day 0 the whole part and the fraction are read separately, and the fraction still
    // runs forward: -1.25 is day -1 at 0.25, so 29/12/1899 06:00, not a quarter day before that
    // date.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
    EXPECT_EQ(QTime(h, n, s, ms), QTime(6, 0));
    // The last millisecond of the day must survive the fraction without slipping to 998 or over
    // into midnight.
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(QTime(h, n, s, ms), QTime(23, 59, 59, 999));
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 16)), 4); // a Wednesday
    // Sunday counts as 1, so day 0, a Saturday, is 7.
    EXPECT_EQ(DayOfWeek(0), 7);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(YearOf(EncodeDate(1500, 3, 4)), 1500);
    EXPECT_EQ(DateToStr(EncodeDate(1500, 3, 4)), QStringLiteral("04/03/1500"));
    EXPECT_EQ(DateToStr(EncodeDate(1, 1, 1)), QStringLiteral("01/01/0001"));
    EXPECT_EQ(DateToStr(EncodeDate(9999, 12, 31)), QStringLiteral("31/12/9999"));
    // Outside the platform's years there is no date: 0/0/0, and texts without names, never a crash.
    for (const TDateTime bad : {EncodeDate(9999, 12, 31) + 1, EncodeDate(1, 1, 1) - 1, 1e300, std::nan("")}) {
        DecodeDate(bad, y, m, d);
        EXPECT_EQ(y + m + d, 0) << bad;
        EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mmm/yyyy dddd"), bad), QStringLiteral("00//0000 "))
            << bad;
    }
}

TEST_F(SysUtilsDates, Arithmetic) {
    const TDateTime t = EncodeDate(2024, 1, 31) + EncodeTime(8, 0, 0, 0);
    // The day is held to the length of the target month: 31 January becomes 29 February in the
    // leap year 2024, and two months back it becomes 30 November. The time stays.
    EXPECT_EQ(DateTimeToStr(IncMonth(t)), QStringLiteral("29/02/2024 08:00:00"));
    EXPECT_EQ(DateTimeToStr(IncMonth(t, -2)), QStringLiteral("30/11/2023 08:00:00"));
    EXPECT_EQ(DateTimeToStr(IncDay(t, -3)), QStringLiteral("28/01/2024 08:00:00"));
    EXPECT_EQ(DateTimeToStr(IncDay(0.25, -1)), QStringLiteral("29/12/1899 06:00:00"));
    // Plain addition would give -0.75, which reads as 18:00 on day 0. Moving 06:00 back by one day
    // has to cross zero as -1 and 0.25, written -1.25.
    EXPECT_EQ(IncDay(0.25, -1), -1.25);
    EXPECT_EQ(DateTimeToStr(StartOfTheMonth(t)), QStringLiteral("01/01/2024"));
    // The end of the month is its last millisecond, not the midnight that follows.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), EndOfTheMonth(t)),
              QStringLiteral("31/01/2024 23:59:59.999"));
    // The order of the arguments does not matter, and the result is positive; February 2024
    // supplies the 29 days.
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
    // Subtracting the raw numbers would give 2, so both values must be put on a continuous scale
    // first.
    EXPECT_EQ(DaysBetween(0.5, -1.5), 1); // 29/12 12:00 to 30/12 12:00
    EXPECT_EQ(DaysBetween(t, t + 0.99), 0);
}

TEST_F(SysUtilsDates, ClockAndQtTypes) {
    EXPECT_EQ(DateTimeToStr(Now()), QStringLiteral("16/12/2026 10:30:15"));
    EXPECT_EQ(Date(), EncodeDate(2026, 12, 16));
    EXPECT_EQ(TimeToStr(Time()), QStringLiteral("10:30:15"));
    const QDateTime q = DateTimeToQDateTime(Now());
    EXPECT_EQ(q, QDateTime(QDate(2026, 12, 16), QTime(10, 30, 15, 250)));
    // The trip through QDateTime and back must be exact to the bit, milliseconds included.
    EXPECT_EQ(QDateTimeToDateTime(q), Now());
    EXPECT_EQ(DateTimeToQDate(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(DateTimeToQTime(-1.25), QTime(6, 0));
    EXPECT_EQ(QDateToDateTime(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(QTimeToDateTime(QTime(18, 0)), 0.75);
    // The opposite direction has to build the same split form for dates before day 0.
    EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // An invalid QDateTime becomes 0, which is also the value of day 0 itself.
    EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0.0);
    SetNowProvider({});
    // The two clock readings are taken one after the other, so they may differ by up to one
    // second, 1/86400 of a day.
    EXPECT_LT(std::fabs(Now() - QDateTimeToDateTime(QDateTime::currentDateTime())), 1.0 / 86400);
}

TEST_F(SysUtilsDates, Texts) {
    // Day, month, minute and second all have one digit, so padded and unpadded pictures give
    // different texts; the 45 milliseconds do the same for z and zzz.
    const TDateTime t = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 45);
    // A morning or afternoon marker anywhere in the picture switches the hours to the twelve-hour
    // clock, even though it comes after them, and its letter case is kept. Quoted text is copied.
    // One y gives two digits and three give four.
    const struct {
        const char *format;
        const char *text;
    } cases[] = {
        {"d/m/yy", "5/3/26"},
        {"dd/mm/yyyy", "05/03/2026"},
        {"ddd dddd", "qui quinta-feira"},
        {"mmm mmmm", "mar março"},
        {"h:n:s", "14:7:9"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"}, // m after h means minutes
        {"hh'h'mm", "14h07"},
        {"mm/yyyy hh:mm", "03/2026 14:07"},
        {"z zzz", "45 045"},
        {"hh:nn am/pm", "02:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"h a/p", "2 p"},
        {"h ampm", "2 PM"},
        {"c", "05/03/2026 14:07:09"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"ddddd", "05/03/2026"},
        {"dddddd", "quinta-feira, 5 de março de 2026"},
        {"yyyymmdd\"T\"hhnnss", "20260305T140709"},
        {"dd-mm-yyyy", "05-03-2026"},
        {"y", "26"},
        {"yyy", "2026"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), t), QString::fromUtf8(c.text)) << c.format;
    // Five minutes past midnight is hour 0, which the twelve-hour clock writes as 12.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn am/pm"), EncodeTime(0, 5, 0, 0)),
              QStringLiteral("12:05 am"));
    // Format c leaves the time out when it is exactly midnight. DateTimeToStr does the same below,
    // and a single second brings the time back.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(DateTimeToStr(0), QStringLiteral("30/12/1899"));
    EXPECT_EQ(DateTimeToStr(0.5), QStringLiteral("30/12/1899 12:00:00"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(DateTimeToStr(t), QStringLiteral("05/03/2026 14:07:09"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5) + EncodeTime(0, 0, 1, 0)),
              QStringLiteral("05/03/2026 00:00:01"));
    EXPECT_EQ(DateToStr(t), QStringLiteral("05/03/2026"));
    EXPECT_EQ(TimeToStr(t), QStringLiteral("14:07:09"));
    EXPECT_EQ(DateTimeToStr(-1.25), QStringLiteral("29/12/1899 06:00:00"));
}

TEST_F(SysUtilsDates, ReadingDates) {
    // A two-digit year falls in the hundred years that start 50 before the current one. The clock
    // stands at 2026, so 76 is 1976 and 75 is 2075. Four digits are taken as written, so 0026 is
    // the year 26. A missing year comes from the clock, but a trailing slash without a year is
    // refused.
    const struct {
        const char *text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"05/03/2026", true, 2026, 3, 5},     {"5/3/26", true, 2026, 3, 5},    {"5/3/75", true, 2075, 3, 5},
        {"5/3/76", true, 1976, 3, 5},         {"5/3/99", true, 1999, 3, 5},    {"5/3/0026", true, 26, 3, 5},
        {" 5 / 3 / 2026 ", true, 2026, 3, 5}, {"5/3", true, 2026, 3, 5},       {"5/3/", false, 0, 0, 0},
        {"29/02/2024", true, 2024, 2, 29},    {"29/02/2023", false, 0, 0, 0},  {"32/01/2026", false, 0, 0, 0},
        {"2026-03-05", false, 0, 0, 0},       {"abc", false, 0, 0, 0},         {"", false, 0, 0, 0},
        {"05/03/2026x", false, 0, 0, 0},      {"05/03/20261", false, 0, 0, 0}, {"05.03.2026", false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, EncodeDate(c.y, c.m, c.d)) << c.text;
        }
    }
    try {
        StrToDate(QStringLiteral("abc"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' não é uma data válida"));
    }
    EXPECT_EQ(StrToDateDef(QStringLiteral("x"), 3.0), 3.0);
}

TEST_F(SysUtilsDates, ReadingTimesAndDateTimes) {
    EXPECT_EQ(StrToTime(QStringLiteral("14:07:09")), EncodeTime(14, 7, 9, 0));
    EXPECT_EQ(StrToTime(QStringLiteral("14:07")), EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(StrToTime(QStringLiteral("14")), EncodeTime(14, 0, 0, 0));
    // What follows the comma is a count of milliseconds, not a decimal fraction: 5 means 5 ms, not
    // half a second.
    EXPECT_EQ(StrToTime(QStringLiteral("14:07:09,5")), EncodeTime(14, 7, 9, 5));
    EXPECT_EQ(StrToTime(QStringLiteral("2:07 PM")), EncodeTime(14, 7, 0, 0));
    // Twelve in the morning is hour 0, whereas 2 PM above adds twelve.
    EXPECT_EQ(StrToTime(QStringLiteral("12:00 am")), 0.0);
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2026 14:07:09")),
              EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2026")), EncodeDate(2026, 3, 5));
    // With no date the result lies on day 0, so it equals the bare time.
    EXPECT_EQ(StrToDateTime(QStringLiteral("10:30")), EncodeTime(10, 30, 0, 0));
    // Adding -1 and 0.25 would give -0.75; date and time must be joined in the split form used
    // before day 0.
    EXPECT_EQ(StrToDateTime(QStringLiteral("29/12/1899 06:00")), -1.25);
    // The flag picks the routine, and the message follows the routine, not the faulty half: a
    // wrong hour read by StrToDateTime is still an invalid date and time. With a PM marker the
    // hour may not exceed 12.
    const struct {
        const char *text;
        bool dateTime;
        const char *message;
    } bad[] = {
        {"abc", false, "'abc' não é uma hora válida"},
        {"25:00", false, "'25:00' não é uma hora válida"},
        {"10:60", false, "'10:60' não é uma hora válida"},
        {"13:00 PM", false, "'13:00 PM' não é uma hora válida"},
        {"10:30x", false, "'10:30x' não é uma hora válida"},
        {"abc", true, "'abc' não é uma data e hora válida"},
        {"05/03/2026 25:00", true, "'05/03/2026 25:00' não é uma data e hora válida"},
        {"31/02/2026", true, "'31/02/2026' não é uma data e hora válida"},
    };
    for (const auto &c : bad) {
        try {
            // The result is dropped on purpose, as only the exception matters here.
            c.dateTime ? StrToDateTime(QString::fromUtf8(c.text)) : StrToTime(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// ---- Text -----------------------------------------------------------------------------------------------

TEST(SysUtilsText, Routines) {
    // Control characters count as blanks as well, which is why the \x01 at the end goes too.
    EXPECT_EQ(Trim(QStringLiteral("\t\r\n ab c \x01")), QStringLiteral("ab c"));
    EXPECT_EQ(Trim(QStringLiteral("\u00A0a\u00A0")), QStringLiteral("\u00A0a\u00A0")); // only <= ' '
    EXPECT_EQ(TrimLeft(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(TrimRight(QStringLiteral("  a ")), QStringLiteral("  a"));
    // UpperCase and LowerCase change only the ASCII letters and leave ç and ã alone; the Ansi pair
    // changes accented letters as well.
    EXPECT_EQ(UpperCase(QStringLiteral("ação x")), QStringLiteral("AçãO X"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("ação x")), QStringLiteral("AÇÃO X"));
    EXPECT_EQ(LowerCase(QStringLiteral("AÇÃO X")), QStringLiteral("aÇÃo x"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("AÇÃO X")), QStringLiteral("ação x"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("straße")), QStringLiteral("STRAßE")); // one character for one
    // Positions start at 1. A start below 1 is moved to 1 without shortening the count, so 0 and
    // -5 with 2 both give ab. The largest int as count must not overflow when it is added to the
    // start.
    const struct {
        int index, count;
        const char *text;
    } copies[] = {{1, 2, "ab"},   {0, 2, "ab"}, {-5, 2, "ab"},
                  {3, 10, "cde"}, {5, 1, "e"},  {6, 1, ""},
                  {2, 0, ""},     {2, -1, ""},  {2, std::numeric_limits<int>::max(), "bcde"}};
    for (const auto &c : copies)
        EXPECT_EQ(Copy(QStringLiteral("abcde"), c.index, c.count), QString::fromUtf8(c.text))
            << c.index << c.count;
    // Results count from 1, which leaves 0 free to mean not found; an empty search text is also
    // not found.
    EXPECT_EQ(Pos(QStringLiteral("cd"), QStringLiteral("abcdcd")), 3);
    EXPECT_EQ(Pos(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(Length(QStringLiteral("ação")), 4);
    EXPECT_EQ(StringOfChar(QLatin1Char('-'), 3), QStringLiteral("---"));
    EXPECT_EQ(StringOfChar(QLatin1Char('-'), -1), QString());
    // Quotes inside the text are doubled, as SQL literals need them.
    EXPECT_EQ(QuotedStr(QStringLiteral("d'agua")), QStringLiteral("'d''agua'"));
    EXPECT_EQ(StringReplace(QStringLiteral("a,b,c"), QStringLiteral(","), QStringLiteral(".")),
              QStringLiteral("a.b.c"));
    // The fourth argument set to false replaces the first match only; by default all are replaced.
    EXPECT_EQ(StringReplace(QStringLiteral("a,b,c"), QStringLiteral(","), QString(), false),
              QStringLiteral("ab,c"));
    // The last argument ignores case, here for accented letters too.
    EXPECT_EQ(
        StringReplace(QStringLiteral("Ação ação"), QStringLiteral("AÇÃO"), QStringLiteral("x"), true, true),
        QStringLiteral("x x"));
    EXPECT_TRUE(SameText(QStringLiteral("ConfigZel.ini"), QStringLiteral("configzel.INI")));
    // SameText folds ASCII letters only, so these two differ although StringReplace above matches
    // the same pair.
    EXPECT_FALSE(SameText(QStringLiteral("ação"), QStringLiteral("AÇÃO")));
    // By raw codes a lower-case a comes after an upper-case A and the result would be positive;
    // with case ignored, c before D decides.
    EXPECT_LT(CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    EXPECT_GT(CompareText(QStringLiteral("abcd"), QStringLiteral("ABC")), 0);
    EXPECT_EQ(CompareText(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_EQ(LeftStr(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    EXPECT_EQ(RightStr(QStringLiteral("abc"), 2), QStringLiteral("bc"));
    // Asking for more characters than there are gives the whole text.
    EXPECT_EQ(RightStr(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    EXPECT_EQ(IfThen(true, QStringLiteral("S"), QStringLiteral("N")), QStringLiteral("S"));
    // The third argument may be left out and is then an empty text.
    EXPECT_EQ(IfThen(false, QStringLiteral("S")), QString());
}

TEST(SysUtilsErrors, AbortAndMessages) {
    try {
        Abort();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_NE(dynamic_cast<const EAbort *>(&e), nullptr);
        EXPECT_EQ(e.Message(), QStringLiteral("Operação abortada"));
    }
    const EConvertError e(QStringLiteral("'ç' não é uma data válida"));
    // what() has to return the text as UTF-8 for code that knows only std::exception.
    EXPECT_STREQ(e.what(), "'ç' não é uma data válida");
}

} // namespace
