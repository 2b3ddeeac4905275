// The card-payment manager's stand-in as a child process of a test case: it answers the exchange files of one
// base folder by a scenario (see tests/standin/tef_standin.cpp) and records each request it took.
#pragma once

#include "Paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

class TefStandin {
public:
    TefStandin(const QString &base, const QByteArray &cenario) {
        // One manager answers the exchange folders at a time: the one before this (a fixture that starts the
        // next while still holding it) stops first, so it never takes or answers this one's requests.
        if (FAtivo) FAtivo->Para();
        FAtivo = this;
        QFile f(FDir.filePath(QStringLiteral("cenario.txt")));
        if (f.open(QIODevice::WriteOnly)) f.write(cenario);
        f.close();
        FLog = FDir.filePath(QStringLiteral("pedidos.log"));
        FProcesso.start(QStringLiteral(ZELIMO_TEF_STANDIN), {base, f.fileName(), FLog});
        FProcesso.waitForStarted(5000);
    }
    ~TefStandin() {
        Para();
        if (FAtivo == this) FAtivo = nullptr;
    }
    TefStandin(const TefStandin &) = delete;
    TefStandin &operator=(const TefStandin &) = delete;

    // The dial manager's exchange folder of the till ("C:\\Tef_Dial\\" under the root folder) with its
    // request and reply folders made: the base the stand-in answers.
    static QString PastaDial() {
        const QString base = NativePath(QStringLiteral("C:\\Tef_Dial\\"));
        QDir().mkpath(base + QStringLiteral("Req"));
        QDir().mkpath(base + QStringLiteral("Resp"));
        return base;
    }

    // Every request taken so far, as its lines without line ends.
    QList<QStringList> Pedidos() const {
        QList<QStringList> pedidos;
        QFile f(FLog);
        if (!f.open(QIODevice::ReadOnly)) return pedidos;
        for (QByteArray linha : f.readAll().split('\n')) {
            if (linha.endsWith('\r')) linha.chop(1);
            if (linha.startsWith("== "))
                pedidos.append(QStringList());
            else if (!linha.isEmpty() && !pedidos.isEmpty())
                pedidos.last() << QString::fromLatin1(linha);
        }
        return pedidos;
    }
    // Waits until n requests were taken.
    bool EsperaPedidos(int n, int ms = 10000) const {
        QDeadlineTimer prazo(ms);
        while (Pedidos().size() < n && !prazo.hasExpired())
            QThread::msleep(20);
        return Pedidos().size() >= n;
    }

private:
    void Para() {
        if (FProcesso.state() == QProcess::NotRunning) return;
        FProcesso.kill();
        FProcesso.waitForFinished(5000);
    }

    static inline TefStandin *FAtivo = nullptr; // the one answering now
    QTemporaryDir FDir;
    QString FLog;
    QProcess FProcesso;
};
