/*
 * Loads certificates and keys through OpenSSL and Qt, and sends HTTP requests, waiting for each
 * outcome in a local event loop. Get and Post only fill a THttpPedido; Executa builds the request,
 * waits for the answer or the deadline and sorts the outcome. A failed communication comes back as
 * Status 0 with Erro for the operator, while the certificate loaders throw. Proxy, certificate and
 * authorities are read anew at each request, so a change holds from the next one. Headers and
 * bodies pass through MascaraSegredos before they are logged.
 */
#include "HttpCliente.h"

#include "SysUtils.h"

#include <memory>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

// ---- Certificates ----------------------------------------------------------------------------------------

namespace {

// These deleters let unique_ptr own OpenSSL objects, so they are released also when
// FalhaCertificado throws halfway through a load.
struct TLiberaBio {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct TLiberaPkcs12 {
    void operator()(PKCS12 *p) const { PKCS12_free(p); }
};
struct TLiberaChave {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct TLiberaX509 {
    void operator()(X509 *x) const { X509_free(x); }
};
// Frees the stack together with the certificates in it; none of them may be freed on its own as
// well.
struct TLiberaPilha {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

// Takes the oldest entry of OpenSSL's error queue and drops the rest. Entries stay queued until
// read or cleared, so callers clear the queue before the operation they want explained; otherwise
// an earlier failure would be reported as the cause.
QString ErroOpenSSL() {
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    if (codigo == 0) return QStringLiteral("formato não reconhecido");
    char texto[256];
    ERR_error_string_n(codigo, texto, sizeof texto);
    return QString::fromLatin1(texto);
}

[[noreturn]] void FalhaCertificado(const QString &arquivo, const QString &motivo) {
    throw Exception(QStringLiteral("Não foi possível ler o certificado %1: %2").arg(arquivo, motivo));
}

QByteArray LeArquivo(const QString &arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) FalhaCertificado(arquivo, QStringLiteral("arquivo não encontrado"));
    return f.readAll();
}

// Older PFX files (RC2, single DES) need OpenSSL's legacy provider; the default one stays loaded beside it.
void CarregaProvedorLegado() {
    // The static initialiser runs once per process. Loading a provider explicitly stops OpenSSL
    // from loading the default one by itself, so the default must be loaded here too, or the
    // ordinary algorithms would be gone.
    static const bool carregado = [] {
        OSSL_PROVIDER_load(nullptr, "default");
        return OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    }();
    (void)carregado;
}

QSslCertificate CertificadoQt(X509 *x509) {
    // The first call, with no buffer, only measures the DER encoding; the second writes it. A
    // certificate that cannot be encoded gives a null QSslCertificate.
    const int tamanho = i2d_X509(x509, nullptr);
    if (tamanho <= 0) return QSslCertificate();
    QByteArray der(tamanho, Qt::Uninitialized);
    // i2d_X509 moves the pointer past what it wrote, so it gets this copy and der keeps its start.
    auto *p = reinterpret_cast<unsigned char *>(der.data());
    i2d_X509(x509, &p);
    return QSslCertificate(der, QSsl::Der);
}

// The key handed to Qt as a PEM text of its own kind (RSA, EC or DSA), which Qt's TLS reads back.
QSslKey ChaveQt(EVP_PKEY *chave) {
    QSsl::KeyAlgorithm algoritmo;
    // A kind outside these three, such as Ed25519, gives a null key, which both loaders report as
    // an unsupported key type.
    switch (EVP_PKEY_get_base_id(chave)) {
    case EVP_PKEY_RSA: algoritmo = QSsl::Rsa; break;
    case EVP_PKEY_EC: algoritmo = QSsl::Ec; break;
    case EVP_PKEY_DSA: algoritmo = QSsl::Dsa; break;
    default: return {};
    }
    std::unique_ptr<BIO, TLiberaBio> bio(BIO_new(BIO_s_mem()));
    // The traditional form names the algorithm in its PEM header, matching the algorithm passed to
    // QSslKey below. No cipher is given, so the text holds the key unencrypted.
    if (!bio || PEM_write_bio_PrivateKey_traditional(bio.get(), chave, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *dados = nullptr;
    // dados points into the BIO's own buffer, not to a copy, and is valid only while bio lives.
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    QByteArray pem(dados, tamanho);
    QSslKey resultado(pem, algoritmo, QSsl::Pem, QSsl::PrivateKey);
    // The plain key text lies both in pem and in the BIO's buffer. Both are overwritten after
    // QSslKey has read the text and before the BIO is released.
    pem.fill('\0');
    OPENSSL_cleanse(dados, size_t(tamanho));
    return resultado;
}

bool ConfereSenhaPkcs12(PKCS12 *p12, const QByteArray &senha) {
    if (!senha.isEmpty()) return PKCS12_verify_mac(p12, senha.constData(), int(senha.size())) == 1;
    // An empty password may have been sealed as no password or as an empty one.
    return PKCS12_verify_mac(p12, nullptr, 0) == 1 || PKCS12_verify_mac(p12, "", 0) == 1;
}

} // namespace

// Checks the password against the file's MAC first and parses afterwards, so a wrong password gets
// its own message instead of a general read error. Each step that fails throws with the file's
// name; a result that is returned has both certificate and key.
TCertificadoCliente CarregaCertificadoPFX(const QString &arquivo, const QByteArray &senha) {
    const QByteArray conteudo = LeArquivo(arquivo);
    ERR_clear_error();
    // The BIO reads conteudo in place without copying it, so conteudo must outlive it; being
    // declared first, it is destroyed last.
    std::unique_ptr<BIO, TLiberaBio> bio(BIO_new_mem_buf(conteudo.constData(), int(conteudo.size())));
    std::unique_ptr<PKCS12, TLiberaPkcs12> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) FalhaCertificado(arquivo, QStringLiteral("não é um arquivo PFX"));
    if (!ConfereSenhaPkcs12(p12.get(), senha)) {
        // The MAC of some older files is computed with an algorithm only the legacy provider holds.
        CarregaProvedorLegado();
        ERR_clear_error();
        if (!ConfereSenhaPkcs12(p12.get(), senha)) FalhaCertificado(arquivo, QStringLiteral("senha incorreta"));
    }
    const char *pass = senha.isEmpty() ? "" : senha.constData();
    EVP_PKEY *chave = nullptr;
    X509 *certificado = nullptr;
    // Must start null: PKCS12_parse then creates the stack, whereas it would append to one already
    // there.
    STACK_OF(X509) *cadeia = nullptr;
    bool lido = PKCS12_parse(p12.get(), pass, &chave, &certificado, &cadeia) == 1;
    // The MAC and the contents may use different algorithms. A file whose MAC passed with the
    // default provider can still hold RC2-encrypted contents, so the parse needs its own second
    // try with the legacy provider.
    if (!lido) {
        CarregaProvedorLegado();
        ERR_clear_error();
        lido = PKCS12_parse(p12.get(), pass, &chave, &certificado, &cadeia) == 1;
    }
    // Ownership is taken before the result is checked, so the throws below release whatever was
    // read. The raw pointers stay usable as long as these owners live.
    std::unique_ptr<EVP_PKEY, TLiberaChave> donoChave(chave);
    std::unique_ptr<X509, TLiberaX509> donoCertificado(certificado);
    std::unique_ptr<STACK_OF(X509), TLiberaPilha> donoCadeia(cadeia);
    if (!lido) FalhaCertificado(arquivo, ErroOpenSSL());
    // A PFX may parse well and still lack a key or a certificate; the matching pointer is then
    // null.
    if (!chave || !certificado) FalhaCertificado(arquivo, QStringLiteral("o arquivo não traz certificado e chave"));

    TCertificadoCliente resultado;
    resultado.Certificado = CertificadoQt(certificado);
    resultado.Chave = ChaveQt(chave);
    // cadeia stays null when the file brings no further certificates, hence the test before its
    // size is asked.
    for (int i = 0; cadeia && i < sk_X509_num(cadeia); ++i)
        resultado.Cadeia.append(CertificadoQt(sk_X509_value(cadeia, i)));
    // CertificadoQt and ChaveQt tell failure by a null object, not by throwing, so it is turned
    // into an error here.
    if (resultado.Certificado.isNull() || resultado.Chave.isNull())
        FalhaCertificado(arquivo, QStringLiteral("tipo de chave não suportado"));
    return resultado;
}

// The order in the certificate file matters: the first one is taken as the client's own and the
// rest as its chain. A file with three certificates gives Certificado the first and Cadeia the
// other two. The key is read from its own file, and senha applies to that key alone.
TCertificadoCliente CarregaCertificadoPEM(const QString &arquivoCertificado, const QString &arquivoChave,
                                          const QByteArray &senha) {
    TCertificadoCliente resultado;
    const QList<QSslCertificate> certificados =
        QSslCertificate::fromData(LeArquivo(arquivoCertificado), QSsl::Pem);
    if (certificados.isEmpty()) FalhaCertificado(arquivoCertificado, QStringLiteral("certificado PEM inválido"));
    resultado.Certificado = certificados.first();
    resultado.Cadeia = certificados.mid(1);

    const QByteArray pem = LeArquivo(arquivoChave);
    ERR_clear_error();
    std::unique_ptr<BIO, TLiberaBio> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    QByteArray senhaC = senha; // PEM_read wants a writable, NUL-terminated text
    // With no callback given, OpenSSL takes the last argument itself as the password text.
    std::unique_ptr<EVP_PKEY, TLiberaChave> chave(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, senhaC.isEmpty() ? nullptr : senhaC.data())
            : nullptr);
    // data() gave senhaC a buffer of its own, so this clears the local copy and leaves the
    // caller's password as it was. It comes before the check below, which may throw.
    senhaC.fill('\0');
    if (!chave) FalhaCertificado(arquivoChave, QStringLiteral("chave privada PEM inválida ou senha incorreta"));
    resultado.Chave = ChaveQt(chave.get());
    if (resultado.Chave.isNull()) FalhaCertificado(arquivoChave, QStringLiteral("tipo de chave não suportado"));
    return resultado;
}

// PEM is tried first because such a file may hold several certificates; fromData gives an empty
// list when it finds none, and the same bytes are then read as DER. An empty result throws, so the
// returned list has at least one certificate.
QList<QSslCertificate> CarregaCertificadosCA(const QString &arquivo) {
    const QByteArray conteudo = LeArquivo(arquivo);
    QList<QSslCertificate> certificados = QSslCertificate::fromData(conteudo, QSsl::Pem);
    if (certificados.isEmpty()) certificados = QSslCertificate::fromData(conteudo, QSsl::Der);
    if (certificados.isEmpty()) FalhaCertificado(arquivo, QStringLiteral("nenhum certificado no arquivo"));
    return certificados;
}

// ---- Masking ---------------------------------------------------------------------------------------------

QByteArray MascaraSegredos(const QByteArray &texto) {
    // Names of fields that carry secrets, in JSON, forms and headers.
    static const QString nome =
        QStringLiteral(R"([\w-]*(?:secret|token|senha|password|passwd|pass|apikey|api_key|app_key|app-key|)"
                       R"(authorization|client_id|clientid)[\w-]*)");
    // A value cut before its closing quote (an answer that ended early) is masked to the end.
    static const QRegularExpression json(
        QStringLiteral(R"re(("%1"\s*:\s*)"(?:[^"\\]|\\.)*(?:"|\\?$))re").arg(nome),
        QRegularExpression::CaseInsensitiveOption);
    // A field starts at the beginning of the text or after & or ?, and its value runs to the next
    // & or blank: a=1&client_secret=abc&b=2 becomes a=1&client_secret=***&b=2.
    static const QRegularExpression formulario(QStringLiteral(R"((^|[&?])(%1)=[^&\s]*)").arg(nome),
                                               QRegularExpression::CaseInsensitiveOption);
    // The multiline option makes ^ and $ match at each line, so one header is masked to its line's
    // end and the lines after it stay: "Authorization: Bearer abc" becomes "Authorization: ***".
    static const QRegularExpression cabecalho(
        QStringLiteral(R"(^((?:proxy-)?authorization|%1)\s*:.*$)").arg(nome),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString t = QString::fromUtf8(texto);
    // Group 1 keeps the name, the colon and the blanks. An escaped quote counts as part of the
    // value and does not end it: {"access_token": "ab\"c"} becomes {"access_token": "***"}.
    t.replace(json, QStringLiteral(R"re(\1"***")re"));
    t.replace(formulario, QStringLiteral(R"(\1\2=***)"));
    t.replace(cabecalho, QStringLiteral(R"(\1: ***)"));
    return t.toUtf8();
}

// ---- The client ------------------------------------------------------------------------------------------

QByteArray THttpResposta::Cabecalho(const QByteArray &nome) const {
    // The name is compared without regard to case, and the first match wins when a header is
    // repeated. An absent header and one with an empty value both give an empty array.
    for (const auto &[chave, valor] : Cabecalhos)
        if (chave.compare(nome, Qt::CaseInsensitive) == 0) return valor;
    return {};
}

// Accepts only a complete JSON object: an empty text, an array at the top level or anything but
// blanks after the object gives false. objeto is written only on success, so on false it keeps
// what the caller had in it.
bool ObjetoJsonInteiro(const QByteArray &texto, QJsonObject &objeto) {
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto, &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject()) return false;
    objeto = documento.object();
    return true;
}

bool THttpResposta::CorpoJson(QJsonObject &objeto) const {
    return ObjetoJsonInteiro(Corpo, objeto);
}

QString THttpResposta::TextoParaLog() const {
    constexpr qsizetype cMaximo = 8192;
    // Masking comes before the cut, so the cut cannot part a field's name from its value before
    // the patterns see them. The limit applies to the masked text, while the size shown is that of
    // the original: a body of 10000 bytes without secrets is logged as 10000 bytes with its first
    // 8192 and the cut mark.
    QByteArray corpo = MascaraSegredos(Corpo);
    const bool cortado = corpo.size() > cMaximo;
    if (cortado) corpo.truncate(cMaximo);
    return QStringLiteral("HTTP %1, %2 bytes:\n").arg(Status).arg(Corpo.size()) + QString::fromUtf8(corpo) +
           (cortado ? QStringLiteral("\n[...]") : QString());
}

namespace {

struct TMotivoStatus {
    int Status;
    const char *Texto;
};
// The texts are UTF-8 bytes with accents, so TextoStatusHttp must convert them with fromUtf8.
constexpr TMotivoStatus cMotivosStatus[] = {
    {400, "requisição recusada pelo servidor"},
    {401, "acesso não autorizado"},
    {403, "acesso negado"},
    {404, "endereço não encontrado no servidor"},
    {405, "operação não aceita pelo servidor"},
    {408, "o servidor não recebeu o pedido no tempo esperado"},
    {409, "conflito no servidor"},
    {413, "pedido grande demais para o servidor"},
    {415, "formato do pedido não aceito pelo servidor"},
    {422, "dados recusados pelo servidor"},
    {429, "o servidor recebeu pedidos demais; tente novamente em instantes"},
    {500, "erro interno do servidor"},
    {501, "operação não implementada no servidor"},
    {502, "o servidor intermediário recebeu uma resposta inválida"},
    {503, "serviço indisponível no momento"},
    {504, "o servidor intermediário não obteve resposta a tempo"},
};

} // namespace

// A success gives the bare number. Other statuses get the table's reason or, when not listed, that
// of their range: 404 has its own text, 418 falls to "pedido recusado pelo servidor", and a status
// outside 200 to 499 to "falha no servidor".
QString TextoStatusHttp(int status) {
    if (status >= 200 && status <= 299) return QStringLiteral("HTTP %1").arg(status);
    const char *motivo = nullptr;
    for (const TMotivoStatus &m : cMotivosStatus)
        if (m.Status == status) motivo = m.Texto;
    if (!motivo) {
        if (status >= 300 && status <= 399)
            motivo = "redirecionamento recusado";
        else if (status >= 400 && status <= 499)
            motivo = "pedido recusado pelo servidor";
        else
            motivo = "falha no servidor";
    }
    return QStringLiteral("HTTP %1 (%2)").arg(status).arg(QString::fromUtf8(motivo));
}

THttpCliente::THttpCliente() = default;

THttpCliente::~THttpCliente() = default;

// One list for the clients of the whole process, handed out by reference so that it can be changed
// in place. Executa adds it to the client's own FCAs at each https request.
QList<QSslCertificate> &THttpCliente::CAsGlobais() {
    static QList<QSslCertificate> cas;
    return cas;
}

// The manager is created at the first request and kept, which lets Qt reuse open connections. As a
// QObject it belongs to the thread that made that first request, and the client must go on being
// used from there.
QNetworkAccessManager &THttpCliente::Rede() {
    if (!FRede) {
        FRede = std::make_unique<QNetworkAccessManager>();
        // API answers are taken as they come: a redirect is not followed with the credentials.
        FRede->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *FRede;
}

// Only stores the values; Executa applies them to the next request. A blank host means no proxy,
// whatever the other values are.
void THttpCliente::DefineProxy(const QString &host, int porta, const QString &usuario, const QString &senha) {
    FProxyHost = host.trimmed();
    FProxyPorta = porta;
    FProxyUsuario = usuario;
    FProxySenha = senha;
}

namespace {

// The address as it may be shown: scheme, host, port and path; no credentials, no query.
QString EnderecoVisivel(const QUrl &url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// What a refused server certificate is, as the operator reads it.
QString MotivoCertificado(QSslError::SslError erro) {
    switch (erro) {
    case QSslError::CertificateExpired:
        return QStringLiteral("vencido");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("ainda não válido");
    case QSslError::HostNameMismatch:
        return QStringLiteral("emitido para outro endereço");
    case QSslError::CertificateRevoked:
        return QStringLiteral("revogado");
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return QStringLiteral("de uma autoridade não confiável");
    default:
        return QStringLiteral("inválido");
    }
}

// The failures of the network layer, as the operator reads them; the library's own text goes to the log.
struct TMotivoRede {
    QNetworkReply::NetworkError Erro;
    const char *Texto;
};
// Where two errors share a text the operator sees no difference between them; the library's own
// words, kept by DetalheFalha, still tell them apart.
constexpr TMotivoRede cMotivosRede[] = {
    {QNetworkReply::ConnectionRefusedError, "conexão recusada"},
    {QNetworkReply::RemoteHostClosedError, "conexão encerrada pelo servidor"},
    {QNetworkReply::HostNotFoundError, "servidor não encontrado"},
    {QNetworkReply::TimeoutError, "o servidor não respondeu no tempo esperado"},
    {QNetworkReply::OperationCanceledError, "comunicação interrompida"},
    {QNetworkReply::SslHandshakeFailedError, "falha na negociação segura (TLS)"},
    {QNetworkReply::TemporaryNetworkFailureError, "a rede não está disponível"},
    {QNetworkReply::NetworkSessionFailedError, "a rede não está disponível"},
    {QNetworkReply::BackgroundRequestNotAllowedError, "a rede não está disponível"},
    {QNetworkReply::TooManyRedirectsError, "redirecionamento recusado"},
    {QNetworkReply::InsecureRedirectError, "redirecionamento recusado"},
    {QNetworkReply::ProxyConnectionRefusedError, "falha no proxy"},
    {QNetworkReply::ProxyConnectionClosedError, "falha no proxy"},
    {QNetworkReply::ProxyNotFoundError, "falha no proxy"},
    {QNetworkReply::ProxyTimeoutError, "falha no proxy"},
    {QNetworkReply::UnknownProxyError, "falha no proxy"},
    {QNetworkReply::ProxyAuthenticationRequiredError, "o proxy recusou o acesso"},
    {QNetworkReply::ProtocolUnknownError, "protocolo não suportado"},
    {QNetworkReply::ProtocolInvalidOperationError, "protocolo não suportado"},
    {QNetworkReply::ProtocolFailure, "resposta inválida do servidor"},
};

// A failure of the network layer rather than an answer of the server: an HTTP error status is an answer,
// whatever error the library names for it (a 400 is its invalid operation).
bool FalhaDeRede(QNetworkReply::NetworkError erro) {
    // Qt numbers connection and proxy errors below ContentAccessDenied (201) and errors drawn from
    // an HTTP status from there on. A 404 is error 203 and so an answer; ProtocolFailure (399)
    // lies above the limit though it is a broken exchange, hence its own test.
    return (erro != QNetworkReply::NoError && erro < QNetworkReply::ContentAccessDenied) ||
           erro == QNetworkReply::ProtocolFailure;
}

QString MotivoFalha(const QNetworkReply &resposta, const QList<QSslError> &errosSsl, bool https) {
    // Certificate errors go first, since the reply's own error would only say that the handshake
    // failed. Several of them can map to the same words, as with an untrusted and a self-signed
    // certificate, so repeated reasons are shown once.
    if (!errosSsl.isEmpty()) {
        QStringList motivos;
        for (const QSslError &erro : errosSsl)
            if (const QString m = MotivoCertificado(erro.error()); !motivos.contains(m)) motivos << m;
        return QStringLiteral("certificado do servidor recusado (%1)")
            .arg(motivos.join(QStringLiteral("; ")));
    }
    // Headers came and then the connection ended: the answer was cut.
    if (resposta.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 0)
        return QStringLiteral("a resposta do servidor veio incompleta");
    // Reached only when no HTTP status arrived, so the reply's error code is the best account of
    // the cause.
    for (const TMotivoRede &m : cMotivosRede)
        if (m.Erro == resposta.error()) return QString::fromUtf8(m.Texto);
    // Anything else on a secure address is a TLS setting the library would not take (a client certificate
    // whose key is another's, roots it cannot read).
    if (https) return QStringLiteral("a configuração da conexão segura (TLS) foi recusada");
    return QStringLiteral("falha na rede");
}

// The library's own words of a failure, for the error log: its text and those of the refused certificate,
// with the visible address in place of the one with its query.
QString DetalheFalha(const QNetworkReply &resposta, const QList<QSslError> &errosSsl) {
    QStringList partes;
    for (const QSslError &erro : errosSsl)
        partes << erro.errorString();
    QString texto = resposta.errorString();
    texto.replace(resposta.url().toString(), EnderecoVisivel(resposta.url()));
    partes << texto;
    return partes.join(QStringLiteral("; "));
}

// Each header is masked as its own "name: value" line, the shape the header pattern of
// MascaraSegredos looks for.
QString TextoCabecalhos(const QList<QPair<QByteArray, QByteArray>> &cabecalhos) {
    QString texto;
    for (const auto &[chave, valor] : cabecalhos)
        texto += QString::fromUtf8(MascaraSegredos(chave + ": " + valor)) + QLatin1Char('\n');
    return texto;
}

} // namespace

// Sends one request and returns once it is answered, has failed or has run out of time. Failures
// of the communication are told in the result, not thrown. An HTTP error status counts as an
// answer and keeps its body and headers.
THttpResposta THttpCliente::Executa(const THttpPedido &pedido) {
    THttpResposta resultado;
    QUrl url(pedido.Url);
    // Credentials never travel in the address.
    url.setUserInfo(QString());
    // Anything but an absolute http or https address ends here, before the network is touched and
    // before Log is called.
    if (!url.isValid() || url.isRelative() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        resultado.Erro = QStringLiteral("Endereço inválido: %1").arg(EnderecoVisivel(url));
        return resultado;
    }

    QNetworkRequest requisicao(url);
    requisicao.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    requisicao.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // setRawHeader replaces a header of the same name, so the order decides who wins: the last of
    // the caller's repeated headers, and then TipoConteudo and the credentials below over the
    // caller's own.
    for (const auto &[chave, valor] : pedido.Cabecalhos)
        requisicao.setRawHeader(chave, valor);
    if (!pedido.TipoConteudo.isEmpty()) requisicao.setRawHeader("Content-Type", pedido.TipoConteudo);
    // A token takes precedence over user and password. Basic sends "user:password" in base64, from
    // its UTF-8 bytes: user a with password b goes as YTpi.
    if (!pedido.Token.isEmpty())
        requisicao.setRawHeader("Authorization", "Bearer " + pedido.Token.toUtf8());
    else if (!pedido.Usuario.isEmpty())
        requisicao.setRawHeader("Authorization",
                                "Basic " + (pedido.Usuario + QLatin1Char(':') + pedido.Senha).toUtf8().toBase64());

    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.setProtocol(QSsl::SecureProtocols);
        // The extra authorities are added to the default ones, not put in their place, so public
        // servers are still accepted beside those with a private authority.
        QList<QSslCertificate> cas = tls.caCertificates();
        cas += CAsGlobais();
        cas += FCAs;
        tls.setCaCertificates(cas);
        if (!FCertificado.Vazio()) {
            // The client's own certificate must come first in the chain, followed by its issuers;
            // the private key set next belongs to that first one.
            tls.setLocalCertificateChain(QList<QSslCertificate>{FCertificado.Certificado} + FCertificado.Cadeia);
            tls.setPrivateKey(FCertificado.Chave);
        }
        requisicao.setSslConfiguration(tls);
    }

    // The manager outlives the request, so the proxy is set each time, also when there is none:
    // NoProxy clears an earlier one and keeps an application-wide proxy from being used.
    QNetworkAccessManager &rede = Rede();
    if (FProxyHost.isEmpty())
        rede.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        rede.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, FProxyHost, quint16(FProxyPorta), FProxyUsuario,
                                    FProxySenha));

    QElapsedTimer cronometro;
    cronometro.start();
    // The reply belongs to the caller of sendCustomRequest, so the unique_ptr deletes it on
    // leaving.
    std::unique_ptr<QNetworkReply> resposta(
        rede.sendCustomRequest(requisicao, pedido.Metodo.toUpper(), pedido.Corpo));
    QList<QSslError> errosSsl;
    // The errors are only recorded, for MotivoFalha and DetalheFalha. Nothing tells Qt to ignore
    // them, so a refused certificate still ends the request.
    QObject::connect(resposta.get(), &QNetworkReply::sslErrors, resposta.get(),
                     [&errosSsl](const QList<QSslError> &erros) { errosSsl += erros; });
    QEventLoop espera;
    QTimer prazo;
    prazo.setSingleShot(true);
    // abort makes the reply finish, which ends the loop through the connection below. The flag is
    // set first because the reply itself would only report a cancelled operation, not that the
    // time ran out.
    QObject::connect(&prazo, &QTimer::timeout, &espera, [&] {
        resultado.TempoEsgotado = true;
        resposta->abort();
    });
    QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // A reply already finished would not signal again, and the loop would then wait for nothing
    // until the deadline.
    if (!resposta->isFinished()) {
        // The deadline covers the whole exchange, from connecting to the last byte, and is not
        // renewed as data arrives. A zero or negative time becomes 1 ms.
        prazo.start(qMax(1, pedido.TempoMaximoMs));
        // Timers and network events still run while waiting, but key presses and clicks are held
        // back until the loop ends, so the operator cannot start another action in the middle of
        // this one.
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
    prazo.stop();

    resultado.Status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status line may have come before the time ran out. Status goes back to 0 so that a 200
    // whose body never finished is not taken for an answer.
    if (resultado.TempoEsgotado) {
        resultado.Status = 0;
        resultado.Erro = QStringLiteral("Tempo esgotado (%1 ms) aguardando resposta de %2")
                             .arg(pedido.TempoMaximoMs)
                             .arg(EnderecoVisivel(url));
    } else if (resultado.Status == 0 || FalhaDeRede(resposta->error())) {
        // Here either no status came or the connection failed after it, as when a 200 is cut
        // halfway through its body. The partial body is not handed over.
        resultado.Status = 0;
        resultado.Erro = QStringLiteral("Falha na comunicação com %1: %2")
                             .arg(EnderecoVisivel(url),
                                  MotivoFalha(*resposta, errosSsl, url.scheme() == QLatin1String("https")));
        resultado.Detalhe = DetalheFalha(*resposta, errosSsl);
    } else {
        // Error statuses come this way too, so a 422 keeps the body in which the server explains
        // its refusal.
        resultado.Corpo = resposta->readAll();
        for (const auto &[chave, valor] : resposta->rawHeaderPairs())
            resultado.Cabecalhos.append({chave, valor});
    }

    if (Log) {
        QString situacao = resultado.Respondeu() ? QString::number(resultado.Status) : resultado.Erro;
        if (!resultado.Detalhe.isEmpty()) situacao += QStringLiteral(" [%1]").arg(resultado.Detalhe);
        Log(QStringLiteral("%1 %2 -> %3 (%4 ms)")
                .arg(QString::fromLatin1(pedido.Metodo.toUpper()), EnderecoVisivel(url), situacao)
                .arg(cronometro.elapsed()));
        // The headers are read back from the request, so those set by Executa, Authorization among
        // them, are listed as well; their values are masked by TextoCabecalhos.
        if (LogDetalhado) {
            QList<QPair<QByteArray, QByteArray>> enviados;
            for (const QByteArray &chave : requisicao.rawHeaderList())
                enviados.append({chave, requisicao.rawHeader(chave)});
            Log(QStringLiteral("Enviado:\n") + TextoCabecalhos(enviados) +
                QString::fromUtf8(MascaraSegredos(pedido.Corpo)));
            Log(QStringLiteral("Recebido:\n") + TextoCabecalhos(resultado.Cabecalhos) +
                QString::fromUtf8(MascaraSegredos(resultado.Corpo)));
        }
    }
    return resultado;
}

// Fields not set here, the deadline among them, keep the defaults of THttpPedido; a caller that
// needs others fills a THttpPedido and calls Executa.
THttpResposta THttpCliente::Get(const QString &url, const THttpCabecalhos &cabecalhos) {
    THttpPedido pedido;
    pedido.Url = url;
    pedido.Cabecalhos = cabecalhos;
    return Executa(pedido);
}

// A non-empty tipo replaces a Content-Type given in cabecalhos; with an empty one, the header from
// cabecalhos stands.
THttpResposta THttpCliente::Post(const QString &url, const QByteArray &corpo, const QByteArray &tipo,
                                 const THttpCabecalhos &cabecalhos) {
    THttpPedido pedido;
    pedido.Metodo = "POST";
    pedido.Url = url;
    pedido.Corpo = corpo;
    pedido.TipoConteudo = tipo;
    pedido.Cabecalhos = cabecalhos;
    return Executa(pedido);
}
