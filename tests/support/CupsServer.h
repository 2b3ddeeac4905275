// A throw-away CUPS scheduler for the printing tests: cupsd on a free port of 127.0.0.1 with its own server
// root, spool, cache and logs in a temporary folder (the machine's CUPS and its settings are never touched),
// raw queues on socket:// devices whose listeners capture the bytes of each job, and CUPS_SERVER pointing
// the process's libcups at it. cupsd runs its backends as the lp user, also when the tests run as root.
#pragma once

#include "ServerProcess.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <thread>

// A printer on a socket: each connection's bytes, until the peer closes, are one job.
class CaptureListener {
public:
    CaptureListener();
    ~CaptureListener();
    CaptureListener(const CaptureListener &) = delete;
    CaptureListener &operator=(const CaptureListener &) = delete;

    quint16 Port() const { return FPort; }
    // Waits for the next job not yet taken; empty when none came in time.
    QByteArray NextJob(int timeoutMs = 15000);
    int JobCount();
    // The job count once it reaches atLeast, or when the time runs out (the scheduler delivers jobs on its own
    // time, after the print call returned).
    int WaitJobCount(int atLeast, int timeoutMs = 15000);
    // Whether no job is coming in right now.
    bool Idle();
    // Every job received so far counted as taken: the next case waits for jobs of its own.
    void DiscardReceived();

private:
    void Run();

    int FSocket = -1;
    quint16 FPort = 0;
    bool FStop = false;
    bool FReceiving = false;
    std::mutex FMutex;
    std::condition_variable FChanged;
    QList<QByteArray> FJobs;
    int FTaken = 0;
    std::thread FThread;
};

// Shields the test program (and every process it starts) from the user's and the machine's printer settings:
// a home and a CUPS client folder of the run's own (no ~/.cups/lpoptions, no /etc/cups/lpoptions or
// client.conf, so no personal default printer), no LPDEST or PRINTER, and no CUPS server until a case starts
// the shared scheduler (CUPS_SERVER at a socket nothing listens on: the machine's printers are never seen).
// Called by the test main before anything prints; the folder lives until the run ends.
void ResguardaImpressorasDaMaquina();

class CupsServer {
public:
    // The scheduler shared by the cases of one test program, started on first use. Fails the case (and
    // answers nullptr) when it cannot start.
    static CupsServer *Shared();
    // The shared scheduler when a case of this program has started it, else nullptr (never starts it).
    static CupsServer *Running();
    ~CupsServer();
    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;

    QString Address() const; // "127.0.0.1:PORT"
    QString Error() const { return FError; }
    // lpadmin, cupsdisable, cupsreject … against this scheduler; true on exit code 0.
    bool Admin(const QString &program, const QStringList &args);
    // A raw queue on a new capture listener (the scheduler keeps it until the end).
    CaptureListener *AddRawQueue(const QString &name, bool makeDefault = false);
    // The scheduler's default queue, empty with none.
    QString DefaultQueue() const;
    bool SetDefault(const QString &name);
    // The default put back as a case found it: that queue made the default again, or, when there was none,
    // the default queue removed and added anew as an ordinary queue on its same listener (the scheduler
    // cannot unset a default otherwise). True when the default is as it was.
    bool RestoreDefault(const QString &name);
    // The jobs a case left behind gone: those still queued cancelled, those delivered or on their way to a
    // listener received and counted as taken. True when it settled in time.
    bool Settle();
    // The error log of the scheduler (for failure messages).
    QString Log() const;

private:
    CupsServer() = default;
    bool Start();

    QTemporaryDir FDir;
    quint16 FPort = 0;
    QString FError;
    QList<std::shared_ptr<CaptureListener>> FListeners;
    QHash<QString, quint16> FQueuePorts; // each raw queue's listener
    ServerProcess FProcesso;
};
