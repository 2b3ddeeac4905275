// Scrambled values survive a profile-style INI file: control characters, blanks, quotes and high bytes are
// escaped on the way in and restored on the way out.
#include "IniFiles.h"
#include "uLibrary.h"
#include "uTextoINI.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

QString Bytes(std::initializer_list<int> codigos) {
    QString s;
    for (int c : codigos)
        s += QChar(char16_t(c));
    return s;
}

} // namespace

TEST(TextoINI, EscapeRoundTripsEveryByte) {
    QString todos;
    for (int c = 0; c < 256; ++c)
        todos += QChar(char16_t(c));
    const QString escapado = EscapaTextoINI(todos);
    for (QChar c : escapado) {
        EXPECT_GE(c.unicode(), 0x21);
        EXPECT_LT(c.unicode(), 0x7F);
        EXPECT_NE(c, QLatin1Char('"'));
        EXPECT_NE(c, QLatin1Char(';'));
    }
    EXPECT_EQ(DesescapaTextoINI(escapado), todos);
}

TEST(TextoINI, PrintableTextStaysAsWritten) {
    EXPECT_EQ(EscapaTextoINI(QStringLiteral("ABC-123,45.x")), QStringLiteral("ABC-123,45.x"));
    EXPECT_EQ(EscapaTextoINI(QStringLiteral("a b")), QStringLiteral("a%20b"));
    // Older values with no escape read as they are.
    EXPECT_EQ(DesescapaTextoINI(QStringLiteral("IP aqui")), QStringLiteral("IP aqui"));
    EXPECT_EQ(DesescapaTextoINI(QStringLiteral("50%")), QStringLiteral("50%"));
    EXPECT_EQ(DesescapaTextoINI(QStringLiteral("%zz")), QStringLiteral("%zz"));
}

TEST(TextoINI, ScrambledValuesSurviveTheFile) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("t.ini"));
    const QString casos[] = {QStringLiteral("0"),
                             QStringLiteral("0,00"),
                             QStringLiteral("  lead and trail  "),
                             Bytes({'\r', '\n', 0, ';', '"', '=', 0x80, 0x9D, 0xFF}),
                             QStringLiteral("%41"),
                             QStringLiteral("BE091210100000000001")};
    for (quint8 chave : {cChaveSenha, cChaveServidor}) {
        for (const QString &valor : casos) {
            {
                TIniFile ini(arquivo);
                ini.WriteString(QStringLiteral("S"), QStringLiteral("K"),
                                EscapaTextoINI(Criptografa(valor, chave)));
            }
            TIniFile ini(arquivo);
            const QString lido = ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString());
            EXPECT_EQ(Criptografa(DesescapaTextoINI(lido), chave), valor) << valor.toStdString();
        }
    }
}
