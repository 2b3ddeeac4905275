/*
 * Seals texts with AES-256-GCM under a key kept in the installation's key file, and hashes and
 * checks passwords with PBKDF2. The marker a stored text begins with decides how it is read back:
 * sealed alone, sealed and bound to the place it is stored in, hashed, or, with no marker, clear.
 * Sealing and opening load the key file anew on every call into a buffer wiped on scope exit, and
 * only sealing may create that file. A sealed value that cannot be opened throws, while a password
 * hash with bad fields simply does not match.
 */
#include "ProtectedStorage.h"

#include "IniFiles.h"
#include "Instalacao.h"
#include "Paths.h"
#include "SysUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kMarcaSelo = QStringLiteral("ENC1:");
const QString kMarcaSeloVinculado = QStringLiteral("ENC2:");
const QString kMarcaHash = QStringLiteral("PBKDF2$");
// Authenticated with every unbound value but not stored in it; changing these bytes would make the
// values already sealed fail to open.
const QByteArray kDadosAssociados("ENC1");
constexpr int kTamanhoChave = 32;
constexpr int kTamanhoNonce = 12;
constexpr int kTamanhoTag = 16;
constexpr int kTamanhoSal = 16;
constexpr int kTamanhoHash = 32;
// Used for new hashes only. Each hash carries its own count, so changing this one leaves stored
// hashes checkable.
constexpr int kIteracoes = 100000;
constexpr long kIteracoesMaximas = 10000000; // a stored text may not make a check run for ever

QString TextoInvalido() {
    return QStringLiteral("Valor protegido inválido ou chave de instalação diferente.");
}

// The key bytes, wiped when they go out of scope.
struct TChave {
    unsigned char bytes[kTamanhoChave] = {};
    ~TChave() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// The buffer starts uninitialized, so a failed generator has to throw: returning would hand out a
// key, nonce or salt that is not random.
QByteArray Aleatorio(int size) {
    QByteArray out(size, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), size) != 1)
        throw Exception(QStringLiteral("Falha ao gerar números aleatórios para a proteção de dados."));
    return out;
}

// False means only that the file could not be opened. One that opens but does not hold exactly 32
// bytes in Base64 throws, so a damaged key is reported and not taken for a missing one.
bool LeArquivoChave(const QString &path, TChave &chave) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray text = file.readAll().trimmed();
    // The strict decoder refuses stray characters where the lenient one would skip them and yield
    // another key. It would also refuse the final newline CriaArquivoChave writes, hence the trim
    // above.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    OPENSSL_cleanse(text.data(), text.size());
    if (!decoded || decoded.decoded.size() != kTamanhoChave)
        throw Exception(QStringLiteral("Arquivo de chave de instalação inválido: ") + path);
    memcpy(chave.bytes, decoded.decoded.constData(), kTamanhoChave);
    QByteArray wipe = decoded.decoded;
    OPENSSL_cleanse(wipe.data(), wipe.size());
    // A copied key file may have come with wider rights: only its owner reads it.
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Mode 0644 leaves 044 under the mask and is cut to 0600; 0600 leaves 0 and is not touched.
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 077)) ::chmod(native.constData(), 0600);
    return true;
}

// Writes a new key to a private temporary file and links it into place, so two tills starting at once
// end up with one key and a reader never sees half a file.
void CriaArquivoChave(const QString &path) {
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder created here gets owner-only rights; one that already exists keeps its own.
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray text = Aleatorio(kTamanhoChave).toBase64() + '\n';
    // The process id keeps two tills from sharing a temporary name. A leftover with the same name
    // is removed first, or O_EXCL would make the open fail.
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".%1.tmp").arg(::getpid()));
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A short write counts as a failure, and the data is flushed before the link, so the final
    // name never points at content not yet written out.
    bool ok = fd >= 0 && ::write(fd, text.constData(), text.size()) == text.size() && ::fsync(fd) == 0;
    OPENSSL_cleanse(text.data(), text.size());
    if (fd >= 0) ::close(fd);
    // Unlike a rename, a link never replaces an existing file. EEXIST means another till got there
    // first, and its key stands.
    if (ok && ::link(temp.constData(), QFile::encodeName(path).constData()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(temp.constData());
    if (!ok)
        throw Exception(QStringLiteral("Não foi possível criar o arquivo de chave de instalação: ") + path);
}

// With criar false a missing key is an error: a fresh key could not open anything sealed under the
// old one.
void ChaveInstalacao(TChave &chave, bool criar) {
    const QString path = ArquivoChaveInstalacao();
    if (LeArquivoChave(path, chave)) return;
    if (!criar) throw Exception(QStringLiteral("Arquivo de chave de instalação não encontrado: ") + path);
    CriaArquivoChave(path);
    // Read back from the file, not kept from the creation, because the key in place may be the one
    // another till linked first.
    if (!LeArquivoChave(path, chave))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo de chave de instalação: ") + path);
}

struct TLiberaContexto {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TContexto = std::unique_ptr<EVP_CIPHER_CTX, TLiberaContexto>;

// data() detaches the array from copies sharing its buffer, so writes through this pointer reach
// this array alone.
auto U(QByteArray &b) {
    return reinterpret_cast<unsigned char *>(b.data());
}
auto U(const QByteArray &b) {
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// The caller sets the output length: ConfereSenha asks for as many bytes as the stored hash has,
// so the two can be compared whole.
QByteArray Deriva(const QByteArray &password, const QByteArray &salt, int iterations, int size) {
    QByteArray out(size, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), U(salt),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), size, U(out)) != 1)
        throw Exception(QStringLiteral("Falha ao calcular o resumo da senha."));
    return out;
}

// Equal texts, in a time that tells nothing about where they differ (nor their lengths: digests are
// compared).
bool MesmoTexto(const QByteArray &a, const QByteArray &b) {
    unsigned char da[EVP_MAX_MD_SIZE], db[EVP_MAX_MD_SIZE];
    unsigned int la = 0, lb = 0;
    EVP_Digest(a.constData(), a.size(), da, &la, EVP_sha256(), nullptr);
    EVP_Digest(b.constData(), b.size(), db, &lb, EVP_sha256(), nullptr);
    return la == lb && CRYPTO_memcmp(da, db, la) == 0;
}

} // namespace

// The first non-empty source wins: the environment variable, then the installation setting, then
// the default under the user's configuration folder.
QString ArquivoChaveInstalacao() {
    const QString env = qEnvironmentVariable("ZELIMO_KEYFILE");
    if (!env.isEmpty()) return FindFile(env);
    // Read straight from the file: the installation settings themselves need the key to be written.
    const QString setting =
        TIniFile(ArquivoInstalacao())
            .ReadString(QStringLiteral("INSTALACAO"), QStringLiteral("ARQUIVO_CHAVE"), QString());
    if (!setting.isEmpty()) return FindFile(setting);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/EmissorDeZelimo/zelimo.key");
}

// Looks at the marker only; a text with a valid marker and a broken body passes here and fails in
// Abre.
bool EhProtegido(const QString &value) {
    return value.startsWith(kMarcaSelo) || value.startsWith(kMarcaSeloVinculado);
}

bool EhProtegidoVinculado(const QString &value) {
    return value.startsWith(kMarcaSeloVinculado);
}

// The place a value belongs to, as text that Sela authenticates with it: a sealed value copied to
// another key or section no longer opens. For example a.ini, Db, Senha gives INI|A.INI|DB|SENHA.
QString VinculoIni(const QString &arquivo, const QString &secao, const QString &chave) {
    // Names of files, sections and keys are found without regard to case.
    return QStringLiteral("INI|%1|%2|%3").arg(arquivo.toUpper(), secao.toUpper(), chave.toUpper());
}

// The COL prefix keeps a column's binding from ever equalling that of an ini key.
QString VinculoColuna(const QString &tabela, const QString &coluna) {
    return QStringLiteral("COL|%1|%2").arg(tabela.toUpper(), coluna.toUpper());
}

// The longest sealed text for this many UTF-16 units, at up to 3 UTF-8 bytes each. For 20: 12 + 60
// + 16 = 88 bytes, 30 Base64 groups, 120 characters, and 125 with the marker.
int TamanhoProtegido(int caracteres) {
    const int bytes = kTamanhoNonce + 3 * caracteres + kTamanhoTag;
    return static_cast<int>(kMarcaSeloVinculado.size()) + 4 * ((bytes + 2) / 3);
}

namespace {

// The result is the marker and the Base64 of nonce, ciphertext and tag: "abc" takes 12 + 3 + 16 =
// 31 bytes, 44 characters after the marker. A fresh nonce makes the same text seal differently
// each time. An empty value stays empty and needs no key.
QString Sela(const QString &value, const QString &marca, const QByteArray &associados) {
    if (value.isEmpty()) return value;
    TChave chave;
    ChaveInstalacao(chave, true);
    QByteArray plain = value.toUtf8();
    const QByteArray nonce = Aleatorio(kTamanhoNonce);
    QByteArray out = nonce;
    out.resize(kTamanhoNonce + plain.size() + kTamanhoTag);
    // Taken after the resize, which may move the buffer.
    unsigned char *ct = U(out) + kTamanhoNonce;
    TContexto ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    // The order matters: the null output feeds the associated data, which must precede the text,
    // and the tag exists only after the final call. GCM adds no padding, so the tag goes right
    // after plain.size() bytes.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, chave.bytes, U(nonce)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(associados), static_cast<int>(associados.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), ct, &len, U(plain), static_cast<int>(plain.size())) == 1 &&
        (total = len, EVP_EncryptFinal_ex(ctx.get(), ct + total, &len) == 1) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamanhoTag, ct + plain.size()) == 1;
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) throw Exception(QStringLiteral("Falha ao proteger o valor."));
    return marca + QString::fromLatin1(out.toBase64());
}

QString Abre(const QString &value, const QString &marca, const QByteArray &associados) {
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(marca.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Nonce and tag alone take 28 bytes; anything shorter would make the size below negative.
    if (!decoded || decoded.decoded.size() < kTamanhoNonce + kTamanhoTag) throw Exception(TextoInvalido());
    const QByteArray &sealed = decoded.decoded;
    const int size = static_cast<int>(sealed.size()) - kTamanhoNonce - kTamanhoTag;
    TChave chave;
    ChaveInstalacao(chave, false);
    QByteArray plain(size, Qt::Uninitialized);
    QByteArray tag = sealed.right(kTamanhoTag);
    TContexto ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The final call checks the tag, so the decrypted bytes count for nothing until it succeeds.
    // Another key, another binding or one changed byte all end in the same error.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, chave.bytes, U(sealed)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, U(associados), static_cast<int>(associados.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), U(plain), &len, U(sealed) + kTamanhoNonce, size) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamanhoTag, U(tag)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), U(plain) + len, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        throw Exception(TextoInvalido());
    }
    const QString out = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), plain.size());
    return out;
}

QByteArray AssociadosVinculo(const QString &vinculo) {
    return QByteArrayLiteral("ENC2|") + vinculo.toUtf8();
}

} // namespace

QString Protege(const QString &value) {
    return Sela(value, kMarcaSelo, kDadosAssociados);
}

QString Protege(const QString &value, const QString &vinculo) {
    return Sela(value, kMarcaSeloVinculado, AssociadosVinculo(vinculo));
}

// A text with no marker comes back as it is, so clear values can go through the same call.
QString Desprotege(const QString &value) {
    if (value.startsWith(kMarcaSelo)) return Abre(value, kMarcaSelo, kDadosAssociados);
    // A bound value opened without its binding is refused like one sealed under another key.
    if (value.startsWith(kMarcaSeloVinculado)) throw Exception(TextoInvalido());
    return value;
}

// Unbound and clear values are still accepted here; the binding is checked only for those sealed
// with one.
QString Desprotege(const QString &value, const QString &vinculo) {
    if (value.startsWith(kMarcaSeloVinculado)) return Abre(value, kMarcaSeloVinculado, AssociadosVinculo(vinculo));
    return Desprotege(value);
}

// Three separators guarantee the four parts ConfereSenha indexes.
bool EhHashSenha(const QString &value) {
    return value.startsWith(kMarcaHash) && value.count(QLatin1Char('$')) == 3;
}

// Stored as marker, count, salt and hash, with $ between them: 7 + 6 + 1 + 24 + 1 + 44 = 83
// characters. The random salt gives equal passwords different hashes.
QString HashSenha(const QString &password) {
    QByteArray plain = password.toUtf8();
    const QByteArray salt = Aleatorio(kTamanhoSal);
    const QByteArray hash = Deriva(plain, salt, kIteracoes, kTamanhoHash);
    OPENSSL_cleanse(plain.data(), plain.size());
    return kMarcaHash + QString::number(kIteracoes) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool ConfereSenha(const QString &typed, const QString &stored) {
    return ConfereSenha(typed, stored, QString());
}

// A hash is recomputed from its own count and salt; any other stored text is opened by Desprotege
// and compared, and an exception from there reaches the caller.
bool ConfereSenha(const QString &typed, const QString &stored, const QString &vinculo) {
    QByteArray plain = typed.toUtf8();
    bool equal = false;
    if (EhHashSenha(stored)) {
        const QStringList parts = stored.split(QLatin1Char('$'));
        bool ok = false;
        const long iterations = parts.at(1).toLong(&ok);
        const auto salt =
            QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const auto hash =
            QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The limits come before the derivation: the count then fits the int it is cast to, and
        // the hash length sets how much is derived and compared.
        if (ok && iterations > 0 && iterations <= kIteracoesMaximas && salt && hash &&
            !salt.decoded.isEmpty() && hash.decoded.size() >= 16 && hash.decoded.size() <= 64) {
            const QByteArray derived = Deriva(plain, salt.decoded, static_cast<int>(iterations),
                                              static_cast<int>(hash.decoded.size()));
            equal = CRYPTO_memcmp(derived.constData(), hash.decoded.constData(), derived.size()) == 0;
        }
    } else {
        QByteArray clear = Desprotege(stored, vinculo).toUtf8();
        equal = MesmoTexto(plain, clear);
        OPENSSL_cleanse(clear.data(), clear.size());
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    return equal;
}
