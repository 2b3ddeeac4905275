#include "ServerProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <sys/socket.h>
#include <unistd.h>

quint16 ServerProcess::FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    quint16 porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

bool ServerProcess::Start(QProcess &process) {
    return process.startDetached(&FPid);
}

bool ServerProcess::WaitForPort(quint16 port) const {
    for (int i = 0; i < 100; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (s.waitForConnected(100)) return true;
        if (FPid <= 0 || ::kill(pid_t(FPid), 0) != 0) break; // it ended
        ::usleep(100000);
    }
    return false;
}

void ServerProcess::Stop() {
    if (FPid <= 0) return;
    ::kill(pid_t(FPid), SIGTERM);
    ::kill(pid_t(FPid), SIGCONT);
    for (int i = 0; i < 50 && ::kill(pid_t(FPid), 0) == 0; ++i)
        ::usleep(100000);
    if (::kill(pid_t(FPid), 0) == 0) ::kill(pid_t(FPid), SIGKILL);
    FPid = 0;
}

bool ServerProcess::Signal(int signal) const {
    return FPid > 0 && ::kill(pid_t(FPid), signal) == 0;
}

bool WriteWholeFile(const QString &file, const QByteArray &text) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}
