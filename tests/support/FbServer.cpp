/*
 * Runs a private Firebird server for a test program. Shared() creates it once; Start() builds a
 * root folder, writes the configuration and sets the administrator's password, and then Sobe()
 * launches the binary and waits for its port. Para() and Retoma() stop and relaunch it on that
 * same root, port and environment, while Suspende() and Continua() merely freeze and thaw the
 * process. Steps that fail leave their reason in FError, which Shared() and Retoma() put in the
 * test failure.
 */
#include "FbServer.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Both paths name the 3.0 layout, so a move to another Firebird release has to change them
// together, along with the security3.fdb name used in Start().
const char *const cRaizFirebird = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char *const cSegurancaInstalada = "/var/lib/firebird/3.0/system/security3.fdb";

} // namespace

FbServer *FbServer::Shared() {
    static std::unique_ptr<FbServer> servidor;
    static bool tentou = false;
    // The attempt is marked before it is made, so a failed start is not repeated for each case;
    // later callers get nullptr and a failure of their own at once.
    if (!tentou) {
        tentou = true;
        servidor.reset(new FbServer());
        if (!servidor->Start()) {
            ADD_FAILURE() << "the Firebird server did not start: " << servidor->FError.toStdString();
            servidor.reset();
        }
    }
    if (!servidor) ADD_FAILURE() << "no Firebird server for this test program";
    return servidor.get();
}

QString FbServer::Folder() const {
    return FDir.path() + QStringLiteral("/db");
}

QString FbServer::Database(const QString &arquivo) const {
    return QStringLiteral("127.0.0.1/%1:%2").arg(FPort).arg(arquivo);
}

bool FbServer::Start() {
    if (!FDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    const QString raiz = FDir.path();
    const QString instalada = QString::fromLatin1(cRaizFirebird);
    if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")) ||
        !QFile::exists(QLatin1String(cSegurancaInstalada))) {
        FError = QStringLiteral("no /usr/sbin/firebird or security database (package firebird3.0-server)");
        return false;
    }
    for (const char *pasta : {"db", "lock", "tmp"})
        QDir().mkpath(raiz + QLatin1Char('/') + QLatin1String(pasta));
    // The server's root: the installed engine, plugins and messages, our own configuration and users.
    for (const char *item : {"UDF", "lib", "plugins", "firebird.msg", "plugins.conf"})
        QFile::link(instalada + QLatin1Char('/') + QLatin1String(item),
                    raiz + QLatin1Char('/') + QLatin1String(item));
    // The character sets' module is taken only as a file of the root's own, not through a link.
    QDir().mkpath(raiz + QStringLiteral("/intl"));
    // These are copied where the items above are linked, for the reason just given.
    for (const char *item : {"libfbintl.so", "fbintl.conf"})
        QFile::copy(instalada + QStringLiteral("/intl/") + QLatin1String(item),
                    raiz + QStringLiteral("/intl/") + QLatin1String(item));
    const QString seguranca = raiz + QStringLiteral("/security3.fdb");
    if (!QFile::copy(QLatin1String(cSegurancaInstalada), seguranca)) {
        FError = QStringLiteral("cannot copy the security database");
        return false;
    }
    // QFile::copy carries over the source's permissions, so the owner's read and write access is
    // set explicitly; isql has to write the password into this copy.
    QFile::setPermissions(seguranca, QFile::ReadOwner | QFile::WriteOwner);
    // Chosen before the configuration is written, because the same number goes into it, into
    // Database() and into the wait for the port.
    FPort = ServerProcess::FreePort();
    // The three Srp settings must agree with the "using plugin Srp" in the user script; a user
    // made by another plugin could not log in here.
    const QByteArray conf =
        "RemoteServicePort = " + QByteArray::number(FPort) +
        "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = " + QFile::encodeName(seguranca) +
        "\nAuthServer = Srp\nAuthClient = Srp\nUserManager = Srp\nWireCrypt = Enabled\n"
        "ServerMode = Super\nDatabaseAccess = Full\n"
        // A deadlock between two tills' bookings is broken after one second instead of ten.
        "DeadlockTimeout = 1\n";
    // "create or alter" makes the script work whether or not the copied database already has a
    // SYSDBA.
    if (!WriteWholeFile(raiz + QStringLiteral("/firebird.conf"), conf) ||
        !WriteWholeFile(raiz + QStringLiteral("/usuarios.sql"), "create or alter user SYSDBA password '" +
                                                                    Senha().toLatin1() +
                                                                    "' using plugin Srp;\ncommit;\n")) {
        FError = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Kept as a member because Sobe() needs it again at each restart. FIREBIRD turns both isql and
    // the server to the private root.
    FAmbiente = QProcessEnvironment::systemEnvironment();
    FAmbiente.insert(QStringLiteral("FIREBIRD"), raiz);
    FAmbiente.insert(QStringLiteral("FIREBIRD_LOCK"), raiz + QStringLiteral("/lock"));
    FAmbiente.insert(QStringLiteral("FIREBIRD_TMP"), raiz + QStringLiteral("/tmp"));
    // The administrator's password in the new security database, through the embedded engine.
    QProcess isql;
    isql.setProcessEnvironment(FAmbiente);
    // The database is a bare path without a host, so no server is needed yet. This runs before
    // Sobe(), while no server has the file open.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), seguranca,
                QStringLiteral("-i"), raiz + QStringLiteral("/usuarios.sql")});
    // False from the wait covers both a program that could not be started and one still running
    // after 30 seconds.
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0) {
        FError =
            QStringLiteral("isql-fb could not set the password: ") + QString::fromLocal8Bit(isql.readAll());
        return false;
    }
    return Sobe();
}

bool FbServer::Sobe() {
    const QString raiz = FDir.path();
    QProcess servidor;
    servidor.setProcessEnvironment(FAmbiente);
    servidor.setProgram(QStringLiteral("/usr/sbin/firebird"));
    servidor.setWorkingDirectory(raiz);
    // Append keeps the log of the earlier run when Retoma() starts the server again.
    servidor.setStandardOutputFile(raiz + QStringLiteral("/server.log"), QIODevice::Append);
    servidor.setStandardErrorFile(raiz + QStringLiteral("/server.log"), QIODevice::Append);
    if (!FProcesso.Start(servidor)) {
        FError = QStringLiteral("cannot run /usr/sbin/firebird");
        return false;
    }
    if (FProcesso.WaitForPort(FPort)) return true;
    FError = QStringLiteral("the server does not answer on port %1").arg(FPort);
    return false;
}

// The folder, port and environment stay, so Retoma() brings back the same databases at the same
// address.
void FbServer::Para() {
    FProcesso.Stop();
}

bool FbServer::Retoma() {
    if (Sobe()) return true;
    ADD_FAILURE() << "the Firebird server did not start again: " << FError.toStdString();
    return false;
}

// SIGSTOP cannot be caught or ignored, so the process freezes without closing its sockets, and
// clients wait instead of seeing a lost connection.
void FbServer::Suspende() {
    if (!FProcesso.Signal(SIGSTOP)) ADD_FAILURE() << "the Firebird server could not be held still";
}

void FbServer::Continua() {
    FProcesso.Signal(SIGCONT);
}

// Members go in reverse order of declaration, so FProcesso must stay declared after FDir.
FbServer::~FbServer() = default;
