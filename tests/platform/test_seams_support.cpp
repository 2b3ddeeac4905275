// The test support itself: the per-case program folder, the HTTP test server answering the terminal's kind of
// synchronous client, and the per-case PostgreSQL database.
#include "HttpServer.h"
#include "Paths.h"
#include "PgServer.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

namespace {

// ---- Program folder ---------------------------------------------------------------------------------------

const char *const FolderVariables[] = {"ZELIMO_HOME", "ZELIMO_ROOT", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                       "ZELIMO_KEYFILE"};

// An unset variable and one set to an empty text are different answers here, so a folder that
// restored an unset variable as empty would be caught.
std::optional<QByteArray> Variable(const char *name) {
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

// Planting a value in ZELIMO_ROOT and unsetting ZELIMO_KEYFILE covers both kinds of restore:
// putting an old text back and removing the variable again.
TEST(SeamProgramFolder, PointsEveryVariableIntoAFreshFolderAndRestoresThem) {
    qputenv("ZELIMO_ROOT", "/antes");
    qunsetenv("ZELIMO_KEYFILE");
    // The snapshot is taken after the planting and follows the order of FolderVariables, since the
    // comparison after the block pairs the two lists by index.
    QList<std::optional<QByteArray>> before;
    for (const char *name : FolderVariables)
        before.append(Variable(name));
    QString top;
    {
        TestProgramFolder folder;
        // The parent of Home() stands for the whole tree of the case: the other folders must lie
        // under it, and it must be gone after the block.
        top = QFileInfo(folder.Home()).path();
        EXPECT_EQ(qEnvironmentVariable("ZELIMO_HOME"), folder.Home());
        // ProgramFolder() ends in a slash while Home() does not, so file names can be appended
        // directly to the former only.
        EXPECT_EQ(ProgramFolder(), folder.Home() + QLatin1Char('/'));
        EXPECT_EQ(qEnvironmentVariable("ZELIMO_ROOT"), folder.Root());
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), folder.RuntimeDir());
        EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), folder.ConfigHome());
        EXPECT_EQ(qEnvironmentVariable("ZELIMO_KEYFILE"), folder.KeyFile());
        for (const QString &dir : {folder.Home(), folder.Root(), folder.RuntimeDir(), folder.ConfigHome()}) {
            EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
            EXPECT_TRUE(dir.startsWith(top)) << dir.toStdString();
        }
        // XDG_RUNTIME_DIR is meant for its owner alone; the mask keeps the group and other read
        // bits, and both must be off.
        EXPECT_EQ(QFileInfo(folder.RuntimeDir()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        // KeyFile() is just a path at this point: the variable names it, but the file does not
        // exist until something writes it.
        EXPECT_FALSE(QFileInfo::exists(folder.KeyFile()));
        EXPECT_TRUE(folder.KeyFile().startsWith(top));

        EXPECT_FALSE(folder.Exists(QStringLiteral("Dados/x.txt")));
        // Nothing in this case creates Dados beforehand, so the write has to succeed without any
        // preparation by the caller.
        EXPECT_TRUE(folder.Write(QStringLiteral("Dados/x.txt"), "ação"));
        EXPECT_EQ(folder.Read(QStringLiteral("Dados/x.txt")), QByteArray("ação"));
        EXPECT_EQ(folder.Path(QStringLiteral("Dados/x.txt")),
                  QDir(folder.Home()).filePath(QStringLiteral("Dados/x.txt")));
        EXPECT_TRUE(folder.Exists(QStringLiteral("Dados/x.txt")));
    }
    // Leaving the block ran the folder's destructor, so both the removal of the tree and the
    // restored variables can be seen from here on.
    EXPECT_FALSE(QFileInfo::exists(top));
    for (int i = 0; i < int(std::size(FolderVariables)); ++i)
        EXPECT_EQ(Variable(FolderVariables[i]), before[i]) << FolderVariables[i];
    EXPECT_EQ(qgetenv("ZELIMO_ROOT"), QByteArray("/antes"));
    // The planted value is removed by hand because the environment belongs to the process and
    // would reach the cases that run later.
    qunsetenv("ZELIMO_ROOT");
}

// Both folders are alive at once, and the variables follow the one built last. Destruction runs in
// reverse, b before a, so the restores nest.
TEST(SeamProgramFolder, EachCaseGetsItsOwnFolder) {
    TestProgramFolder a;
    const QString first = a.Home();
    TestProgramFolder b;
    EXPECT_NE(first, b.Home());
    EXPECT_EQ(qEnvironmentVariable("ZELIMO_HOME"), b.Home());
}

// ---- HTTP test server -------------------------------------------------------------------------------------

// The terminal's way of calling a web peer: a synchronous request waiting in a local event loop.
struct SyncReply {
    // Stays 0 when no response arrived, because the missing status attribute converts to 0; the
    // dropped connection below relies on that.
    int Status = 0;
    QByteArray Body;
    QByteArray ContentType;
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
};

// Sends one request and returns when it has finished. The local event loop also delivers the
// socket events of a server living on this thread, which is why such a server can answer while its
// caller waits.
SyncReply Call(QNetworkAccessManager &nam, const QByteArray &method, const QString &url,
               const QByteArray &body = {}, const QByteArray &type = {}) {
    QNetworkRequest request{QUrl(url)};
    if (!type.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    // Bounds the wait: after ten seconds without progress the reply is aborted and still emits
    // finished, so a silent peer cannot hang the test run.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    // Connecting after the request was sent loses nothing, as the reply finishes through events
    // that are handled once the loop runs.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Everything needed is copied out of the reply before it is scheduled for deletion, so the
    // result does not depend on the reply's lifetime.
    SyncReply r;
    r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.Body = reply->readAll();
    r.ContentType = reply->rawHeader("Content-Type");
    r.Error = reply->error();
    reply->deleteLater();
    return r;
}

TEST(SeamHttpServer, AnswersASynchronousClientOnTheSameThread) {
    HttpServer server;
    // The case never chooses a port; zero would mean the server is not listening, and every later
    // call would fail for that reason.
    ASSERT_NE(server.Port(), 0);
    server.On("POST", QStringLiteral("/api/venda"), HttpResponse::Json(R"({"ok":true})", 200));
    // A handler sees the query without its question mark, so a request for /ws/cep?cep=01001000 is
    // answered with "cep cep=01001000".
    server.On("GET", QStringLiteral("/ws/cep"),
              [](const HttpRequest &request) { return HttpResponse::Text("cep " + request.Query.toUtf8()); });
    // The star accepts any method, which the PUT below uses.
    server.On("*", QStringLiteral("/erro"), HttpResponse::Text("falhou", 500));

    QNetworkAccessManager nam;
    const SyncReply posted =
        Call(nam, "POST", server.Url(QStringLiteral("/api/venda")), R"({"numero":"1"})", "application/json");
    EXPECT_EQ(posted.Status, 200);
    EXPECT_EQ(posted.Body, QByteArray(R"({"ok":true})"));
    EXPECT_EQ(posted.ContentType, QByteArray("application/json; charset=utf-8"));

    const SyncReply got = Call(nam, "GET", server.Url(QStringLiteral("/ws/cep?cep=01001000")));
    EXPECT_EQ(got.Status, 200);
    EXPECT_EQ(got.Body, QByteArray("cep cep=01001000"));

    EXPECT_EQ(Call(nam, "PUT", server.Url(QStringLiteral("/erro"))).Status, 500);
    EXPECT_EQ(Call(nam, "GET", server.Url(QStringLiteral("/nada"))).Status, 404);
    EXPECT_EQ(Call(nam, "GET", server.Url(QStringLiteral("/api/venda"))).Status, 404); // wrong method

    // Requests that found no route are recorded too: the POST, the GET, the PUT and the two
    // answered with 404 make five.
    const QList<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].Method, QByteArray("POST"));
    EXPECT_EQ(requests[0].Path, QStringLiteral("/api/venda"));
    EXPECT_EQ(requests[0].Body, QByteArray(R"({"numero":"1"})"));
    // The name is given in lower case here although the client set the header through Qt's own
    // constant.
    EXPECT_EQ(requests[0].Header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(requests[1].Target, QByteArray("/ws/cep?cep=01001000"));
    EXPECT_EQ(requests[1].Path, QStringLiteral("/ws/cep"));
    EXPECT_EQ(requests[2].Method, QByteArray("PUT"));
    EXPECT_EQ(server.LastRequest().Path, QStringLiteral("/api/venda"));
}

// A repeated route replaces the earlier answer. A route holding a query matches only that exact
// target, so x=1 gets its own text while x=2 falls back to the route for the plain path and reads
// "segundo".
TEST(SeamHttpServer, LaterRoutesWinAndFullTargetsMatchTheQuery) {
    HttpServer server;
    server.On("GET", QStringLiteral("/status"), HttpResponse::Text("primeiro"));
    server.On("GET", QStringLiteral("/status"), HttpResponse::Text("segundo"));
    server.On("GET", QStringLiteral("/status?x=1"), HttpResponse::Text("com consulta"));
    QNetworkAccessManager nam;
    EXPECT_EQ(Call(nam, "GET", server.Url(QStringLiteral("/status"))).Body, QByteArray("segundo"));
    EXPECT_EQ(Call(nam, "GET", server.Url(QStringLiteral("/status?x=1"))).Body, QByteArray("com consulta"));
    EXPECT_EQ(Call(nam, "GET", server.Url(QStringLiteral("/status?x=2"))).Body, QByteArray("segundo"));
}

TEST(SeamHttpServer, PeersThatNeverAnswerOrDropTheConnection) {
    HttpServer server;
    server.On("POST", QStringLiteral("/pix/cob"), HttpResponse::NoAnswer());
    server.On("POST", QStringLiteral("/pix/caiu"), HttpResponse::Dropped());
    QNetworkAccessManager nam;
    // Built by hand instead of through Call, whose ten-second limit would make this case slow.
    QNetworkRequest request{QUrl(server.Url(QStringLiteral("/pix/cob")))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setTransferTimeout(200); // the client's own time-out ends the wait
    QNetworkReply *reply = nam.post(request, QByteArray("{}"));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Qt reports an expired transfer time-out as a cancelled operation, which tells this ending
    // apart from a connection closed by the peer.
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    reply->deleteLater();

    const SyncReply dropped =
        Call(nam, "POST", server.Url(QStringLiteral("/pix/caiu")), "{}", "application/json");
    // Just the presence of an error is required, not its code; the status of 0 shows that no
    // response line came back.
    EXPECT_NE(dropped.Error, QNetworkReply::NoError);
    EXPECT_EQ(dropped.Status, 0);
    // The client may send the dropped request again on a new connection before it gives up.
    ASSERT_GE(server.RequestCount(), 2);
    // The first entry and the last are checked rather than fixed positions in between, because a
    // repeated request changes the count but neither end.
    EXPECT_EQ(server.Requests()[0].Path, QStringLiteral("/pix/cob"));
    EXPECT_EQ(server.LastRequest().Path, QStringLiteral("/pix/caiu"));
}

// Raw HTTP over a blocking socket: several requests on one connection, a chunked body, a closing request.
QByteArray Exchange(QTcpSocket &socket, const QByteArray &raw, int responses) {
    socket.write(raw);
    socket.waitForBytesWritten(5000);
    QByteArray received;
    for (int i = 0; i < 100 && received.count("HTTP/1.1 ") < responses; ++i)
        if (socket.waitForReadyRead(100)) received += socket.readAll();
    for (int i = 0; i < 5 && socket.waitForReadyRead(50);)
        received += socket.readAll();
    return received;
}

TEST(SeamHttpServer, OwnThreadServesClientsThatBlockWithoutAnEventLoop) {
    // The blocking waits in Exchange do not run this thread's event loop, so a server sharing the
    // thread would never get to read the request; it needs its own.
    HttpServer server(HttpServer::Thread::Own);
    server.On("POST", QStringLiteral("/eco"),
              [](const HttpRequest &request) { return HttpResponse::Text(request.Body); });

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.Port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Three requests leave in a single write, so the server must find where each one ends. The
    // first is measured by Content-Length, the second joins the chunks "de" and "f" into "def",
    // and the third asks for the connection to be closed.
    const QByteArray received = Exchange(
        socket,
        "POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
        "POST /eco HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nde\r\n1\r\nf\r\n0\r\n\r\n"
        "GET /nada HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        3);
    EXPECT_EQ(received.count("HTTP/1.1 200 OK"), 2) << received.toStdString();
    // The blank line ends the headers, so this also proves that the echoed body starts right after
    // them.
    EXPECT_TRUE(received.contains("\r\n\r\nabc")) << received.toStdString();
    EXPECT_TRUE(received.contains("\r\n\r\ndef")) << received.toStdString();
    EXPECT_TRUE(received.contains("HTTP/1.1 404 Not Found")) << received.toStdString();
    EXPECT_TRUE(received.contains("Connection: close"));
    // The close may already have been noticed inside Exchange, and waitForDisconnected returns
    // false on an unconnected socket; hence the state is tested first.
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(2000));
    ASSERT_EQ(server.RequestCount(), 3);
    EXPECT_EQ(server.Requests()[1].Body, QByteArray("def"));

    // The threaded server answers the synchronous client as well.
    QNetworkAccessManager nam;
    EXPECT_EQ(Call(nam, "POST", server.Url(QStringLiteral("/eco")), "xyz", "text/plain").Body,
              QByteArray("xyz"));
}

// ---- PostgreSQL of the case -------------------------------------------------------------------------------

TEST(SeamPgServer, CreatesAFreshDatabaseAndDropsIt) {
    // Declared outside the block so that the catalogue can still be searched for the name after
    // the server object is gone.
    QString name;
    {
        PgServer pg;
        ASSERT_TRUE(pg.Create());
        name = pg.DatabaseName();
        EXPECT_TRUE(name.startsWith(QStringLiteral("zelimo_")));
        EXPECT_EQ(pg.Address(), qEnvironmentVariable("ZELIMO_TEST_PG"));
        EXPECT_EQ(pg.User(), QStringLiteral("postgres"));
        // Two statements go through one Exec, and the accented text checks that the encoding
        // survives the way in here and the way out through Qt below.
        ASSERT_TRUE(pg.Exec(QStringLiteral("CREATE TABLE prova_texto (id integer primary key, obs text);"
                                           "INSERT INTO prova_texto VALUES (1, 'ação');")));
        QSqlDatabase db = pg.Open(QStringLiteral("seam_pg"));
        ASSERT_TRUE(db.isOpen());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT obs, current_database() FROM prova_texto WHERE id = 1")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ação"));
        // Asking the server itself proves that Open connected to the new database and not to some
        // default one.
        EXPECT_EQ(q.value(1).toString(), name);

        // Created while the first still exists, so the two names have to differ.
        PgServer other;
        ASSERT_TRUE(other.Create());
        EXPECT_NE(other.DatabaseName(), name);
    }
    // Gone with its case, although a connection of the case was still open.
    PgServer probe;
    // The list of databases is shared by the whole PostgreSQL server, so a connection to any other
    // database can look up the dropped name.
    ASSERT_TRUE(probe.Create());
    QSqlDatabase db = probe.Open(QStringLiteral("seam_probe"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(name)));
    // count(*) returns one row even when nothing matches, so a missing row would be an error and
    // not the expected zero.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST(SeamPgServer, LoadsTheServerSchemaWhenTheSourceTreeHasIt) {
    PgServer pg;
    ASSERT_TRUE(pg.Create());
    EXPECT_TRUE(PgServer::SchemaFile().endsWith(QStringLiteral("/db/server-pg.sql")));
    // Without the schema file the case ends here and counts as passed.
    if (!QFileInfo::exists(PgServer::SchemaFile())) return; // nothing to load yet: an empty database
    QSqlDatabase db = pg.Open(QStringLiteral("seam_schema"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(
        QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'")));
    ASSERT_TRUE(q.next());
    EXPECT_GT(q.value(0).toInt(), 0);
}

// The macro demands exactly one non-fatal failure containing the given text. Create must therefore
// report the problem itself and also return false, as a failing EXPECT_FALSE would add a second
// failure.
TEST(SeamPgServer, FailsClearlyWithoutTheServerAddress) {
    const QByteArray saved = qgetenv("ZELIMO_TEST_PG");
    qunsetenv("ZELIMO_TEST_PG");
    EXPECT_NONFATAL_FAILURE(
        {
            PgServer pg;
            EXPECT_FALSE(pg.Create());
        },
        "ZELIMO_TEST_PG is not set");
    // This value is set but has no colon, so it gets past the first check and must fail on its
    // form with the other message.
    qputenv("ZELIMO_TEST_PG", "sem-porta");
    EXPECT_NONFATAL_FAILURE(
        {
            PgServer pg;
            EXPECT_FALSE(pg.Create());
        },
        "host:port");
    // A null array means the variable was not set before; the distinction keeps later cases from
    // finding it set to an empty text.
    if (saved.isNull())
        qunsetenv("ZELIMO_TEST_PG");
    else
        qputenv("ZELIMO_TEST_PG", saved);
}

} // namespace

namespace {

TEST(SeamPrinters, QtTextsAndBytesPrintReadably) {
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("ação")), std::string("\"ação\""));
    // The five bytes are A, CR, LF, C7 and a backslash. The backslash is escaped as well, so an
    // escape in the output cannot be mistaken for literal text.
    EXPECT_EQ(::testing::PrintToString(QByteArray("A\r\n\xC7\\", 5)),
              std::string("\"A\\x0D\\x0A\\xC7\\x5C\""));
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
              std::string("{ \"a\", \"b\" }"));
}

} // namespace
