// The terminal's HTTP(S) client: one synchronous call at a time on the user-interface thread, as the system
// makes its web calls. The call waits in a local event loop that leaves user input aside (timers and sockets
// still run), up to a total deadline.
//
// Safety that every caller gets: the server certificate and host name are always verified (the system's CA
// store, plus extra roots a caller adds); Basic credentials go in the Authorization header, never in the
// address; credentials, tokens and bodies never reach an error text, and the optional log masks them.
#pragma once

#include <functional>
#include <memory>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class QNetworkAccessManager;

using THttpCabecalhos = QList<QPair<QByteArray, QByteArray>>;

struct THttpPedido {
    QByteArray Metodo = "GET"; // GET, POST, PUT, PATCH, DELETE
    QString Url;
    THttpCabecalhos Cabecalhos;
    QByteArray Corpo;
    QByteArray TipoConteudo; // Content-Type of the body, when there is one
    // Basic credentials (sent when Usuario is not empty) or a bearer token; the bearer wins when both are set.
    QString Usuario, Senha;
    QString Token;
    int TempoMaximoMs = 30000; // the whole call: connection, TLS, sending, waiting, reading
};

struct THttpResposta {
    int Status = 0;       // the HTTP status; 0 when no answer came
    QByteArray Corpo;     // the body as received (also for 4xx/5xx answers)
    THttpCabecalhos Cabecalhos;
    QString Erro;    // empty when the server answered; else why not, in the operator's words, no secret
    QString Detalhe; // the network library's own text of a failure: for the error log, never for a box
    bool TempoEsgotado = false;

    bool Respondeu() const { return Erro.isEmpty(); }
    bool Sucesso() const { return Respondeu() && Status >= 200 && Status <= 299; }
    QByteArray Cabecalho(const QByteArray &nome) const; // case-insensitive; empty when absent
    // The body read whole as one JSON object. False for a body cut short, an error page, or anything else
    // that is not a whole JSON object: nothing of such a body may be taken as the peer's answer.
    bool CorpoJson(QJsonObject &objeto) const;
    // What the error log keeps of an answer that was not taken: its status and the body as received, with
    // secrets masked and cut to a few kilobytes.
    QString TextoParaLog() const;
};

// The text read whole as one JSON object; false (objeto left as it was) for anything else.
bool ObjetoJsonInteiro(const QByteArray &texto, QJsonObject &objeto);

// The status as the operator reads it: "HTTP 500 (erro interno do servidor)"; a status without a reason of
// its own gets that of its class.
QString TextoStatusHttp(int status);

// A client certificate with its private key (and the chain that came with it).
struct TCertificadoCliente {
    QSslCertificate Certificado;
    QSslKey Chave;
    QList<QSslCertificate> Cadeia;
    bool Vazio() const { return Certificado.isNull(); }
};

// Reads a PKCS#12 (PFX) file with OpenSSL. The password is given as the bytes the file was sealed with (the
// terminal hands single-byte text). Older files sealed with RC2/3DES are read with OpenSSL's legacy provider.
// Raises Exception "Não foi possível ler o certificado <file>: ..." (never with the password) on failure.
TCertificadoCliente CarregaCertificadoPFX(const QString &arquivo, const QByteArray &senha);
// A PEM certificate file and a PEM private-key file (the key may be encrypted with senha).
TCertificadoCliente CarregaCertificadoPEM(const QString &arquivoCertificado, const QString &arquivoChave,
                                          const QByteArray &senha = QByteArray());
// Every certificate of a PEM or DER file (extra trusted roots).
QList<QSslCertificate> CarregaCertificadosCA(const QString &arquivo);

// What a log line may show: JSON fields, form fields and headers that carry secrets masked as "***".
QByteArray MascaraSegredos(const QByteArray &texto);

class THttpCliente {
public:
    THttpCliente();
    ~THttpCliente();
    THttpCliente(const THttpCliente &) = delete;
    THttpCliente &operator=(const THttpCliente &) = delete;

    void DefineCertificadoCliente(const TCertificadoCliente &certificado) { FCertificado = certificado; }
    // Roots trusted besides the system's (a provider's own root; the tests' CA).
    void AdicionaCA(const QList<QSslCertificate> &certificados) { FCAs += certificados; }
    void DefineProxy(const QString &host, int porta, const QString &usuario, const QString &senha);

    // Log of each call (method, address without query, status, time; with detail also headers and bodies),
    // masked by MascaraSegredos. Off when unset.
    std::function<void(const QString &linha)> Log;
    bool LogDetalhado = false;

    THttpResposta Executa(const THttpPedido &pedido);
    THttpResposta Get(const QString &url, const THttpCabecalhos &cabecalhos = {});
    THttpResposta Post(const QString &url, const QByteArray &corpo, const QByteArray &tipo,
                       const THttpCabecalhos &cabecalhos = {});

    // Extra roots every client trusts (tests point it at their CA); empty by default.
    static QList<QSslCertificate> &CAsGlobais();

private:
    QNetworkAccessManager &Rede();

    TCertificadoCliente FCertificado;
    QList<QSslCertificate> FCAs;
    QString FProxyHost, FProxyUsuario, FProxySenha;
    int FProxyPorta = 0;
    std::unique_ptr<QNetworkAccessManager> FRede;
};
