/*
 * Signs, verifies and generates keys for Ed25519 and RSA through OpenSSL's EVP interface. For
 * Ed25519, VerificaAssinaturaArquivo reads a file and its signature file, LeAssinatura and
 * ChavePublicaEd25519 reduce signature and key to raw bytes, and VerificaAssinaturaEd25519 tests
 * their sizes before OpenSSL sees them. The RSA functions share LeChaveRSA, which yields a key
 * object or null. Failures come back as an empty result or false, and the key, context and BIO
 * objects are held by unique_ptr, so an early return releases them.
 */
#include "Assinatura.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int kTamanhoChave = 32;
constexpr int kTamanhoAssinatura = 64;
// DER prefix of an Ed25519 SubjectPublicKeyInfo (RFC 8410); the raw key follows it.
const QByteArray kPrefixoSPKI = QByteArray::fromHex("302a300506032b6570032100");

struct TLiberaChave {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct TLiberaContexto {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct TLiberaBIO {
    void operator()(BIO *b) const { BIO_free(b); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberaChave>;
using TContexto = std::unique_ptr<EVP_MD_CTX, TLiberaContexto>;
using TBIO = std::unique_ptr<BIO, TLiberaBIO>;

// Strict base64: only the alphabet, padding at the end, blanks and line ends ignored.
QByteArray Base64Estrito(QByteArray texto) {
    // simplified() folds line ends and tabs into single spaces, which replace() then removes; the
    // strict decoder would otherwise stop at them.
    texto = texto.simplified().replace(' ', QByteArray());
    if (texto.isEmpty()) return {};
    const auto r = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    // A decoding error gives the same empty array as an empty text, so callers have one failure to
    // handle.
    return r ? *r : QByteArray();
}

// The pointer is valid only while the array lives unchanged, so callers pass a named array and not
// a temporary.
const unsigned char *Bytes(const QByteArray &b) {
    return reinterpret_cast<const unsigned char *>(b.constData());
}

} // namespace

QByteArray ChavePublicaEd25519(const QString &texto) {
    QByteArray t = texto.trimmed().toLatin1();
    if (t.startsWith("-----BEGIN PUBLIC KEY-----")) {
        // Matches the BEGIN and the END line alike, which leaves only the base64 body.
        static const QRegularExpression cabecalho(QStringLiteral("-----[A-Z ]+-----"));
        t = QString::fromLatin1(t).remove(cabecalho).toLatin1();
    }
    const QByteArray der = Base64Estrito(t);
    if (der.size() == kTamanhoChave) return der;
    // The prefix is 12 bytes, so this form is exactly 12 + 32 = 44 bytes long; a DER key of
    // another algorithm fails the prefix test even at that length.
    if (der.size() == kPrefixoSPKI.size() + kTamanhoChave && der.startsWith(kPrefixoSPKI))
        return der.mid(kPrefixoSPKI.size());
    return {};
}

QByteArray LeAssinatura(const QByteArray &conteudo) {
    // Testing the raw form first cannot hide a base64 one: 64 raw bytes take 88 base64 characters,
    // while 64 characters decode to 48 bytes at most.
    if (conteudo.size() == kTamanhoAssinatura) return conteudo;
    const QByteArray bruto = Base64Estrito(conteudo);
    return bruto.size() == kTamanhoAssinatura ? bruto : QByteArray();
}

bool VerificaAssinaturaEd25519(const QByteArray &dados, const QByteArray &assinatura,
                               const QString &chavePublica) {
    const QByteArray bruta = ChavePublicaEd25519(chavePublica);
    // OpenSSL is handed a bare pointer and the constant 32, so a shorter key must stop here or the
    // call would read past its end. An unreadable key or signature arrives empty and also ends
    // here.
    if (bruta.size() != kTamanhoChave || assinatura.size() != kTamanhoAssinatura) return false;
    const TChave chave(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(bruta), kTamanhoChave));
    const TContexto ctx(EVP_MD_CTX_new());
    if (!chave || !ctx) return false;
    // Ed25519 signs the message itself: no digest is named.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1) return false;
    // The call answers 1 for a valid signature, 0 for a wrong one and possibly a negative number
    // for other errors, so it is compared with 1 and not used as a boolean.
    return EVP_DigestVerify(ctx.get(), Bytes(assinatura), std::size_t(assinatura.size()), Bytes(dados),
                            std::size_t(dados.size())) == 1;
}

bool VerificaAssinaturaArquivo(const QString &arquivo, const QString &chavePublica) {
    QFile dados(arquivo);
    QFile assinatura(arquivo + cExtensaoAssinatura);
    if (!dados.open(QIODevice::ReadOnly) || !assinatura.open(QIODevice::ReadOnly)) return false;
    // A signature file is 64 bytes, or their base64 text with a line end.
    if (assinatura.size() > 1024) return false;
    return VerificaAssinaturaEd25519(dados.readAll(), LeAssinatura(assinatura.readAll()), chavePublica);
}

QByteArray AssinaEd25519(const QByteArray &dados, const QByteArray &chavePrivadaPem) {
    // The BIO reads the caller's bytes in place without copying them, so chavePrivadaPem has to
    // outlive it.
    const TBIO bio(BIO_new_mem_buf(chavePrivadaPem.constData(), int(chavePrivadaPem.size())));
    if (!bio) return {};
    const TChave chave(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!chave || EVP_PKEY_get_id(chave.get()) != EVP_PKEY_ED25519) return {};
    const TContexto ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1) return {};
    QByteArray assinatura(kTamanhoAssinatura, '\0');
    // Goes in as the room in the buffer and comes back as the length written.
    std::size_t tamanho = std::size_t(assinatura.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(assinatura.data()), &tamanho,
                       Bytes(dados), std::size_t(dados.size())) != 1)
        return {};
    assinatura.resize(qsizetype(tamanho));
    return assinatura;
}

// Both outputs are emptied first and the public key is filled last, so a non-empty chavePublica
// means that the whole pair was made.
void GeraChavesEd25519(QByteArray &chavePrivadaPem, QString &chavePublica) {
    chavePrivadaPem.clear();
    chavePublica.clear();
    const TChave chave(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!chave) return;
    const TBIO bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return;
    char *texto = nullptr;
    const long tamanho = BIO_get_mem_data(bio.get(), &texto);
    // texto points into the BIO's own memory, which goes with the BIO, so the bytes are copied out
    // here.
    chavePrivadaPem = QByteArray(texto, int(tamanho));
    QByteArray bruta(kTamanhoChave, '\0');
    std::size_t tamanhoBruta = std::size_t(bruta.size());
    if (EVP_PKEY_get_raw_public_key(chave.get(), reinterpret_cast<unsigned char *>(bruta.data()),
                                    &tamanhoBruta) != 1)
        return;
    chavePublica = QString::fromLatin1(bruta.toBase64());
}

namespace {

// A key in any of the accepted forms; null when it is none of them or not RSA.
TChave LeChaveRSA(const QString &texto, bool privada) {
    const QByteArray t = texto.trimmed().toLatin1();
    if (t.isEmpty()) return {};
    TChave chave;
    if (t.startsWith("-----BEGIN")) {
        const TBIO bio(BIO_new_mem_buf(t.constData(), int(t.size())));
        chave.reset(privada ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                            : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    } else {
        const QByteArray der = Base64Estrito(t);
        // The d2i functions advance the pointer they are given, so they get this separate one
        // while der keeps the buffer.
        const unsigned char *p = Bytes(der);
        chave.reset(privada ? d2i_AutoPrivateKey(nullptr, &p, long(der.size()))
                            : d2i_PUBKEY(nullptr, &p, long(der.size())));
    }
    // Both readers accept other key types too, such as EC, so the type is checked after parsing; a
    // refused key is freed on return.
    if (chave && EVP_PKEY_get_base_id(chave.get()) != EVP_PKEY_RSA) return {};
    return chave;
}

} // namespace

QByteArray AssinaRSA(const QByteArray &dados, const QString &chavePrivada) {
    const TChave chave = LeChaveRSA(chavePrivada, true);
    if (!chave) return {};
    const TContexto ctx(EVP_MD_CTX_new());
    size_t tamanho = 0;
    // With a null buffer EVP_DigestSign only reports the room needed, 256 bytes for a 2048-bit
    // key; the same context then signs in the second call.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_md5(), nullptr, chave.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &tamanho, Bytes(dados), size_t(dados.size())) != 1)
        return {};
    QByteArray assinatura(qsizetype(tamanho), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(assinatura.data()), &tamanho, Bytes(dados),
                       size_t(dados.size())) != 1)
        return {};
    assinatura.resize(qsizetype(tamanho));
    return assinatura;
}

bool VerificaAssinaturaRSA(const QByteArray &dados, const QByteArray &assinatura, const QString &chavePublica) {
    const TChave chave = LeChaveRSA(chavePublica, false);
    if (!chave || assinatura.isEmpty()) return false;
    const TContexto ctx(EVP_MD_CTX_new());
    // The && order matters: the context must exist before it is initialised, and be initialised
    // before it verifies.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_md5(), nullptr, chave.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), Bytes(assinatura), size_t(assinatura.size()), Bytes(dados),
                            size_t(dados.size())) == 1;
}

void GeraChavesRSA(int bits, QString &chavePrivada, QString &chavePublica) {
    const TChave chave(EVP_RSA_gen(unsigned(bits)));
    chavePrivada.clear();
    chavePublica.clear();
    if (!chave) return;
    // A null pointer makes i2d allocate the buffer itself, which is then ours to release with
    // OPENSSL_free.
    unsigned char *der = nullptr;
    int n = i2d_PrivateKey(chave.get(), &der);
    if (n > 0) chavePrivada = QString::fromLatin1(QByteArray(reinterpret_cast<char *>(der), n).toBase64());
    OPENSSL_free(der);
    // Back to null so that the next i2d allocates again; otherwise it would write into the buffer
    // just freed.
    der = nullptr;
    n = i2d_PUBKEY(chave.get(), &der);
    if (n > 0) chavePublica = QString::fromLatin1(QByteArray(reinterpret_cast<char *>(der), n).toBase64());
    OPENSSL_free(der);
}
