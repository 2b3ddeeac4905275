// A server process the tests start beside them (the Firebird server, the CUPS scheduler): run detached, known
// to be up once it accepts on its port of 127.0.0.1, and stopped with the object (SIGTERM, then SIGKILL
// after five seconds). Detached, it is no child of the test program: it never waits on the program's pipes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QProcess;

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // A port of 127.0.0.1 the system finds free at the time of the call.
    static quint16 FreePort();

    // Runs the process as it is set up (program, arguments, environment, output files); false when it cannot
    // run.
    bool Start(QProcess &process);
    // Waits up to ten seconds for the process to accept on the port; false when it ended or did not answer.
    bool WaitForPort(quint16 port) const;
    // Ends the process, when one runs (one held stopped is let go on first, so it can end).
    void Stop();
    // Sends the signal to the running process; false when none runs.
    bool Signal(int signal) const;

private:
    qint64 FPid = 0;
};

// The file written whole with the text; true when every byte is written.
bool WriteWholeFile(const QString &file, const QByteArray &text);
