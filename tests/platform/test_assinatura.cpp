/*
 * Checks Ed25519 keys and signatures from both ends: a fixed public key and signature must be
 * accepted in three key encodings, and a freshly made pair signs bytes whose file and signature
 * file are then verified on disk. The fixture makes the pair and owns the folder the files go
 * into. Refusals are tested beside the accepted cases, mostly with one thing changed at a time.
 */
#include "Assinatura.h"
#include "Instalacao.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>
#include <optional>
#include <QFile>

namespace {

// RFC 8032, section 7.1, test 1: the empty message.
const QByteArray kChaveRFC =
    QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const QByteArray kAssinaturaRFC = QByteArray::fromHex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
    "1cf9b46bd25bf5f0595bbe24655141438e7a100b");
// These 12 bytes before the 32 key bytes give the 44-byte form that goes into Base64 and into the
// PEM text below.
const QByteArray kPrefixoSPKI = QByteArray::fromHex("302a300506032b6570032100");

QString Base64(const QByteArray &b) {
    return QString::fromLatin1(b.toBase64());
}

class AssinaturaTest : public ::testing::Test {
protected:
    void SetUp() override { GeraChavesEd25519(Privada, Publica); }
    // Opening with WriteOnly truncates, so a second call replaces the file; f closes on return,
    // which flushes the bytes before anything reads them back.
    bool Grava(const QString &nome, const QByteArray &conteudo) {
        QFile f(Pasta.Path(nome));
        return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
    }
    TestProgramFolder Pasta;
    QByteArray Privada;
    QString Publica;
};

} // namespace

TEST_F(AssinaturaTest, KnownVectorInEveryKeyForm) {
    const QString pem = QStringLiteral("-----BEGIN PUBLIC KEY-----\n") + Base64(kPrefixoSPKI + kChaveRFC) +
                        QStringLiteral("\n-----END PUBLIC KEY-----\n");
    for (const QString &chave : {Base64(kChaveRFC), Base64(kPrefixoSPKI + kChaveRFC), pem}) {
        EXPECT_EQ(ChavePublicaEd25519(chave), kChaveRFC) << chave.toStdString();
        EXPECT_TRUE(VerificaAssinaturaEd25519(QByteArray(), kAssinaturaRFC, chave));
        EXPECT_FALSE(VerificaAssinaturaEd25519(QByteArrayLiteral("x"), kAssinaturaRFC, chave));
    }
}

TEST_F(AssinaturaTest, UnreadableKeysAndSignaturesAreRefused) {
    // A null text, text that is not Base64, a key one byte short, and 44 bytes whose first 12 are
    // not the expected prefix: the right length alone is not enough.
    for (const QString &chave : {QString(), QStringLiteral("not base64!"), Base64(kChaveRFC.left(31)),
                                 Base64(QByteArray(12, 'a') + kChaveRFC)})
        EXPECT_TRUE(ChavePublicaEd25519(chave).isEmpty()) << chave.toStdString();
    EXPECT_FALSE(VerificaAssinaturaEd25519(QByteArray(), kAssinaturaRFC, QStringLiteral("lixo")));
    EXPECT_FALSE(VerificaAssinaturaEd25519(QByteArray(), kAssinaturaRFC.left(63), Base64(kChaveRFC)));
    EXPECT_TRUE(LeAssinatura(QByteArrayLiteral("short")).isEmpty());
    EXPECT_EQ(LeAssinatura(kAssinaturaRFC), kAssinaturaRFC);
    EXPECT_EQ(LeAssinatura(kAssinaturaRFC.toBase64() + "\r\n"), kAssinaturaRFC);
}

TEST_F(AssinaturaTest, SignedFilesVerifyAndTamperedOnesDoNot) {
    ASSERT_FALSE(Privada.isEmpty());
    const QByteArray dados = QByteArrayLiteral("#!/bin/sh\necho atualizador\n");
    const QByteArray assinatura = AssinaEd25519(dados, Privada);
    ASSERT_EQ(assinatura.size(), 64);
    const QString arquivo = Pasta.Path(QStringLiteral("Atualizador"));

    struct Caso {
        const char *Nome;
        QByteArray Dados;
        std::optional<QByteArray> Assinatura; // unset: no signature file
        bool Valido;
    };
    QByteArray trocada = assinatura;
    // One flipped bit keeps the size at 64, so the refusal comes from the check itself and not
    // from the length.
    trocada[10] = char(trocada[10] ^ 1);
    const Caso casos[] = {
        {"raw signature", dados, assinatura, true},
        {"base64 signature", dados, assinatura.toBase64() + "\n", true},
        {"changed file", dados + " ", assinatura, false},
        {"changed signature", dados, trocada, false},
        {"no signature file", dados, std::nullopt, false},
        {"empty signature file", dados, QByteArray(), false},
    };
    for (const Caso &c : casos) {
        // Without this the case with no signature file would find the changed signature of the
        // case before it and pass for the wrong reason.
        QFile::remove(arquivo + cExtensaoAssinatura);
        ASSERT_TRUE(Grava(QStringLiteral("Atualizador"), c.Dados));
        if (c.Assinatura) {
            ASSERT_TRUE(Grava(QStringLiteral("Atualizador.sig"), *c.Assinatura));
        }
        EXPECT_EQ(VerificaAssinaturaArquivo(arquivo, Publica), c.Valido) << c.Nome;
    }
    EXPECT_FALSE(VerificaAssinaturaArquivo(Pasta.Path(QStringLiteral("nada")), Publica));

    // Another key's signature is refused.
    QByteArray outraPrivada;
    QString outraPublica;
    GeraChavesEd25519(outraPrivada, outraPublica);
    ASSERT_TRUE(Grava(QStringLiteral("Atualizador"), dados));
    ASSERT_TRUE(Grava(QStringLiteral("Atualizador.sig"), assinatura));
    // The same file and signature pass with Publica in the first case, so the key is what differs
    // here.
    EXPECT_FALSE(VerificaAssinaturaArquivo(arquivo, outraPublica));
    EXPECT_TRUE(AssinaEd25519(dados, QByteArrayLiteral("not a key")).isEmpty());
}

TEST_F(AssinaturaTest, TheShippedKeyIsTheInstallationDefault) {
    // An unreadable key gives an empty array, so a size of 32 shows that the default text parses.
    const QString chave = LeInstalacao(QString::fromLatin1(Instalacao::CHAVE_PUBLICA_ATUALIZACAO));
    EXPECT_EQ(ChavePublicaEd25519(chave).size(), 32);
}
