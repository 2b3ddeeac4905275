// The digest construction of the unit MD5: the RFC 1321 block function, with the terminal's own way of
// feeding a text to it. Every MD5REGISTRO stored in the till database was made this way, so it is kept byte
// for byte.
#include "MD5.h"

#include "DB.h"

#include <cstring>
#include <QFile>

namespace {

struct MD5Context {
    std::array<std::uint32_t, 4> Estado{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::uint64_t Bits = 0;
    std::array<std::uint8_t, 64> Bloco{};
};

// How the update step finds its source after the part that completes the buffer: the terminal's unit steps
// through the source twice as fast as it counts (it walks wide characters), the file digest does not.
enum class TPasso { Simples, Duplo };

constexpr std::array<std::uint32_t, 64> cSeno = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 16> cGiros = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// The padding table of the unit, followed by the first four characters of the wide hexadecimal-digit table
// that lies behind it: the doubled step reads into them for the lengths 56 to 59 modulo 64.
constexpr std::array<std::uint8_t, 72> cPreenchimento = [] {
    std::array<std::uint8_t, 72> p{};
    p[0] = 0x80;
    const std::uint8_t cauda[8] = {0x30, 0x00, 0x31, 0x00, 0x32, 0x00, 0x33, 0x00};
    for (int i = 0; i < 8; ++i)
        p[64 + i] = cauda[i];
    return p;
}();

std::uint32_t Gira(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void Transforma(std::array<std::uint32_t, 4> &estado, const std::uint8_t *bloco) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(bloco[4 * i]) | std::uint32_t(bloco[4 * i + 1]) << 8 |
               std::uint32_t(bloco[4 * i + 2]) << 16 | std::uint32_t(bloco[4 * i + 3]) << 24;
    std::uint32_t a = estado[0], b = estado[1], c = estado[2], d = estado[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        switch (i / 16) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const std::uint32_t novo = b + Gira(a + f + cSeno[i] + x[g], cGiros[(i / 16) * 4 + i % 4]);
        a = d;
        d = c;
        c = b;
        b = novo;
    }
    estado[0] += a;
    estado[1] += b;
    estado[2] += c;
    estado[3] += d;
}

// Feeds len bytes counted from the source. The part that completes a partly filled buffer comes from offset
// 0; with the doubled step every later part comes from offset 2 x (bytes already taken).
void Atualiza(MD5Context &ctx, const std::uint8_t *fonte, std::size_t len, TPasso passo) {
    std::size_t indice = std::size_t(ctx.Bits / 8 % 64);
    ctx.Bits += std::uint64_t(len) * 8;
    const std::size_t resto = 64 - indice;
    const auto deslocamento = [passo](std::size_t tomados) {
        return passo == TPasso::Duplo ? 2 * tomados : tomados;
    };
    std::size_t i = 0;
    if (len >= resto) {
        std::memcpy(ctx.Bloco.data() + indice, fonte, resto);
        Transforma(ctx.Estado, ctx.Bloco.data());
        for (i = resto; i + 63 < len; i += 64)
            Transforma(ctx.Estado, fonte + deslocamento(i));
        indice = 0;
    }
    if (len > i) std::memcpy(ctx.Bloco.data() + indice, fonte + deslocamento(i), len - i);
}

MD5Digest Finaliza(MD5Context &ctx, TPasso passo) {
    std::uint8_t bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = std::uint8_t(ctx.Bits >> (8 * i));
    const std::size_t indice = std::size_t(ctx.Bits / 8 % 64);
    const std::size_t preencher = indice < 56 ? 56 - indice : 120 - indice;
    Atualiza(ctx, cPreenchimento.data(), preencher, passo);
    Atualiza(ctx, bits, 8, passo);
    MD5Digest digest{};
    for (int i = 0; i < 16; ++i)
        digest[std::size_t(i)] = std::uint8_t(ctx.Estado[std::size_t(i / 4)] >> (8 * (i % 4)));
    ctx = MD5Context{};
    return digest;
}

} // namespace

MD5Digest MD5Texto(const QString &texto) {
    // The UTF-16LE bytes of the text; only as many bytes as code units are counted.
    QByteArray bytes;
    bytes.reserve(texto.size() * 2);
    for (const QChar ch : texto) {
        bytes.append(char(ch.unicode() & 0xff));
        bytes.append(char(ch.unicode() >> 8));
    }
    MD5Context ctx;
    Atualiza(ctx, reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(texto.size()),
             TPasso::Duplo);
    return Finaliza(ctx, TPasso::Duplo);
}

QString MD5TextoHex(const MD5Digest &digest) {
    static const char cDigitos[] = "0123456789abcdef";
    QString texto;
    texto.reserve(32);
    for (const std::uint8_t b : digest) {
        texto.append(QLatin1Char(cDigitos[b >> 4]));
        texto.append(QLatin1Char(cDigitos[b & 0x0f]));
    }
    return texto;
}

MD5Digest MD5Arquivo(const QString &nomeArquivo) {
    MD5Context ctx;
    QFile arquivo(nomeArquivo);
    if (arquivo.open(QIODevice::ReadOnly)) {
        QByteArray parte;
        while (!(parte = arquivo.read(1 << 16)).isEmpty())
            Atualiza(ctx, reinterpret_cast<const std::uint8_t *>(parte.constData()),
                     std::size_t(parte.size()), TPasso::Simples);
    }
    return Finaliza(ctx, TPasso::Simples);
}

QString MD5Registro(TDataSet &dataset) {
    QString texto;
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        const TField *campo = dataset.Fields(i);
        if (campo->FieldName().toUpper() == QLatin1String("MD5REGISTRO")) continue;
        switch (campo->DataType()) {
        case ftString:
            texto += campo->AsString();
            break;
        case ftInteger:
            texto += IntToStr(campo->AsInteger());
            break;
        case ftFloat:
        case ftCurrency:
            texto += FloatToStr(campo->AsFloat());
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            texto += DateTimeToStr(campo->AsDateTime());
            break;
        default: // memo, time stamp, small and large integers, single, BCD, blobs: not part of the digest
            break;
        }
    }
    return MD5TextoHex(MD5Texto(texto));
}
