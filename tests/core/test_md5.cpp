// The record digest's text construction, checked against blocks built by hand from its rules and compressed
// by OpenSSL's own MD5 block function, and the plain file digest.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "MD5.h"

#include <gtest/gtest.h>
#include <openssl/md5.h>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A text of n code units mixing ASCII, accented letters and characters above 255, so both bytes of a unit
// vary.
QString Texto(int n) {
    const QString base = QStringLiteral("Zelimo ação R$ 12,50 €→ãõ São Paulo ");
    QString t;
    for (int i = 0; i < n; ++i)
        t.append(base.at(i % base.size()));
    return t;
}

QByteArray Utf16le(const QString &t) {
    QByteArray u;
    for (const QChar ch : t) {
        u.append(char(ch.unicode() & 0xff));
        u.append(char(ch.unicode() >> 8));
    }
    return u;
}

// Byte j of the message is byte j + 64 x floor(j / 64) of the UTF-16LE bytes, n bytes in all.
QByteArray Mensagem(const QString &t) {
    const QByteArray u = Utf16le(t);
    QByteArray m;
    for (int j = 0; j < t.size(); ++j)
        m.append(u.at(j + 64 * (j / 64)));
    return m;
}

// The padded message: RFC 1321 padding, except for the residues 56 to 59, whose last block carries part of
// 30 00 31 00 32 00 33 00 right before the bit count.
QByteArray Preenchida(const QByteArray &m) {
    const int n = m.size();
    const int r = n % 64;
    QByteArray p = m;
    p.append(char(0x80));
    if (r >= 56 && r <= 59) {
        p.append(QByteArray(64 - r - 1, '\0'));
        QByteArray ultimo(56, '\0');
        const QByteArray cauda = QByteArray::fromHex("3000310032003300");
        const int k = 2 * (60 - r);
        ultimo.replace(56 - k, k, cauda.left(k));
        p.append(ultimo);
    } else {
        while (p.size() % 64 != 56)
            p.append('\0');
    }
    const quint64 bits = quint64(n) * 8;
    for (int i = 0; i < 8; ++i)
        p.append(char(bits >> (8 * i)));
    return p;
}

// OpenSSL's block function over the padded message, the state read as A, B, C, D little-endian.
QString Referencia(const QString &t) {
    const QByteArray p = Preenchida(Mensagem(t));
    MD5_CTX ctx;
    MD5_Init(&ctx);
    for (int i = 0; i < p.size(); i += 64)
        MD5_Transform(&ctx, reinterpret_cast<const unsigned char *>(p.constData() + i));
    QByteArray d;
    for (const MD5_LONG w : {ctx.A, ctx.B, ctx.C, ctx.D})
        for (int i = 0; i < 4; ++i)
            d.append(char(w >> (8 * i)));
    return QString::fromLatin1(d.toHex());
}

QString Md5Plano(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

TEST(MD5Texto, KnownTexts) {
    EXPECT_EQ(MD5TextoHex(MD5Texto(QStringLiteral("abc"))),
              QStringLiteral("70350f6027bce3713f6b76473084309b"));
    EXPECT_EQ(MD5TextoHex(MD5Texto(QString())), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(MD5Texto, EveryLengthClassFollowsTheConstruction) {
    for (const int n :
         {1, 3, 55, 56, 57, 58, 59, 60, 61, 63, 64, 65, 100, 119, 120, 123, 127, 128, 129, 184, 250}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MD5TextoHex(MD5Texto(Texto(n))), Referencia(Texto(n)));
    }
}

TEST(MD5Texto, PlainDigestOnlyWherePaddingAndStrideAgree) {
    for (const int n : {0, 3, 55, 60, 61, 62, 63, 64}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MD5TextoHex(MD5Texto(Texto(n))), Md5Plano(Utf16le(Texto(n)).left(n)));
    }
    for (const int n : {56, 57, 58, 59, 65, 100}) {
        SCOPED_TRACE(n);
        EXPECT_NE(MD5TextoHex(MD5Texto(Texto(n))), Md5Plano(Utf16le(Texto(n)).left(n)));
    }
}

TEST(MD5Texto, HundredUnitsSkipTheSecondStretch) {
    const QByteArray u = Utf16le(Texto(100));
    const QByteArray m = u.mid(0, 64) + u.mid(128, 36);
    EXPECT_EQ(Mensagem(Texto(100)), m);
    // 100 mod 64 = 36: plain padding, so the result is the plain digest of those bytes.
    EXPECT_EQ(MD5TextoHex(MD5Texto(Texto(100))), Md5Plano(m));
}

TEST(MD5TextoHex, LowercaseInByteOrder) {
    MD5Digest d{};
    for (int i = 0; i < 16; ++i)
        d[std::size_t(i)] = std::uint8_t(i * 17);
    EXPECT_EQ(MD5TextoHex(d), QStringLiteral("00112233445566778899aabbccddeeff"));
}

TEST(MD5Arquivo, PlainDigestOfTheFileBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray conteudos[] = {QByteArray(), QByteArray("abc"), QByteArray(200000, 'z') + "\x01\xff"};
    int k = 0;
    for (const QByteArray &c : conteudos) {
        const QString nome = dir.filePath(QStringLiteral("f%1.bin").arg(k++));
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c);
        f.close();
        EXPECT_EQ(MD5TextoHex(MD5Arquivo(nome)), Md5Plano(c));
    }
    EXPECT_EQ(MD5TextoHex(MD5Arquivo(dir.filePath(QStringLiteral("falta.bin")))),
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}
