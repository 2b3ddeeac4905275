/*
 * Serves canned HTTP or HTTPS answers on a free local port and remembers the requests it got. Core
 * accepts connections and gathers their bytes in one buffer per socket; TakeRequest cuts whole
 * requests off it, Answer records each and picks a handler, and the response is written, withheld,
 * dropped or cut short as its How says. The socket work runs in a worker thread or in the
 * creator's own, as the constructor is told. FMutex guards the routes and the requests, which both
 * the test and the serving thread use.
 */
#include "HttpServer.h"

#include <gtest/gtest.h>
#include <QHostAddress>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <optional>

namespace {

QByteArray ReasonPhrase(int status) {
    static const QList<QPair<int, const char *>> phrases = {
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {409, "Conflict"},
        {422, "Unprocessable Entity"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    // A code outside the table, such as 418, is sent with the word "Status", so tests can use it
    // without adding it here.
    for (const auto &[code, phrase] : phrases)
        if (code == status) return phrase;
    return "Status";
}

// The first match wins when a header is repeated, and an absent header looks the same as an empty
// one.
QByteArray HeaderOf(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name) {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Decodes a chunked body starting at from; the end of the message in end. False while incomplete.
bool ReadChunked(const QByteArray &buffer, qsizetype from, QByteArray &body, qsizetype &end) {
    // For "5\r\nhello\r\n0\r\n\r\n" read from 0, the data starts at 3, the next size line at 10
    // and the last line break at 13, so end is 15.
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0) return false;
        bool ok = false;
        // The size is hexadecimal and anything after a ';' is dropped: "1a;x=y" means 26 bytes.
        const qsizetype size =
            buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok) return false;
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0) return false;
            end = trailerEnd + 2;
            return true;
        }
        // The two extra bytes are the line break after the data; without waiting for them, pos
        // could move past what has arrived.
        if (buffer.size() < pos + size + 2) return false;
        body += buffer.mid(pos, size);
        pos += size + 2;
    }
}

// Takes one whole request off the front of the buffer. False while the request is incomplete.
bool TakeRequest(QByteArray &buffer, HttpRequest &request, bool &keepAlive) {
    // Until the request is whole, buffer, request and keepAlive stay untouched, so the caller can
    // append more bytes and simply try again from the start.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off. value() gives an
    // empty text for a missing part of the first line instead of failing.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    HttpRequest r;
    r.Method = first.value(0);
    r.Target = first.value(1);
    const QByteArray version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) r.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const qsizetype bodyStart = headEnd + 4;
    qsizetype end = bodyStart;
    // Chunked encoding takes precedence, and Content-Length is then not looked at.
    if (HeaderOf(r.Headers, "Transfer-Encoding").toLower().contains("chunked")) {
        if (!ReadChunked(buffer, bodyStart, r.Body, end)) return false;
    } else {
        // Without the header the conversion gives 0, so a plain GET is complete as soon as its
        // head is.
        const qsizetype length = HeaderOf(r.Headers, "Content-Length").toLongLong();
        if (buffer.size() < bodyStart + length) return false;
        r.Body = buffer.mid(bodyStart, length);
        end = bodyStart + length;
    }
    // Removes this request alone; bytes of a following one on the same connection stay for the
    // next call.
    buffer.remove(0, end);
    // "/a%20b?x=1" gives Path "/a b" and Query "x=1". The query keeps its percent escapes, and
    // Target stays exactly as sent.
    const qsizetype question = r.Target.indexOf('?');
    r.Path = QUrl::fromPercentEncoding(question < 0 ? r.Target : r.Target.left(question));
    r.Query = question < 0 ? QString() : QString::fromUtf8(r.Target.mid(question + 1));
    const QByteArray connection = HeaderOf(r.Headers, "Connection").toLower();
    // An HTTP/1.0 client must ask for the connection to stay open, while later versions keep it
    // unless they send "close".
    keepAlive = version == "HTTP/1.0" ? connection == "keep-alive" : connection != "close";
    request = std::move(r);
    return true;
}

// Content-Length and Connection are added here from the body and keepAlive, so handlers need not
// set them.
QByteArray Serialize(const HttpResponse &response, bool keepAlive) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + ReasonPhrase(response.Status) + "\r\n";
    for (const auto &[key, value] : response.Headers)
        out += key + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.Body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n" + response.Body;
    return out;
}

} // namespace

QByteArray HttpRequest::Header(const QByteArray &name) const {
    return HeaderOf(Headers, name);
}

HttpResponse HttpResponse::Json(const QByteArray &body, int status) {
    return Text(body, status, "application/json; charset=utf-8");
}

HttpResponse HttpResponse::Text(const QByteArray &body, int status, const QByteArray &type) {
    HttpResponse r;
    r.Status = status;
    r.Headers = {{"Content-Type", type}};
    r.Body = body;
    return r;
}

// The listening socket and its connections, living in the serving thread.
struct HttpServer::Core {
    // Null when the server lives in its creator's thread; the destructor tells the two modes apart
    // by it.
    std::unique_ptr<QThread> Worker;
    QObject *Context = nullptr; // parent of the server and of the sockets
    QTcpServer *Server = nullptr;
    std::optional<QSslConfiguration> Tls;

    void Listen(HttpServer &owner) {
        if (Tls) {
            // Connections are handed over once their handshake is done.
            auto *ssl = new QSslServer(Context);
            ssl->setSslConfiguration(*Tls);
            Server = ssl;
            QObject::connect(Server, &QTcpServer::pendingConnectionAvailable, Context,
                             [this, &owner] { Accept(owner); });
        } else {
            Server = new QTcpServer(Context);
            QObject::connect(Server, &QTcpServer::newConnection, Context, [this, &owner] { Accept(owner); });
        }
        // Port 0 lets the system choose a free one, so servers in parallel tests don't collide.
        // The real number can be read just after listen().
        if (!Server->listen(QHostAddress::LocalHost, 0))
            ADD_FAILURE() << "HTTP test server cannot listen: " << Server->errorString().toStdString();
        owner.FPort = Server->serverPort();
    }

    void Accept(HttpServer &owner) {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = Server->nextPendingConnection()) {
            // The lambda holds the buffer and goes with the socket, so a request split over
            // several reads is put together and connections never mix.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, &owner] {
                buffer->append(socket->readAll());
                HttpRequest request;
                bool keepAlive = true;
                // A single read can bring more than one request; they are answered in the order
                // they came.
                while (TakeRequest(*buffer, request, keepAlive)) {
                    // The cast gives null on a plain socket. With TLS the name stays empty when
                    // the client showed no certificate.
                    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
                        request.ClientCommonName =
                            ssl->peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0);
                    // The handler runs in the serving thread, so whatever it shares with the
                    // test's thread needs its own protection.
                    const HttpResponse response = owner.Answer(request);
                    if (response.How == HttpResponse::Delivery::Silent) {
                        buffer->clear(); // the peer hangs: nothing more is read on this connection
                        return;
                    }
                    // abort() closes at once without sending a byte, so the client sees the
                    // connection lost rather than an HTTP error.
                    if (response.How == HttpResponse::Delivery::Drop) {
                        socket->abort();
                        socket->deleteLater();
                        return;
                    }
                    if (response.How == HttpResponse::Delivery::Cut) {
                        const QByteArray whole = Serialize(response, keepAlive);
                        // The head announces the full length but half the body is held back: of 10
                        // bytes, 5 are sent. The half is rounded down, so a body of one byte or
                        // none arrives whole.
                        socket->write(whole.left(whole.size() - response.Body.size() / 2));
                        socket->flush();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(Serialize(response, keepAlive));
                    if (!keepAlive) {
                        // disconnectFromHost() lets the pending bytes go out before it closes,
                        // which abort() would not.
                        socket->disconnectFromHost();
                        return;
                    }
                }
            });
        }
    }
};

HttpServer::HttpServer(Thread thread) : HttpServer(std::nullopt, thread) {}

HttpServer::HttpServer(const QSslConfiguration &tls, Thread thread) : HttpServer(std::optional(tls), thread) {}

HttpServer::HttpServer(std::optional<QSslConfiguration> tls, Thread thread) : FCore(std::make_unique<Core>()) {
    FTls = tls.has_value();
    FCore->Tls = std::move(tls);
    // Made without a parent, because Qt does not move an object that has one to another thread.
    FCore->Context = new QObject;
    // In this mode nothing is served until the creating thread runs its event loop, so a blocking
    // client in that thread would wait in vain.
    if (thread == Thread::Same) {
        FCore->Listen(*this);
        return;
    }
    FCore->Worker = std::make_unique<QThread>();
    // The move comes before Listen, which then runs in the worker, so the server and its sockets
    // are created in the thread that serves them.
    FCore->Context->moveToThread(FCore->Worker.get());
    FCore->Worker->start();
    // The constructor blocks until Listen has finished, so FPort is already set when Url() is
    // first called.
    QMetaObject::invokeMethod(
        FCore->Context, [this] { FCore->Listen(*this); }, Qt::BlockingQueuedConnection);
}

HttpServer::~HttpServer() {
    QObject *context = FCore->Context;
    // The sockets' lambdas refer to this object, so they must be gone before it is. In the
    // worker's case they are deleted there while its event loop still runs.
    if (FCore->Worker) {
        // Sockets and server go in their own thread, then the thread ends.
        QMetaObject::invokeMethod(
            context, [context] { qDeleteAll(context->children()); }, Qt::BlockingQueuedConnection);
        FCore->Worker->quit();
        FCore->Worker->wait();
    }
    // By now the worker has ended and the context has no children; in the single-thread mode this
    // line deletes the server and its sockets along with it.
    delete context;
}

QString HttpServer::Url(const QString &path) const {
    // The path is added after the arg() calls, so an escape such as "%20" in it is not taken for a
    // placeholder.
    return QStringLiteral("%1://127.0.0.1:%2").arg(FTls ? "https" : "http").arg(FPort) + path;
}

// The response is captured by copy, so the caller's object may change or go afterwards.
void HttpServer::On(const QByteArray &method, const QString &path, const HttpResponse &response) {
    On(method, path, [response](const HttpRequest &) { return response; });
}

void HttpServer::On(const QByteArray &method, const QString &path, HttpHandler handler) {
    QMutexLocker lock(&FMutex);
    FRoutes.append({method, path, std::move(handler)});
}

HttpResponse HttpServer::Answer(const HttpRequest &request) {
    HttpHandler handler;
    {
        QMutexLocker lock(&FMutex);
        // Recorded before a route is sought, so requests that end in a 404 are counted as well.
        FRequests.append(request);
        // Searched from the newest route to the oldest, so a test can override an earlier answer
        // by registering the same path again.
        for (auto it = FRoutes.crbegin(); it != FRoutes.crend() && !handler; ++it) {
            const bool methodMatches =
                it->Method == "*" || it->Method.compare(request.Method, Qt::CaseInsensitive) == 0;
            const bool pathMatches =
                it->Path.contains(QLatin1Char('?'))  ? it->Path == QString::fromUtf8(request.Target)
                : it->Path.endsWith(QLatin1String("/*")) ? request.Path.startsWith(it->Path.chopped(1))
                                                         : it->Path == request.Path;
            // The handler is copied out, so it can be called after the lock is released even if
            // On() changes the list meanwhile.
            if (methodMatches && pathMatches) handler = it->Handler;
        }
    }
    // Outside the lock: a handler may look at the requests received.
    return handler ? handler(request) : HttpResponse::Text("not found", 404);
}

// Just How matters here, since the connection code returns before it serializes a silent response;
// the same holds for Dropped().
HttpResponse HttpResponse::NoAnswer() {
    HttpResponse r;
    r.How = Delivery::Silent;
    return r;
}

HttpResponse HttpResponse::Dropped() {
    HttpResponse r;
    r.How = Delivery::Drop;
    return r;
}

// Built as a normal JSON response, because the head and the first part of the body are really
// sent.
HttpResponse HttpResponse::Cut(const QByteArray &body) {
    HttpResponse r = Json(body);
    r.How = Delivery::Cut;
    return r;
}

// Returns a copy made under the lock, so the caller can walk through it while requests keep
// arriving.
QList<HttpRequest> HttpServer::Requests() const {
    QMutexLocker lock(&FMutex);
    return FRequests;
}

int HttpServer::RequestCount() const {
    QMutexLocker lock(&FMutex);
    return int(FRequests.size());
}

// Before the first request this gives an empty HttpRequest, so a test can tell the two apart by
// RequestCount().
HttpRequest HttpServer::LastRequest() const {
    QMutexLocker lock(&FMutex);
    return FRequests.isEmpty() ? HttpRequest() : FRequests.last();
}
