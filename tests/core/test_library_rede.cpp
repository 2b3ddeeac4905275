// Download, unpacking, version and local address of the self-update steps, against a local HTTP server and
// ZIP files made by the test.
#include "HttpServer.h"
#include "Instalacao.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <quazip.h>
#include <quazipfile.h>

namespace {

// Runs the steps of a self-update on the local machine and checks the files they leave in the
// fixture's Folder. A server inside the test answers BaixaArquivoURL, while CriaZip builds the
// archives handed to ExtraiZip. The refusal cases look at the disk as well as at the returned
// bool, so that a failed step is shown to leave earlier content alone. Download limits come from
// the installation settings, so a test must write them with GravaInstalacao before the call they
// are meant to bound.
class LibraryRede : public ZelimoTest {};

// Writes a ZIP file with the entries (name, content), in order.
bool CriaZip(const QString &arquivo, const QList<QPair<QString, QByteArray>> &entradas) {
    // Entry names go into the archive exactly as given, with no cleaning. The refusal test depends
    // on this to store names that climb out of the folder.
    QuaZip zip(arquivo);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (const auto &[nome, conteudo] : entradas) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome))) return false;
        f.write(conteudo);
        // An archive being created can have one open entry at a time, so this one ends before the
        // next round opens its own.
        f.close();
    }
    // Closing writes the central directory that readers need to find the entries, so the error
    // code is asked for only afterwards.
    zip.close();
    return zip.getZipError() == 0;
}

} // namespace

TEST_F(LibraryRede, BaixaArquivoURLWritesTheWholeAnswer) {
    HttpServer servidor;
    // 300000 bytes cannot fit in one TCP segment, so the body arrives in pieces and a download
    // that kept only the first one would fail the comparison.
    const QByteArray pacote(300000, 'P');
    servidor.On("GET", QStringLiteral("/update/UPDATE.INI"),
                HttpResponse::Text("[VERSAO]\r\nVERSAO=1.0.0.1\r\n"));
    servidor.On("GET", QStringLiteral("/update/Zelimo.zip"),
                HttpResponse::Text(pacote, 200, "application/zip"));
    const QString ini = Folder.Path(QStringLiteral("UPDATE.INI"));
    ASSERT_TRUE(BaixaArquivoURL(servidor.Url(QStringLiteral("/update/UPDATE.INI")), ini));
    EXPECT_EQ(Folder.Read(QStringLiteral("UPDATE.INI")), QByteArray("[VERSAO]\r\nVERSAO=1.0.0.1\r\n"));
    ASSERT_TRUE(
        BaixaArquivoURL(servidor.Url(QStringLiteral("/update/Zelimo.zip")), Folder.Path("Zelimo.zip")));
    EXPECT_EQ(Folder.Read(QStringLiteral("Zelimo.zip")), pacote);
}

TEST_F(LibraryRede, BaixaArquivoURLReadsTheServerEveryTime) {
    HttpServer servidor;
    int versao = 0;
    // The body counts the requests, so the text in the file tells which answer it came from: "1"
    // for the first, "2" for the second.
    servidor.On("GET", QStringLiteral("/UPDATE.INI"), [&versao](const HttpRequest &) {
        HttpResponse r = HttpResponse::Text(QByteArray::number(++versao));
        // This header would let a cache reuse the first answer for an hour. The file would then
        // still hold "1" and the server would have seen one request.
        r.Headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
        return r;
    });
    const QString ini = Folder.Path(QStringLiteral("UPDATE.INI"));
    ASSERT_TRUE(BaixaArquivoURL(servidor.Url(QStringLiteral("/UPDATE.INI")), ini));
    LimpaCacheInternet();
    ASSERT_TRUE(BaixaArquivoURL(servidor.Url(QStringLiteral("/UPDATE.INI")), ini));
    EXPECT_EQ(Folder.Read(QStringLiteral("UPDATE.INI")), QByteArray("2"));
    EXPECT_EQ(servidor.RequestCount(), 2);
}

TEST_F(LibraryRede, BaixaArquivoURLFailuresKeepThePreviousFile) {
    HttpServer servidor;
    servidor.On("GET", QStringLiteral("/erro"), HttpResponse::Text("falha", 500));
    // The part that does arrive is well-formed INI text, so only the early end of the connection
    // tells it from a complete answer.
    servidor.On("GET", QStringLiteral("/cortada"), HttpResponse::Cut("[ZELIMO]\r\nATUAL=9.0.0.0\r\n"));
    ASSERT_TRUE(Folder.Write(QStringLiteral("UPDATE.INI"), "anterior"));
    const QString ini = Folder.Path(QStringLiteral("UPDATE.INI"));
    const QString casos[] = {
        servidor.Url(QStringLiteral("/falta")),    // 404
        servidor.Url(QStringLiteral("/erro")),     // 500
        servidor.Url(QStringLiteral("/cortada")),  // the connection ends before the whole body
        QStringLiteral("http://127.0.0.1:1/nada"), // nobody listening
        QStringLiteral("nao e um endereco"),       // not a URL
    };
    for (const QString &url : casos)
        EXPECT_FALSE(BaixaArquivoURL(url, ini)) << url.toStdString();
    // One check after the loop covers every case, because no download in it succeeds and so none
    // could put the old text back.
    EXPECT_EQ(Folder.Read(QStringLiteral("UPDATE.INI")), QByteArray("anterior"));
    EXPECT_FALSE(
        BaixaArquivoURL(servidor.Url(QStringLiteral("/falta")), Folder.Path("sem/pasta/arquivo.ini")));
}

TEST_F(LibraryRede, BaixaArquivoURLIsBoundedInTimeAndSize) {
    // A peer that answers at once and then drips one byte every 100 ms: each byte resets a silence timer,
    // so only the total deadline ends it.
    QTcpServer gotejador;
    ASSERT_TRUE(gotejador.listen(QHostAddress::LocalHost));
    // The sockets are children of gotejador and nobody deletes them on disconnect, so these
    // pointers stay valid for the timer even after the client has gone. Declaring gota last makes
    // it the first of the three to be destroyed.
    QList<QTcpSocket *> conexoes;
    QTimer gota;
    QObject::connect(&gotejador, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = gotejador.nextPendingConnection()) {
            // The header promises 100000 bytes. At ten bytes a second that takes 10000 seconds, so
            // the answer cannot complete during the test.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            conexoes << s;
        }
    });
    QObject::connect(&gota, &QTimer::timeout, [&] {
        for (QTcpSocket *s : conexoes)
            s->write("x");
    });
    gota.start(100);
    HttpServer servidor;
    servidor.On("GET", QStringLiteral("/grande"), HttpResponse::Text(QByteArray(3 * 1024 * 1024, 'z'), 200));
    ASSERT_TRUE(Folder.Write(QStringLiteral("UPDATE.INI"), "anterior"));
    const QString ini = Folder.Path(QStringLiteral("UPDATE.INI"));

    GravaInstalacao(QString::fromLatin1(Instalacao::DOWNLOAD_TEMPO_MAXIMO), QStringLiteral("1"));
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(BaixaArquivoURL(QStringLiteral("http://127.0.0.1:%1/lento").arg(gotejador.serverPort()), ini));
    // The ceiling of 30 seconds leaves ample room for a slow machine, yet is far below the 10000
    // seconds the peer would need.
    EXPECT_LT(relogio.elapsed(), 30000) << "the whole download is bounded, not only its silences";

    GravaInstalacao(QString::fromLatin1(Instalacao::DOWNLOAD_TAMANHO_MAXIMO), QStringLiteral("2"));
    // The time limit is raised again so that the size limit is what refuses the next download.
    GravaInstalacao(QString::fromLatin1(Instalacao::DOWNLOAD_TEMPO_MAXIMO), QStringLiteral("60"));
    EXPECT_FALSE(BaixaArquivoURL(servidor.Url(QStringLiteral("/grande")), ini)) << "3 MiB over a 2 MiB limit";
    EXPECT_EQ(Folder.Read(QStringLiteral("UPDATE.INI")), QByteArray("anterior"));
    // The same address now succeeds, since 3145728 bytes lie between the limits of 2097152 and
    // 4194304. This ties the refusal above to the setting and not to the server.
    GravaInstalacao(QString::fromLatin1(Instalacao::DOWNLOAD_TAMANHO_MAXIMO), QStringLiteral("4"));
    EXPECT_TRUE(BaixaArquivoURL(servidor.Url(QStringLiteral("/grande")), ini));
    EXPECT_EQ(QFileInfo(ini).size(), 3 * 1024 * 1024);
}

TEST_F(LibraryRede, ExtraiZipUnpacksIntoTheFolderOfTheFile) {
    const QString zip = Folder.Path(QStringLiteral("Update/Zelimo.zip"));
    ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Update"))));
    ASSERT_TRUE(Folder.Write(QStringLiteral("Update/Zelimo"), "antigo"));
    // The entries cover a file that already exists, a folder entry marked by its final slash, and
    // a backslash used as separator. Dados has no entry of its own, so unpacking has to create
    // that folder.
    ASSERT_TRUE(CriaZip(zip, {{QStringLiteral("Zelimo"), "novo executavel"},
                              {QStringLiteral("Relatorios/"), QByteArray()},
                              {QStringLiteral("Relatorios/Caixa.txt"), "relatorio"},
                              {QStringLiteral("Dados\\Leia-me.txt"), "leia"}}));
    ASSERT_TRUE(ExtraiZip(zip));
    EXPECT_EQ(Folder.Read(QStringLiteral("Update/Zelimo")), QByteArray("novo executavel"));
    EXPECT_EQ(Folder.Read(QStringLiteral("Update/Relatorios/Caixa.txt")), QByteArray("relatorio"));
    EXPECT_EQ(Folder.Read(QStringLiteral("Update/Dados/Leia-me.txt")), QByteArray("leia"));
}

TEST_F(LibraryRede, ExtraiZipRefusesEntriesThatLeaveTheFolder) {
    ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Update"))));
    // The second name enters a and then climbs twice, which ends one level above Update. The
    // others climb directly, start at the root, name a drive, or climb with a backslash.
    const QString nomes[] = {QStringLiteral("../fora.txt"), QStringLiteral("a/../../fora.txt"),
                             QStringLiteral("/tmp/fora.txt"), QStringLiteral("C:\\fora.txt"),
                             QStringLiteral("..\\fora.txt")};
    int k = 0;
    for (const QString &nome : nomes) {
        const QString zip = Folder.Path(QStringLiteral("Update/p%1.zip").arg(k++));
        // The harmless entry comes first on purpose: if names were checked one by one while
        // writing, dentro.txt would already be on disk when the bad name is met.
        ASSERT_TRUE(CriaZip(zip, {{QStringLiteral("dentro.txt"), "ok"}, {nome, "fora"}}));
        EXPECT_FALSE(ExtraiZip(zip)) << nome.toStdString();
        EXPECT_FALSE(Folder.Exists(QStringLiteral("Update/dentro.txt"))) << "nothing is written";
        EXPECT_FALSE(Folder.Exists(QStringLiteral("fora.txt")));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/fora.txt")));
}

TEST_F(LibraryRede, ExtraiZipFailsOnMissingOrBrokenFiles) {
    EXPECT_FALSE(ExtraiZip(Folder.Path(QStringLiteral("falta.zip"))));
    // The text starts with the signature of a ZIP entry but has no central directory, so looking
    // at the first bytes alone would not reveal that it is broken.
    ASSERT_TRUE(Folder.Write(QStringLiteral("quebrado.zip"), "PK\x03\x04 isto nao e um zip"));
    EXPECT_FALSE(ExtraiZip(Folder.Path(QStringLiteral("quebrado.zip"))));
}

TEST_F(LibraryRede, VersionAndLocalAddress) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(VersaoExecutavel())
                    .hasMatch())
        << VersaoExecutavel().toStdString();
    // The version is the project's own, so a release that raises it is no longer offered its own update.
    QFile projeto(QStringLiteral(ZELIMO_SOURCE_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(projeto.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch versao =
        QRegularExpression(QStringLiteral("project\\(EmissorDeZelimo VERSION ([0-9.]+)"))
            .match(QString::fromUtf8(projeto.readAll()));
    ASSERT_TRUE(versao.hasMatch());
    EXPECT_EQ(VersaoExecutavel(), versao.captured(1));
    // Text that is not an address gives a null QHostAddress, whose protocol is not IPv4, so the
    // next check also catches an unreadable result.
    const QHostAddress endereco(IPLocal());
    EXPECT_EQ(endereco.protocol(), QAbstractSocket::IPv4Protocol);
    // The expected answer depends on the machine: loopback is right only where no other IPv4
    // address exists, so the test also holds on a computer without a network.
    const bool haOutro = [] {
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return true;
        return false;
    }();
    EXPECT_EQ(endereco.isLoopback(), !haOutro);
}
