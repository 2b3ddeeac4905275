// The terminal's HTTP(S) client against real servers on 127.0.0.1: methods, headers and bodies, Basic and
// bearer credentials, the deadline, server certificates verified (test CA, refused CA, wrong host name),
// client certificates from PEM and PFX files (also the legacy algorithms), and nothing secret in errors or logs.
#include "HttpCliente.h"
#include "HttpServer.h"
#include "SysUtils.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>
#include <optional>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace {

const TestCertificates &Certs() {
    return TestCertificates::Get();
}

QList<QSslCertificate> TestCa() {
    return CarregaCertificadosCA(Certs().CaCert);
}

TEST(HttpCliente, MethodsHeadersAndBodiesOverHttp) {
    HttpServer server;
    server.On("*", QStringLiteral("/eco"), [](const HttpRequest &r) {
        HttpResponse resposta = HttpResponse::Json(r.Method + " " + r.Body, r.Method == "POST" ? 201 : 200);
        resposta.Headers.append({"X-Recebido", r.Header("X-Pedido")});
        return resposta;
    });
    server.On("GET", QStringLiteral("/falha"), HttpResponse::Json(R"({"title":"nao"})", 400));
    THttpCliente cliente;
    for (const QByteArray metodo : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        THttpPedido pedido;
        pedido.Metodo = metodo;
        pedido.Url = server.Url(QStringLiteral("/eco?x=1"));
        pedido.Cabecalhos = {{"X-Pedido", "abc"}};
        if (metodo != "GET" && metodo != "DELETE") {
            pedido.Corpo = R"({"a":1})";
            pedido.TipoConteudo = "application/json";
        }
        const THttpResposta r = cliente.Executa(pedido);
        SCOPED_TRACE(metodo.toStdString());
        EXPECT_TRUE(r.Sucesso()) << r.Erro.toStdString();
        EXPECT_EQ(r.Status, metodo == "POST" ? 201 : 200);
        EXPECT_EQ(r.Corpo, metodo + " " + pedido.Corpo);
        EXPECT_EQ(r.Cabecalho("x-recebido"), QByteArray("abc"));
        EXPECT_EQ(server.LastRequest().Target, QByteArray("/eco?x=1"));
        if (!pedido.Corpo.isEmpty()) {
            EXPECT_EQ(server.LastRequest().Header("Content-Type"), QByteArray("application/json"));
        }
    }
    // An error answer is an answer: status and body come back, no communication error.
    const THttpResposta falha = cliente.Get(server.Url(QStringLiteral("/falha")));
    EXPECT_TRUE(falha.Respondeu());
    EXPECT_FALSE(falha.Sucesso());
    EXPECT_EQ(falha.Status, 400);
    EXPECT_EQ(falha.Corpo, QByteArray(R"({"title":"nao"})"));
}

TEST(HttpCliente, BasicCredentialsInTheHeaderOnlyAndBearerTokens) {
    HttpServer server;
    server.On("*", QStringLiteral("/api"), HttpResponse::Text("ok"));
    server.On("GET", QStringLiteral("/negado"), HttpResponse::Text("negado", 401));
    THttpCliente cliente;

    THttpPedido basic;
    basic.Metodo = "POST";
    // Credentials written into the address are not sent from there.
    basic.Url = QStringLiteral("http://intruso:vazou@127.0.0.1:%1/api").arg(server.Port());
    basic.Usuario = QStringLiteral("usuário");
    basic.Senha = QStringLiteral("s3nh@:x");
    EXPECT_TRUE(cliente.Executa(basic).Sucesso());
    EXPECT_EQ(server.LastRequest().Header("Authorization"),
              "Basic " + QStringLiteral("usuário:s3nh@:x").toUtf8().toBase64());
    EXPECT_FALSE(server.LastRequest().Target.contains("vazou"));

    THttpPedido bearer;
    bearer.Url = server.Url(QStringLiteral("/api"));
    bearer.Token = QStringLiteral("tok-123");
    bearer.Usuario = QStringLiteral("ignorado");
    EXPECT_TRUE(cliente.Executa(bearer).Sucesso());
    EXPECT_EQ(server.LastRequest().Header("Authorization"), QByteArray("Bearer tok-123"));

    // A 401 comes back as the server's answer; the client does not ask anybody for credentials.
    bearer.Url = server.Url(QStringLiteral("/negado"));
    const THttpResposta negado = cliente.Executa(bearer);
    EXPECT_EQ(negado.Status, 401);
    EXPECT_TRUE(negado.Erro.isEmpty());
}

TEST(HttpCliente, DeadlineCoversTheWholeCallAndFailuresSayWhy) {
    HttpServer server;
    server.On("POST", QStringLiteral("/lento"), HttpResponse::NoAnswer());
    server.On("POST", QStringLiteral("/caiu"), HttpResponse::Dropped());
    THttpCliente cliente;
    THttpPedido pedido;
    pedido.Metodo = "POST";
    pedido.Url = server.Url(QStringLiteral("/lento?token=segredo"));
    pedido.TempoMaximoMs = 300;
    pedido.Token = QStringLiteral("segredo-do-token");
    QElapsedTimer relogio;
    relogio.start();
    const THttpResposta lento = cliente.Executa(pedido);
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_TRUE(lento.TempoEsgotado);
    EXPECT_EQ(lento.Status, 0);
    EXPECT_TRUE(lento.Erro.startsWith(QStringLiteral("Tempo esgotado"))) << lento.Erro.toStdString();
    EXPECT_FALSE(lento.Erro.contains(QStringLiteral("segredo"))) << lento.Erro.toStdString();

    pedido.Url = server.Url(QStringLiteral("/caiu"));
    pedido.TempoMaximoMs = 5000;
    const THttpResposta caiu = cliente.Executa(pedido);
    EXPECT_FALSE(caiu.Respondeu());
    EXPECT_FALSE(caiu.TempoEsgotado);

    // Nobody listens on a port just freed.
    quint16 porta;
    {
        HttpServer fechado;
        porta = fechado.Port();
    }
    const THttpResposta recusada = cliente.Get(QStringLiteral("http://127.0.0.1:%1/x").arg(porta));
    EXPECT_TRUE(recusada.Erro.contains(QStringLiteral("conexão recusada"))) << recusada.Erro.toStdString();
    EXPECT_FALSE(cliente.Get(QStringLiteral("ftp://127.0.0.1/x")).Respondeu());
}

// A local event loop keeps timers running while it waits, but leaves user input aside.
TEST(HttpCliente, TimersRunWhileACallWaits) {
    HttpServer server;
    server.On("GET", QStringLiteral("/espera"), HttpResponse::NoAnswer());
    int disparos = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++disparos; });
    timer.start(20);
    THttpCliente cliente;
    THttpPedido pedido;
    pedido.Url = server.Url(QStringLiteral("/espera"));
    pedido.TempoMaximoMs = 300;
    cliente.Executa(pedido);
    EXPECT_GE(disparos, 3);
}

TEST(HttpCliente, HttpsVerifiesTheServerAndRefusesStrangers) {
    struct Caso {
        const char *Nome;
        TestCertificates::Server Servidor;
        bool ConfiaNaCa;
        bool Aceito;
        const char *Motivo;
    };
    const Caso casos[] = {
        {"test CA trusted", TestCertificates::Server::Trusted, true, true, ""},
        {"test CA not given", TestCertificates::Server::Trusted, false, false, "certificado do servidor recusado"},
        {"unknown CA", TestCertificates::Server::OtherCa, true, false, "certificado do servidor recusado"},
        {"other host name", TestCertificates::Server::WrongHost, true, false, "certificado do servidor recusado"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        HttpServer server(Certs().ServerTls(caso.Servidor));
        server.On("GET", QStringLiteral("/cob"), HttpResponse::Json(R"({"ok":1})"));
        THttpCliente cliente;
        if (caso.ConfiaNaCa) cliente.AdicionaCA(TestCa());
        THttpPedido pedido;
        pedido.Url = server.Url(QStringLiteral("/cob"));
        pedido.TempoMaximoMs = 10000;
        const THttpResposta r = cliente.Executa(pedido);
        EXPECT_EQ(r.Sucesso(), caso.Aceito) << r.Erro.toStdString();
        EXPECT_TRUE(r.Erro.contains(QString::fromUtf8(caso.Motivo))) << r.Erro.toStdString();
        if (!caso.Aceito) {
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(server.RequestCount(), 0); // nothing was sent to a server not verified
        }
    }
}

// Every failure the network layer reports is told in our words; the library's own text is kept apart, for the
// error log.
TEST(HttpCliente, EveryFailureIsToldInPortugueseAndTheLibrarysTextIsKeptForTheLog) {
    const TestCertificates &c = Certs();
    quint16 livre; // nobody listens on a port just freed
    {
        HttpServer fechado;
        livre = fechado.Port();
    }
    HttpServer http;
    http.On("GET", QStringLiteral("/caiu"), HttpResponse::Dropped());
    http.On("GET", QStringLiteral("/cortada"), HttpResponse::Cut(QByteArray(4000, 'x')));
    http.On("GET", QStringLiteral("/lento"), HttpResponse::NoAnswer());
    struct Caso {
        const char *Nome;
        std::optional<TestCertificates::Server> Tls; // HTTPS with this server certificate
        QString Caminho;                             // on the server, or a whole address
        const char *Motivo;                          // after "Falha na comunicação com <address>: "
        std::function<void(THttpCliente &)> Prepara = nullptr;
    };
    const Caso casos[] = {
        {"a CA nobody trusts", TestCertificates::Server::OtherCa, QStringLiteral("/cob"),
         "certificado do servidor recusado (de uma autoridade não confiável)"},
        {"an expired certificate", TestCertificates::Server::Expired, QStringLiteral("/cob"),
         "certificado do servidor recusado (vencido)"},
        {"another host's certificate", TestCertificates::Server::WrongHost, QStringLiteral("/cob"),
         "certificado do servidor recusado (emitido para outro endereço)"},
        {"a client certificate with another's key", TestCertificates::Server::Trusted, QStringLiteral("/cob"),
         "a configuração da conexão segura (TLS) foi recusada",
         [&c](THttpCliente &cliente) {
             cliente.DefineCertificadoCliente(CarregaCertificadoPEM(c.ClientCert, c.ServerKey));
         }},
        {"connection refused", std::nullopt, QStringLiteral("http://127.0.0.1:%1/x").arg(livre),
         "conexão recusada"},
        {"host not found", std::nullopt, QStringLiteral("http://servidor-inexistente.invalid/x"),
         "servidor não encontrado"},
        {"connection dropped", std::nullopt, QStringLiteral("/caiu"), "conexão encerrada pelo servidor"},
        {"the answer cut", std::nullopt, QStringLiteral("/cortada"),
         "a resposta do servidor veio incompleta"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        std::unique_ptr<HttpServer> https;
        if (caso.Tls) {
            https = std::make_unique<HttpServer>(c.ServerTls(*caso.Tls));
            https->On("GET", QStringLiteral("/cob"), HttpResponse::Json(R"({"ok":1})"));
        }
        const QString url = caso.Caminho.startsWith(QLatin1Char('/'))
                                ? (https ? https->Url(caso.Caminho) : http.Url(caso.Caminho))
                                : caso.Caminho;
        THttpCliente cliente;
        cliente.AdicionaCA(TestCa());
        if (caso.Prepara) caso.Prepara(cliente);
        THttpPedido pedido;
        pedido.Url = url;
        pedido.TempoMaximoMs = 10000;
        const THttpResposta r = cliente.Executa(pedido);
        EXPECT_FALSE(r.Respondeu());
        EXPECT_EQ(r.Status, 0);
        EXPECT_TRUE(r.Corpo.isEmpty());
        EXPECT_EQ(r.Erro,
                  QStringLiteral("Falha na comunicação com %1: %2").arg(url, QString::fromUtf8(caso.Motivo)));
        EXPECT_FALSE(r.Detalhe.isEmpty());
        EXPECT_FALSE(r.Erro.contains(r.Detalhe)) << r.Detalhe.toStdString();
    }

    // The time-out is the client's own: no library text to keep.
    THttpCliente cliente;
    THttpPedido pedido;
    pedido.Url = http.Url(QStringLiteral("/lento"));
    pedido.TempoMaximoMs = 300;
    const THttpResposta lento = cliente.Executa(pedido);
    EXPECT_EQ(lento.Erro,
              QStringLiteral("Tempo esgotado (300 ms) aguardando resposta de %1").arg(pedido.Url));
    EXPECT_TRUE(lento.Detalhe.isEmpty());
}

TEST(HttpCliente, ClientCertificatesFromPemAndPfxFiles) {
    const TestCertificates &c = Certs();
    struct Caso {
        const char *Nome;
        std::function<TCertificadoCliente()> Carrega;
    };
    const Caso casos[] = {
        {"PEM files", [&] { return CarregaCertificadoPEM(c.ClientCert, c.ClientKey); }},
        {"PFX, single-byte password", [&] { return CarregaCertificadoPFX(c.ClientPfx, c.PfxPassword); }},
        {"legacy PFX", [&] { return CarregaCertificadoPFX(c.ClientPfxLegacy, c.PfxPassword); }},
    };
    HttpServer server(c.ServerTls(TestCertificates::Server::Trusted, TestCertificates::Client::Required));
    server.On("POST", QStringLiteral("/oauth/token"), HttpResponse::Json(R"({"access_token":"x"})"));
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        THttpCliente cliente;
        cliente.AdicionaCA(TestCa());
        const TCertificadoCliente certificado = caso.Carrega();
        ASSERT_FALSE(certificado.Vazio());
        EXPECT_EQ(certificado.Certificado.subjectInfo(QSslCertificate::CommonName).value(0),
                  QStringLiteral("caixa-teste"));
        cliente.DefineCertificadoCliente(certificado);
        const THttpResposta r =
            cliente.Post(server.Url(QStringLiteral("/oauth/token")), "grant_type=client_credentials",
                         "application/x-www-form-urlencoded");
        EXPECT_TRUE(r.Sucesso()) << r.Erro.toStdString();
        EXPECT_EQ(server.LastRequest().ClientCommonName, QStringLiteral("caixa-teste"));
    }

    // Without a certificate the server that requires one lets nothing through.
    const int antes = server.RequestCount();
    THttpCliente semCertificado;
    semCertificado.AdicionaCA(TestCa());
    EXPECT_FALSE(semCertificado.Get(server.Url(QStringLiteral("/oauth/token"))).Sucesso());
    EXPECT_EQ(server.RequestCount(), antes);
}

TEST(HttpCliente, CertificateFilesThatDoNotOpenSayWhyWithoutThePassword) {
    const TestCertificates &c = Certs();
    const auto mensagem = [](const std::function<void()> &carrega) {
        try {
            carrega();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    const QString errada =
        mensagem([&] { CarregaCertificadoPFX(c.ClientPfx, QByteArray("senha-errada-123")); });
    EXPECT_TRUE(errada.contains(QStringLiteral("senha incorreta"))) << errada.toStdString();
    EXPECT_FALSE(errada.contains(QStringLiteral("senha-errada-123")));
    // The UTF-8 form of the same password is not the password the file was sealed with.
    EXPECT_FALSE(mensagem([&] { CarregaCertificadoPFX(c.ClientPfx, QStringLiteral("Zélimo#1").toUtf8()); })
                     .isEmpty());
    EXPECT_TRUE(mensagem([&] { CarregaCertificadoPFX(c.CaCert, QByteArray()); })
                    .startsWith(QStringLiteral("Não foi possível ler o certificado")));
    EXPECT_TRUE(mensagem([&] { CarregaCertificadoPFX(QStringLiteral("/nao/existe.pfx"), QByteArray()); })
                    .contains(QStringLiteral("arquivo não encontrado")));
    EXPECT_FALSE(mensagem([&] { CarregaCertificadoPEM(c.ClientCert, c.CaCert); }).isEmpty());
}

TEST(HttpCliente, LogsMaskEverySecret) {
    HttpServer server;
    server.On("POST", QStringLiteral("/oauth/token"),
              HttpResponse::Json(R"({"access_token":"tok-segredo","token_type":"Bearer","expires_in":3600})"));
    THttpCliente cliente;
    QStringList linhas;
    cliente.Log = [&](const QString &linha) { linhas << linha; };
    cliente.LogDetalhado = true;
    THttpPedido pedido;
    pedido.Metodo = "POST";
    pedido.Url = server.Url(QStringLiteral("/oauth/token?gw-dev-app-key=chave-app"));
    pedido.Usuario = QStringLiteral("id-cliente");
    pedido.Senha = QStringLiteral("segredo-cliente");
    pedido.Corpo = "grant_type=client_credentials&client_secret=segredo-corpo&scope=cob.write";
    pedido.TipoConteudo = "application/x-www-form-urlencoded";
    ASSERT_TRUE(cliente.Executa(pedido).Sucesso());
    const QString log = linhas.join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("POST http://127.0.0.1:%1/oauth/token -> 200").arg(server.Port())))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("grant_type=client_credentials"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("expires_in"))) << log.toStdString();
    const QString basic = QString::fromLatin1(QByteArray("id-cliente:segredo-cliente").toBase64());
    for (const QString &segredo : {QStringLiteral("segredo"), QStringLiteral("chave-app"), basic})
        EXPECT_FALSE(log.contains(segredo)) << segredo.toStdString() << " in\n" << log.toStdString();

    EXPECT_EQ(MascaraSegredos(R"({"client_secret": "a\"b", "valor":"1.00", "Token":"t"})"),
              QByteArray(R"({"client_secret": "***", "valor":"1.00", "Token":"***"})"));
    EXPECT_EQ(MascaraSegredos("Authorization: Basic abc\nAccept: */*"),
              QByteArray("Authorization: ***\nAccept: */*"));
}

// A complete HTTP answer whose body is cut, or is an error page, is no answer to take: the JSON reader
// refuses it, the status is told in our words, and what the log keeps of it hides its secrets even where
// the cut left a value without its closing quote.
TEST(HttpCliente, ABodyCutShortIsNotAnAnswerAndTheLogHidesItsSecrets) {
    HttpServer http;
    http.On("GET", QStringLiteral("/inteira"), HttpResponse::Json(R"({"status":"ATIVA","txid":"t1"})"));
    http.On("GET", QStringLiteral("/cortada"), HttpResponse::Json(R"({"status":"ATIVA","tx)"));
    http.On("GET", QStringLiteral("/pagina"),
            HttpResponse::Text("<html><body>Internal Server Error</body></html>", 500, "text/html"));
    http.On("GET", QStringLiteral("/lista"), HttpResponse::Json("[1,2]"));
    struct Caso {
        const char *Caminho;
        int Status;
        bool Objeto;
    };
    THttpCliente cliente;
    for (const Caso &caso : {Caso{"/inteira", 200, true}, Caso{"/cortada", 200, false},
                             Caso{"/pagina", 500, false}, Caso{"/lista", 200, false}}) {
        SCOPED_TRACE(caso.Caminho);
        const THttpResposta r = cliente.Get(http.Url(QLatin1String(caso.Caminho)));
        ASSERT_TRUE(r.Respondeu()) << r.Erro.toStdString();
        EXPECT_EQ(r.Status, caso.Status);
        QJsonObject o;
        EXPECT_EQ(r.CorpoJson(o), caso.Objeto);
        if (!caso.Objeto) {
            EXPECT_TRUE(o.isEmpty());
        }
        EXPECT_TRUE(r.TextoParaLog().startsWith(QStringLiteral("HTTP %1, ").arg(caso.Status)));
    }

    struct Status {
        int Codigo;
        const char *Texto;
    };
    for (const Status &s : {Status{200, "HTTP 200"}, Status{201, "HTTP 201"},
                            Status{500, "HTTP 500 (erro interno do servidor)"},
                            Status{503, "HTTP 503 (serviço indisponível no momento)"},
                            Status{404, "HTTP 404 (endereço não encontrado no servidor)"},
                            Status{418, "HTTP 418 (pedido recusado pelo servidor)"},
                            Status{599, "HTTP 599 (falha no servidor)"}})
        EXPECT_EQ(TextoStatusHttp(s.Codigo), QString::fromUtf8(s.Texto));

    EXPECT_EQ(MascaraSegredos(R"({"access_token":"eyJhbGciOiJI)"), QByteArray(R"({"access_token":"***")"));
    EXPECT_EQ(MascaraSegredos(R"({"client_secret":"abc\)"), QByteArray(R"({"client_secret":"***")"));
    THttpResposta grande;
    grande.Status = 502;
    grande.Corpo = QByteArray(100000, 'x');
    EXPECT_LT(grande.TextoParaLog().size(), 9000);
}

} // namespace
