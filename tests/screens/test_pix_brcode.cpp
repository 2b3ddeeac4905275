// Every PIX payload the till builds, static (closing screen) and dynamic (from a charge's location), painted
// as the screens paint it, read back from the picture by zbarimg and checked as a payer's bank reads a BR
// Code: data objects of id, two-digit length and value over the bytes the QR carries, the CRC-16/CCITT over
// those bytes, the receiver's name and city within the standard's lengths. The reader and the CRC here are
// written apart from the till's own.
#include "LeituraQR.h"
#include "uFrmFecharCupom.h"
#include "uFrmQrCode.h"
#include "uPixCD.h"

#include <gtest/gtest.h>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// CRC-16/CCITT-FALSE, bit by bit.
quint16 Crc(const QByteArray &bytes) {
    quint16 crc = 0xFFFF;
    for (const char c : bytes)
        for (int bit = 7; bit >= 0; --bit) {
            const bool entra = (quint8(c) >> bit) & 1;
            const bool sai = crc & 0x8000;
            crc = quint16(crc << 1);
            if (entra != sai) crc ^= 0x1021;
        }
    return crc;
}

// A run of data objects; false when a header is not digits or a length runs past the end.
bool Objetos(const QByteArray &dados, QList<std::pair<QByteArray, QByteArray>> &objetos) {
    static const QRegularExpression cabecalho(QStringLiteral("^[0-9]{4}$"));
    for (qsizetype i = 0; i < dados.size();) {
        const QByteArray c = dados.mid(i, 4);
        if (!cabecalho.match(QString::fromLatin1(c)).hasMatch()) return false;
        const int n = c.mid(2).toInt();
        if (i + 4 + n > dados.size()) return false;
        objetos.append({c.left(2), dados.mid(i + 4, n)});
        i += 4 + n;
    }
    return true;
}

QMap<QByteArray, QByteArray> Mapa(const QList<std::pair<QByteArray, QByteArray>> &objetos) {
    QMap<QByteArray, QByteArray> m;
    for (const auto &[id, valor] : objetos)
        m.insert(id, valor);
    return m;
}

// The payload's objects as a bank reads them from the QR's bytes; failures are the test's.
QMap<QByteArray, QByteArray> LeBRCode(QByteArray bytes) {
    // The painter marks the bytes as UTF-8 with a byte-order mark; readers drop the mark.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    for (const char c : bytes)
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(quint8(c)) << " outside printable ASCII";
    QList<std::pair<QByteArray, QByteArray>> objetos;
    EXPECT_TRUE(Objetos(bytes, objetos)) << bytes.constData();
    if (objetos.isEmpty()) return {};
    EXPECT_EQ(objetos.first(), (std::pair<QByteArray, QByteArray>("00", "01")));
    EXPECT_EQ(objetos.last().first, QByteArray("63"));
    EXPECT_EQ(bytes.right(8).left(4), QByteArray("6304"));
    const QByteArray crc =
        QByteArray::number(Crc(bytes.left(bytes.size() - 4)), 16).rightJustified(4, '0').toUpper();
    EXPECT_EQ(objetos.last().second, crc);
    QMap<QByteArray, QByteArray> m = Mapa(objetos);
    EXPECT_EQ(m.value("52"), QByteArray("0000"));
    EXPECT_EQ(m.value("53"), QByteArray("986"));
    EXPECT_EQ(m.value("58"), QByteArray("BR"));
    EXPECT_FALSE(m.value("59").isEmpty());
    EXPECT_FALSE(m.value("60").isEmpty());
    if (m.contains("54")) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{1,10}\\.[0-9]{2}$"))
                        .match(QString::fromLatin1(m.value("54")))
                        .hasMatch())
            << m.value("54").constData();
    }
    for (const char *modelo : {"26", "62"}) {
        QList<std::pair<QByteArray, QByteArray>> sub;
        EXPECT_TRUE(Objetos(m.value(modelo), sub)) << modelo;
        for (const auto &[id, valor] : sub)
            m.insert(QByteArray(modelo) + "." + id, valor);
    }
    EXPECT_EQ(m.value("26.00").toLower(), QByteArray("br.gov.bcb.pix"));
    EXPECT_EQ(m.value("62.05"), QByteArray("***"));
    return m;
}

} // namespace

TEST(PixBRCode, StaticPayloadsReadFromTheirQr) {
    const struct {
        const char *Chave, *Nome, *Cidade;
        double Valor;
        const char *NomeLido, *CidadeLida, *Valor54; // nullptr: no amount object
    } casos[] = {
        {"email@loja.com.br", "PADARIA SÃO JOÃO AÇÚCAR & CIA", "SÃO PAULO", 25.2,
         "PADARIA SAO JOAO ACUCAR & CIA", "SAO PAULO", "25.20"},
        {"+5511987654321", "JOSÉ", "SÃO JOSÉ", 0.01, "JOSE", "SAO JOSE", "0.01"},
        // Below half a cent the amount reads 0.00: the payer types it.
        {"12345678909", "Lanchonete Ônix", "Cuiabá", 0.004, "Lanchonete Onix", "Cuiaba", nullptr},
        {"123e4567-e89b-12d3-a456-426614174000", "COMERCIAL DE ALIMENTOS ÁGUA BOA LTDA",
         "SÃO GONÇALO DO AMARANTE", 99999999.99, "COMERCIAL DE ALIMENTOS AGUA BOA LTDA",
         "SAO GONCALO DO AMARANTE", "99999999.99"},
        {"K1", "ABC", "CITY", 1234567.891, "ABC", "CITY", "1234567.89"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        const QString payload = TFrmFecharCupom::MontaPayloadPix(
            QString::fromUtf8(c.Chave), QString::fromUtf8(c.Nome), QString::fromUtf8(c.Cidade), c.Valor);
        const QMap<QByteArray, QByteArray> m = LeBRCode(BytesDoQR(TFrmQrCode::ImagemQRCode(payload)));
        EXPECT_EQ(m.value("26.01"), QByteArray(c.Chave));
        EXPECT_EQ(m.value("59"), QByteArray(c.NomeLido));
        EXPECT_EQ(m.value("60"), QByteArray(c.CidadeLida));
        EXPECT_EQ(m.contains("54"), c.Valor54 != nullptr);
        if (c.Valor54) {
            EXPECT_EQ(m.value("54"), QByteArray(c.Valor54));
        }
    }
}

TEST(PixBRCode, DynamicPayloadsReadFromTheirQr) {
    const struct {
        const char *Nome, *Cidade, *Location;
        const char *NomeLido, *CidadeLida;
    } casos[] = {
        {"LOJA DO ZELIMO COMERCIO DE ALIMENTOS", "SAO JOSE DOS CAMPOS",
         "https://pix.example.invalid/qr/v2/abc", "LOJA DO ZELIMO COMERCIO D", "SAO JOSE DOS CA"},
        // Accents before the cut: the characters counted are the bytes carried.
        {"PADARIA E CONFEITARIA SÃO JOÃO", "SÃO PAULO", "pix.example.invalid/qr/v2/cobv/9d36b84f",
         "PADARIA E CONFEITARIA SAO", "SAO PAULO"},
        // A cut that ends on a blank leaves it out.
        {"SUPERMERCADO AVENIDA DAS ACÁCIAS", "SÃO GONÇALO DO AMARANTE", "http://pix.example.invalid/x",
         "SUPERMERCADO AVENIDA DAS", "SAO GONCALO DO"},
        {"  ZÉ  ", " Goiânia ", "https://pix.example.invalid/qr/v2/cob/0123456789abcdef0123456789abcdef",
         "ZE", "Goiania"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        TACBrPixCD pix;
        pix.RecebedorNome = QString::fromUtf8(c.Nome);
        pix.RecebedorCidade = QString::fromUtf8(c.Cidade);
        const QString location = QString::fromUtf8(c.Location);
        const QString payload = pix.GerarQRCodeDinamico(location);
        const QMap<QByteArray, QByteArray> m = LeBRCode(BytesDoQR(TFrmQrCode::ImagemQRCode(payload)));
        EXPECT_EQ(m.value("01"), QByteArray("12"));
        EXPECT_EQ(m.value("26.25"), location.section(QStringLiteral("://"), -1).toLatin1());
        EXPECT_EQ(m.value("59"), QByteArray(c.NomeLido));
        EXPECT_EQ(m.value("60"), QByteArray(c.CidadeLida));
        EXPECT_LE(m.value("59").size(), 25);
        EXPECT_LE(m.value("60").size(), 15);
        EXPECT_FALSE(m.contains("54"));
    }
}

TEST(PixBRCode, TheCrcIsTheStandardsOverTheCarriedBytes) {
    EXPECT_EQ(Crc("123456789"), 0x29B1);
    EXPECT_EQ(CRC16PIX(QStringLiteral("123456789")), QStringLiteral("29B1"));
    // A character outside ASCII counts as its UTF-8 bytes, in the length and in the CRC.
    EXPECT_EQ(CampoEMV(QStringLiteral("59"), QString::fromUtf8("SÃO")), QString::fromUtf8("5904SÃO"));
    EXPECT_EQ(
        CRC16PIX(QString::fromUtf8("SÃO")),
        QString::number(Crc(QByteArray("S\xC3\x83O")), 16).rightJustified(4, QLatin1Char('0')).toUpper());
    EXPECT_EQ(TextoBRCode(QString::fromUtf8("Ação Ñandú ß º"), 0), QStringLiteral("Acao Nandu  o"));
    EXPECT_EQ(TextoBRCode(QStringLiteral("AB CD"), 3), QStringLiteral("AB"));
    EXPECT_EQ(TextoBRCode(QStringLiteral("AB   "), 4), QStringLiteral("AB"));
    EXPECT_EQ(TextoBRCode(QStringLiteral("ABC"), 3), QStringLiteral("ABC"));
}
