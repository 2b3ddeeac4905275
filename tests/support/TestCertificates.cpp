#include "TestCertificates.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

bool Openssl(const QString &dir, const QStringList &args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": " << p.readAll().toStdString();
        return false;
    }
    return true;
}

void Write(const QString &path, const QByteArray &content) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(content);
}

QByteArray Read(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A key and a certificate signed by the CA, with the extensions given.
void Issue(const QString &dir, const QString &name, const QString &subject, const QString &ca,
           const QByteArray &extensions, const QString &days = QStringLiteral("3")) {
    Write(dir + '/' + name + ".ext", extensions);
    Openssl(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                  subject});
    Openssl(dir, {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key",
                  "-CAcreateserial", "-out", name + ".crt", "-days", days, "-extfile", name + ".ext"});
}

void MakeCa(const QString &dir, const QString &name, const QString &subject) {
    Openssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".crt",
                  "-days", "3", "-subj", subject, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                  "keyUsage=critical,keyCertSign,cRLSign"});
}

} // namespace

const TestCertificates &TestCertificates::Get() {
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zelimo-tls-XXXXXX"));
    FDir = folder.path();
    const QString d = FDir;
    const QByteArray server = "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                              "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    MakeCa(d, "ca", "/CN=Zelimo Test CA");
    MakeCa(d, "otherca", "/CN=Unknown Test CA");
    Issue(d, "server", "/CN=localhost", "ca", server);
    Issue(d, "otherserver", "/CN=localhost", "otherca", server);
    Issue(d, "wronghost", "/CN=outro.invalid", "ca",
          "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:outro.invalid\n");
    Issue(d, "expired", "/CN=localhost", "ca", server, QStringLiteral("-1")); // ends a day before it starts
    Issue(d, "client", "/CN=caixa-teste", "ca", "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n");

    PfxPassword = QByteArray("Z\xe9limo#1"); // "Zélimo#1" in Windows-1252
    Write(d + "/pfx.pass", PfxPassword + '\n');
    Openssl(d, {"pkcs12", "-export", "-in", "client.crt", "-inkey", "client.key", "-certfile", "ca.crt", "-out",
                "client.pfx", "-passout", "file:pfx.pass"});
    Openssl(d, {"pkcs12", "-export", "-legacy", "-in", "client.crt", "-inkey", "client.key", "-certfile", "ca.crt",
                "-out", "client-legacy.pfx", "-passout", "file:pfx.pass"});

    CaCert = d + "/ca.crt";
    ServerCert = d + "/server.crt";
    ServerKey = d + "/server.key";
    ClientCert = d + "/client.crt";
    ClientKey = d + "/client.key";
    ClientPfx = d + "/client.pfx";
    ClientPfxLegacy = d + "/client-legacy.pfx";
    OtherCaServerCert = d + "/otherserver.crt";
    OtherCaServerKey = d + "/otherserver.key";
    WrongHostCert = d + "/wronghost.crt";
    WrongHostKey = d + "/wronghost.key";
    ExpiredCert = d + "/expired.crt";
    ExpiredKey = d + "/expired.key";
}

QSslConfiguration TestCertificates::ServerTls(Server server, Client client) const {
    QString cert = ServerCert, key = ServerKey;
    if (server == Server::OtherCa) cert = OtherCaServerCert, key = OtherCaServerKey;
    if (server == Server::WrongHost) cert = WrongHostCert, key = WrongHostKey;
    if (server == Server::Expired) cert = ExpiredCert, key = ExpiredKey;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(Read(cert), QSsl::Pem));
    tls.setPrivateKey(QSslKey(Read(key), QSsl::Rsa, QSsl::Pem));
    tls.setCaCertificates(QSslCertificate::fromData(Read(CaCert), QSsl::Pem));
    tls.setPeerVerifyMode(client == Client::Required   ? QSslSocket::VerifyPeer
                          : client == Client::Optional ? QSslSocket::QueryPeer
                                                       : QSslSocket::VerifyNone);
    return tls;
}
