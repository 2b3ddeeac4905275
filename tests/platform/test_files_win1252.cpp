#include "QtPrinters.h"
#include "Win1252.h"

#include <gtest/gtest.h>

TEST(Win1252, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(Win1252, MapsTheSystemsCharacters) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("Ação São Paulo"), QByteArray("A\xE7\xE3o S\xE3o Paulo")},
        {QStringLiteral("R$ 1,00 €"), QByteArray("R$ 1,00 \x80")},
        {QStringLiteral("“aspas” – … ‰ Œ œ Š š Ž ž Ÿ ƒ ˆ ˜ ™ • ‹ ›"),
         QByteArray("\x93"
                    "aspas\x94 \x96 \x85 \x89 \x8C \x9C \x8A \x9A \x8E \x9E \x9F \x83 \x88 \x98 \x99 \x95 "
                    "\x8B \x9B")},
        {QStringLiteral("ªº¹²´`^~"), QByteArray("\xAA\xBA\xB9\xB2\xB4`^~")},
        {QStringLiteral("\r\n"), QByteArray("\r\n")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ToAnsi(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(FromAnsi(c.bytes), c.text) << c.text.toStdString();
    }
}

TEST(Win1252, CharactersWithoutAByteBecomeQuestionMarks) {
    EXPECT_EQ(ToAnsi(QStringLiteral("ā→€")), QByteArray("??\x80"));
    // A character outside the basic plane is one '?', not one per surrogate.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                       "b")),
              QByteArray("a?b"));
    // U+0080 has no byte of its own (0x80 is the euro sign).
    EXPECT_EQ(ToAnsi(QString(QChar(0x80))), QByteArray("?"));
    EXPECT_TRUE(ToAnsi(QString()).isEmpty());
}
