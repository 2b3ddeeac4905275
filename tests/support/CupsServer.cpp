/*
 * Runs a private cupsd and captures what it prints, so that printing code can be tested down to
 * the bytes sent. Each raw queue points at a loopback socket where a listener thread turns every
 * connection into one stored job, which the test thread reads under the listener's mutex. The
 * environment is shielded first, then the first call to Shared starts the scheduler and points
 * libcups and child processes at it. Between cases, Settle empties the queues and RestoreDefault
 * puts the default queue back, since the scheduler and its listeners last for the whole program.
 */
#include "CupsServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Capture listener ------------------------------------------------------------------------------------

CaptureListener::CaptureListener() {
    // SOCK_CLOEXEC keeps cupsd and the admin programs, started later from this process, from
    // inheriting the socket and holding the port open.
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    // sin_port stays 0 from the initialiser, so the kernel picks a free port, and getsockname
    // below reads back which one. FPort remains 0 when one of the three calls fails.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(FSocket, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(FSocket, 8) == 0 &&
        ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&a), &n) == 0)
        FPort = ntohs(a.sin_port);
    // Started last, because Run uses the socket at once.
    FThread = std::thread([this] { Run(); });
}

// The thread is joined before the socket is closed, since Run still polls it. An idle thread sees
// FStop within about 100 ms; one that is reading a connection finishes that job first.
CaptureListener::~CaptureListener() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FThread.join();
    ::close(FSocket);
}

void CaptureListener::Run() {
    for (;;) {
        {
            std::lock_guard lock(FMutex);
            if (FStop) return;
        }
        pollfd p{FSocket, POLLIN, 0};
        // The short timeout exists only to return to the FStop check above; a longer one would
        // delay the destructor.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int c = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        {
            std::lock_guard lock(FMutex);
            FReceiving = true;
        }
        QByteArray job;
        char buf[4096];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            // The 10 seconds apply to each wait for more bytes, not to the whole job. A peer that
            // goes silent ends the job with the bytes received so far, and a connection closed
            // without data is stored as an empty job.
            if (::poll(&q, 1, 10000) <= 0) break;
            const ssize_t r = ::read(c, buf, sizeof buf);
            if (r <= 0) break;
            job.append(buf, r);
        }
        ::close(c);
        // The job is stored and FReceiving cleared under one lock, so a caller that sees Idle()
        // turn true after a job also finds that job in FJobs. Settle depends on this when it
        // discards leftovers.
        std::lock_guard lock(FMutex);
        FJobs.append(job);
        FReceiving = false;
        FChanged.notify_all();
    }
}

bool CaptureListener::Idle() {
    std::lock_guard lock(FMutex);
    return !FReceiving;
}

// Only the read position moves; the jobs stay stored. With 3 received and 1 taken, FTaken goes
// from 1 to 3 while JobCount() still answers 3.
void CaptureListener::DiscardReceived() {
    std::lock_guard lock(FMutex);
    FTaken = int(FJobs.size());
}

QByteArray CaptureListener::NextJob(int timeoutMs) {
    std::unique_lock lock(FMutex);
    if (!FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return FJobs.size() > FTaken; }))
        return {};
    return FJobs[FTaken++];
}

int CaptureListener::JobCount() {
    std::lock_guard lock(FMutex);
    return int(FJobs.size());
}

// The count includes jobs already taken or discarded, so atLeast must build on an earlier
// JobCount(): after 2 old jobs, waiting for one more means asking for 3. On timeout the lower
// count is returned.
int CaptureListener::WaitJobCount(int atLeast, int timeoutMs) {
    std::unique_lock lock(FMutex);
    FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return int(FJobs.size()) >= atLeast; });
    return int(FJobs.size());
}

// ---- The machine's printer settings ----------------------------------------------------------------------

namespace {
// The shared test scheduler's address, handed down to the children a test starts.
const char *const cServidorDoPai = "ZELIMO_TESTE_CUPS";
} // namespace

void ResguardaImpressorasDaMaquina() {
    // Static, so the folder outlives this call and the variables below keep naming an existing
    // place until the program ends.
    static QTemporaryDir pasta(QDir::temp().filePath(QStringLiteral("zelimo-impressoras-XXXXXX")));
    if (!pasta.isValid()) return;
    const QString home = pasta.filePath(QStringLiteral("home"));
    const QString cliente = pasta.filePath(QStringLiteral("cups"));
    QDir().mkpath(home + QStringLiteral("/.cups"));
    QDir().mkpath(cliente);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(cliente));
    // A test's child process prints on its parent's test scheduler; any other run starts with no server.
    const QByteArray doPai = qgetenv(cServidorDoPai);
    // libcups takes a value starting with a slash as a Unix socket path. Nothing here creates that
    // socket, so connecting fails instead of falling back to the machine's scheduler.
    qputenv("CUPS_SERVER", !doPai.isEmpty()
                               ? doPai
                               : QFile::encodeName(pasta.filePath(QStringLiteral("sem-servidor.sock"))));
    // LPDEST and PRINTER would override the scheduler's own default queue, and the other two would
    // change the user and encryption of each request.
    for (const char *variavel : {"LPDEST", "PRINTER", "CUPS_USER", "CUPS_ENCRYPTION"})
        qunsetenv(variavel);
}

// ---- Scheduler ------------------------------------------------------------------------------------------

namespace {
// Shared and Running use this one holder. Its destructor runs at normal program exit and stops the
// scheduler.
std::unique_ptr<CupsServer> &ServidorCompartilhado() {
    static std::unique_ptr<CupsServer> servidor;
    return servidor;
}
} // namespace

CupsServer *CupsServer::Shared() {
    std::unique_ptr<CupsServer> &servidor = ServidorCompartilhado();
    // Only one start is attempted. After a failure, later cases fail at once with a null pointer
    // instead of repeating the wait.
    static bool tentou = false;
    if (!tentou) {
        tentou = true;
        servidor.reset(new CupsServer());
        if (!servidor->Start()) {
            // The log is read before the reset below, which deletes the temporary folder holding
            // it.
            ADD_FAILURE() << "cupsd did not start: " << servidor->FError.toStdString() << "\n"
                          << servidor->Log().toStdString();
            servidor.reset();
        }
    }
    if (!servidor) ADD_FAILURE() << "no CUPS scheduler for this test program";
    return servidor.get();
}

CupsServer *CupsServer::Running() {
    return ServidorCompartilhado().get();
}

bool CupsServer::Start() {
    if (!FDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    // The temporary folder is created for its owner alone; without the 0755 below, lp could not
    // pass through it to the spool.
    const QString raiz = FDir.path();
    // cupsd runs its backends as lp: the folders must be reachable and the spool writable by it.
    const passwd *lp = ::getpwnam("lp");
    const bool root = ::geteuid() == 0;
    ::chmod(QFile::encodeName(raiz).constData(), 0755);
    for (const char *pasta : {"spool", "spool/tmp", "cache", "state", "log", "ppd", "ssl"}) {
        const QString p = raiz + QLatin1Char('/') + QLatin1String(pasta);
        QDir().mkpath(p);
        ::chmod(QFile::encodeName(p).constData(), 0775);
        // Only root may give files away, so the group is changed to lp just in that case. Mode
        // 0775 then lets lp write through its group.
        if (root && lp) ::chown(QFile::encodeName(p).constData(), 0, lp->pw_gid);
    }
    ::chmod(QFile::encodeName(raiz + "/spool/tmp").constData(), 01777);
    FPort = ServerProcess::FreePort();
    const QByteArray r = QFile::encodeName(raiz);
    // The open policy without authentication lets Admin run lpadmin and cancel with no password
    // prompt, and the loopback address keeps the scheduler off the network.
    const QByteArray conf = "Listen 127.0.0.1:" + QByteArray::number(FPort) +
                            "\n"
                            "LogLevel warn\nWebInterface No\nBrowsing No\nBrowseLocalProtocols none\n"
                            "DefaultAuthType None\nDefaultEncryption Never\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                            "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // Everything cupsd writes goes under the temporary root, while its backends and data come from
    // the installed package.
    const QByteArray files = "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r +
                             "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r +
                             "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                             "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\nServerBin /usr/lib/cups\n"
                             "DataDir /usr/share/cups\nFileDevice No\n";
    if (!WriteWholeFile(raiz + "/cupsd.conf", conf) || !WriteWholeFile(raiz + "/cups-files.conf", files)) {
        FError = QStringLiteral("cannot write the configuration");
        return false;
    }
    QProcess cupsd;
    cupsd.setProgram(QStringLiteral("/usr/sbin/cupsd"));
    // -f keeps cupsd in the foreground, so FProcesso holds the scheduler itself and can stop it,
    // rather than a parent that exits after forking.
    cupsd.setArguments({"-f", "-c", raiz + "/cupsd.conf", "-s", raiz + "/cups-files.conf"});
    cupsd.setStandardOutputFile(raiz + "/log/stdout");
    cupsd.setStandardErrorFile(raiz + "/log/stderr");
    if (!FProcesso.Start(cupsd)) {
        FError = QStringLiteral("cannot run /usr/sbin/cupsd (packages cups, cups-daemon)");
        return false;
    }
    if (!FProcesso.WaitForPort(FPort)) {
        FError = QStringLiteral("cupsd does not answer on port %1").arg(FPort);
        return false;
    }
    // Set only once cupsd answers. The variables serve child processes; cupsSetServer is also
    // needed because libcups may already have cached a server for this thread.
    qputenv("CUPS_SERVER", Address().toUtf8());
    qputenv(cServidorDoPai, Address().toUtf8());
    cupsSetServer(Address().toUtf8().constData());
    return true;
}

// Clearing the list joins each capture thread. FDir is declared first and so destroyed last, after
// cupsd has stopped using the folder.
CupsServer::~CupsServer() {
    FProcesso.Stop(); // the scheduler ends before its listeners go
    FListeners.clear();
}

QString CupsServer::Address() const {
    return QStringLiteral("127.0.0.1:%1").arg(FPort);
}

bool CupsServer::Admin(const QString &program, const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), Address());
    p.setProcessEnvironment(env);
    p.start(program, QStringList{QStringLiteral("-h"), Address()} + args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        FError = QStringLiteral("%1 %2: %3")
                     .arg(program, args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

CaptureListener *CupsServer::AddRawQueue(const QString &name, bool makeDefault) {
    // Created before the queue, because its port is part of the device address. FListeners owns
    // it, so the returned pointer is valid until the server is destroyed.
    auto listener = std::make_shared<CaptureListener>();
    if (!Admin(QStringLiteral("lpadmin"),
               {"-p", name, "-E", "-v", QStringLiteral("socket://127.0.0.1:%1").arg(listener->Port()), "-m",
                "raw"})) {
        ADD_FAILURE() << FError.toStdString();
        return nullptr;
    }
    FQueuePorts.insert(name, listener->Port());
    if (makeDefault && !SetDefault(name)) {
        ADD_FAILURE() << FError.toStdString();
        return nullptr;
    }
    FListeners.append(listener);
    return listener.get();
}

QString CupsServer::DefaultQueue() const {
    cups_dest_t *destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destino) return {};
    // Copied before cupsFreeDests releases the structure that holds the name.
    const QString nome = QString::fromUtf8(destino->name);
    cupsFreeDests(1, destino);
    return nome;
}

bool CupsServer::SetDefault(const QString &name) {
    return Admin(QStringLiteral("lpadmin"), {"-d", name});
}

bool CupsServer::RestoreDefault(const QString &name) {
    const QString atual = DefaultQueue();
    if (atual == name) return true;
    if (!name.isEmpty()) return SetDefault(name);
    if (!Admin(QStringLiteral("lpadmin"), {"-x", atual})) return false;
    // The recorded port leads the recreated queue to its old listener, so pointers handed out by
    // AddRawQueue go on receiving its jobs.
    if (FQueuePorts.contains(atual) &&
        !Admin(QStringLiteral("lpadmin"),
               {"-p", atual, "-E", "-v",
                QStringLiteral("socket://127.0.0.1:%1").arg(FQueuePorts.value(atual)), "-m", "raw"}))
        return false;
    return DefaultQueue().isEmpty();
}

bool CupsServer::Settle() {
    const auto ativos = [] {
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        return n;
    };
    if (ativos() > 0 && !Admin(QStringLiteral("cancel"), {"-a"})) return false;
    // A job cancelled while its backend was sending still reaches its listener, in part.
    QDeadlineTimer prazo(10000);
    for (;;) {
        // The scheduler is asked before the listeners: once it has no active job, what remains is
        // only data a listener is still reading.
        bool ocioso = ativos() <= 0;
        for (const auto &listener : FListeners)
            ocioso = ocioso && listener->Idle();
        if (ocioso) break;
        if (prazo.hasExpired()) {
            FError = QStringLiteral("the print jobs of the case did not settle");
            return false;
        }
        QThread::msleep(20);
    }
    for (const auto &listener : FListeners)
        listener->DiscardReceived();
    return true;
}

QString CupsServer::Log() const {
    QString texto;
    // cupsd's early messages, such as configuration errors, can reach stderr before the error log
    // is open. A file that cannot be opened is skipped.
    for (const char *log : {"/log/error_log", "/log/stderr"}) {
        QFile f(FDir.path() + QLatin1String(log));
        if (f.open(QIODevice::ReadOnly)) texto += QString::fromLocal8Bit(f.readAll());
    }
    return texto;
}
