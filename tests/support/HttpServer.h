// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the web peers of a test case: scripted routes
// (method + path → status, headers, body, or a handler) and a record of every request received.
// By default it is served by the test's own thread: the terminal's web calls wait in a local event loop,
// which serves it too. With HttpServer::Thread::Own it runs in a thread of its own, for clients that block
// without an event loop; its handlers then run in that thread. Given TLS settings (TestCertificates), it
// serves HTTPS instead, and records the common name of the client certificate each request came with.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSslConfiguration>
#include <QString>

struct HttpRequest {
    QByteArray Method; // "GET", "POST" …
    QByteArray Target; // as sent: path and query
    QString Path;      // decoded path, no query
    QString Query;     // query without "?"
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    QString ClientCommonName; // HTTPS: the client certificate's CN; empty without one

    QByteArray Header(const QByteArray &name) const; // case-insensitive; empty when absent
};

struct HttpResponse {
    int Status = 200;
    QList<QPair<QByteArray, QByteArray>> Headers; // Content-Length and Connection are added
    QByteArray Body;
    // How the peer behaves: answers; keeps the connection open and never answers (the client's time-out);
    // drops the connection without an answer; sends the head and half the body, then drops the connection.
    enum class Delivery { Answer, Silent, Drop, Cut } How = Delivery::Answer;

    static HttpResponse Json(const QByteArray &body, int status = 200);
    static HttpResponse Text(const QByteArray &body, int status = 200,
                             const QByteArray &type = "text/plain; charset=utf-8");
    static HttpResponse NoAnswer();
    static HttpResponse Dropped();
    static HttpResponse Cut(const QByteArray &body);
};

using HttpHandler = std::function<HttpResponse(const HttpRequest &)>;

class HttpServer {
public:
    enum class Thread { Same, Own };

    explicit HttpServer(Thread thread = Thread::Same);
    explicit HttpServer(const QSslConfiguration &tls, Thread thread = Thread::Same);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    quint16 Port() const { return FPort; }
    // "http://127.0.0.1:PORT" (https with TLS) followed by the path.
    QString Url(const QString &path = QString()) const;

    // Routes: method "*" answers any method; a path with "?" must match the whole target, a path ending in "/*"
    // any path below it, otherwise the path alone. A later route for the same request wins. Requests no route answers get 404.
    void On(const QByteArray &method, const QString &path, const HttpResponse &response);
    void On(const QByteArray &method, const QString &path, HttpHandler handler);

    QList<HttpRequest> Requests() const;
    int RequestCount() const;
    HttpRequest LastRequest() const; // an empty request when none came

    struct Core;

private:
    struct Route {
        QByteArray Method;
        QString Path;
        HttpHandler Handler;
    };
    HttpServer(std::optional<QSslConfiguration> tls, Thread thread);
    HttpResponse Answer(const HttpRequest &request);

    mutable QMutex FMutex;
    QList<Route> FRoutes;
    QList<HttpRequest> FRequests;
    quint16 FPort = 0;
    bool FTls = false;
    std::unique_ptr<Core> FCore;
};
