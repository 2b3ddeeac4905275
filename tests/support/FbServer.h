// A throw-away Firebird server for the tests of the shared tables database: the Debian server binary on a
// free port of 127.0.0.1, with its own root folder (configuration, security database, lock folder) in a
// temporary folder, so the machine's Firebird and its settings are never touched. Databases it serves are
// files the test puts in Folder(); connections reach them as Database(file) with SYSDBA and Senha().
#pragma once

#include "ServerProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class FbServer {
public:
    // The server shared by the cases of one test program, started on first use. Fails the case (and answers
    // nullptr) when it cannot start.
    static FbServer *Shared();
    ~FbServer();
    FbServer(const FbServer &) = delete;
    FbServer &operator=(const FbServer &) = delete;

    quint16 Port() const { return FPort; }
    QString Folder() const; // where the served files live
    // The "host/port:path" a connection opens for a file in Folder().
    QString Database(const QString &arquivo) const;
    static QString Senha() { return QStringLiteral("masterkey"); }

    // The server stopped (as a service stop: its connections are cut) and started again on the same port and
    // root, for the cases of a till whose server went away; Retoma fails the case when it does not answer.
    void Para();
    bool Retoma();
    // The server held still (SIGSTOP) and let go again (SIGCONT), as a server that hangs: its connections
    // stay open and nothing on them is answered meanwhile. Continua is also run when the server object goes.
    void Suspende();
    void Continua();

private:
    FbServer() = default;
    bool Start();
    bool Sobe(); // runs the server binary and waits for its port

    QTemporaryDir FDir;
    quint16 FPort = 0;
    QString FError;
    QProcessEnvironment FAmbiente;
    ServerProcess FProcesso; // stopped before the folder goes
};
