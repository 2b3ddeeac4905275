/*
 * Checks how TIniFile stores floats, dates and times: as regional text, with a decimal comma and
 * day/month/year. Values go in through the typed write methods, Stored fetches the raw text to pin
 * its form, and the typed read methods turn it back. Malformed texts are planted with WriteString
 * to show that a typed read then gives the caller's default instead of raising.
 */
#include "IniFiles.h"
#include "test_files_support.h"

class IniFileRegionalTest : public FilesTest {
protected:
    QString Path() const { return FHome + QStringLiteral("dados.cnf"); }
    // A temporary object does the reading, apart from the one under test. The odd default makes a
    // missing key stand out from a blank value.
    QString Stored(const QString &key) const {
        return TIniFile(Path()).ReadString(QStringLiteral("Autenticar"), key, QStringLiteral("<none>"));
    }
};

TEST_F(IniFileRegionalTest, FloatsAreRegionalTexts) {
    struct Case {
        double value;
        const char *text;
    };
    // 0.1 + 0.2 is slightly more than 0.3 as a double, so "0,3" shows that the text is rounded
    // instead of carrying the full precision.
    const Case cases[] = {{1.5, "1,5"}, {0.1 + 0.2, "0,3"}, {-12.25, "-12,25"}, {100, "100"}, {0, "0"}};
    TIniFile ini(Path());
    for (const Case &c : cases) {
        ini.WriteFloat(QStringLiteral("Autenticar"), QStringLiteral("F"), c.value);
        EXPECT_EQ(Stored(QStringLiteral("F")), QString::fromUtf8(c.text)) << c.text;
        EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Autenticar"), QStringLiteral("F"), -1),
                         QString::fromUtf8(c.text).replace(',', '.').toDouble());
    }
    struct Read {
        const char *text;
        double value; // default 9,75
    };
    // A thousands point is refused, and so is a point used as decimal sign, so "1.5" becomes
    // neither 1.5 nor 15. A trailing comma is accepted.
    const Read reads[] = {{" 2,25 ", 2.25}, {"1.000,5", 9.75}, {"1.5", 9.75},
                          {"abc", 9.75},    {"", 9.75},        {"3,", 3}};
    for (const Read &r : reads) {
        ini.WriteString(QStringLiteral("Autenticar"), QStringLiteral("F"), QString::fromUtf8(r.text));
        EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Autenticar"), QStringLiteral("F"), 9.75), r.value)
            << r.text;
    }
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Autenticar"), QStringLiteral("Ausente"), 9.75), 9.75);
}

TEST_F(IniFileRegionalTest, DatesAndTimesAreRegionalTexts) {
    const TDateTime dia = EncodeDate(2026, 12, 16);
    // A TDateTime counts days, with the time as the fraction: 10:30:05 is 37805 of 86400 seconds,
    // about 0.43756. That is why the two can be added.
    const TDateTime hora = EncodeTime(10, 30, 5, 0);
    TIniFile ini(Path());
    ini.WriteDateTime(QStringLiteral("Autenticar"), QStringLiteral("Validade"), dia + hora);
    ini.WriteDateTime(QStringLiteral("Autenticar"), QStringLiteral("MeiaNoite"), dia);
    ini.WriteDate(QStringLiteral("Autenticar"), QStringLiteral("Dia"), dia + hora);
    ini.WriteTime(QStringLiteral("Autenticar"), QStringLiteral("Hora"), hora);
    EXPECT_EQ(Stored(QStringLiteral("Validade")), QStringLiteral("16/12/2026 10:30:05"));
    // At midnight WriteDateTime leaves the time out, and ReadDateTime accepts the bare date.
    // WriteDate drops the time even when there is one.
    EXPECT_EQ(Stored(QStringLiteral("MeiaNoite")), QStringLiteral("16/12/2026"));
    EXPECT_EQ(Stored(QStringLiteral("Dia")), QStringLiteral("16/12/2026"));
    EXPECT_EQ(Stored(QStringLiteral("Hora")), QStringLiteral("10:30:05"));
    // The tolerance of 1e-8 day is just under a millisecond, enough for rounding but not for a
    // lost second.
    EXPECT_NEAR(ini.ReadDateTime(QStringLiteral("Autenticar"), QStringLiteral("Validade"), 0), dia + hora,
                1e-8);
    EXPECT_NEAR(ini.ReadDateTime(QStringLiteral("Autenticar"), QStringLiteral("MeiaNoite"), 0), dia, 1e-8);
    EXPECT_NEAR(ini.ReadDate(QStringLiteral("Autenticar"), QStringLiteral("Dia"), 0), dia, 1e-8);
    EXPECT_NEAR(ini.ReadTime(QStringLiteral("Autenticar"), QStringLiteral("Hora"), 0), hora, 1e-8);

    // A text that is no date, and a missing key, give the default (0 for the token's expiry).
    for (const char *bad : {"32/12/2026", "abc", "2026-12-16", ""}) {
        ini.WriteString(QStringLiteral("Autenticar"), QStringLiteral("Validade"), QString::fromUtf8(bad));
        EXPECT_EQ(ini.ReadDateTime(QStringLiteral("Autenticar"), QStringLiteral("Validade"), 0), 0) << bad;
        // A default of 7 shows that the caller's value is returned, not a fixed zero.
        EXPECT_EQ(ini.ReadDate(QStringLiteral("Autenticar"), QStringLiteral("Validade"), 7), 7) << bad;
    }
    ini.WriteString(QStringLiteral("Autenticar"), QStringLiteral("Hora"), QStringLiteral("25:00:00"));
    EXPECT_EQ(ini.ReadTime(QStringLiteral("Autenticar"), QStringLiteral("Hora"), 0.5), 0.5);
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("Autenticar"), QStringLiteral("Ausente"), 0), 0);
}
