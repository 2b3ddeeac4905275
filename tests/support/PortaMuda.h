// A port on 127.0.0.1 that takes connections and never says a word: the kernel completes each handshake,
// the connections are held open, and nobody reads or writes, as a server that hangs does.
#pragma once

#include <QHostAddress>
#include <QTcpServer>

class PortaMuda {
public:
    PortaMuda() { FServidor.listen(QHostAddress::LocalHost, 0); }
    bool Escutando() const { return FServidor.isListening(); }
    int Porta() const { return FServidor.serverPort(); }
    // Waits for a connection that comes after the ones already taken; True when one came in time. The
    // connections stay open (children of the server) until the port goes.
    bool EsperaConexao(int ms) {
        while (FServidor.hasPendingConnections() || FServidor.waitForNewConnection(0))
            while (FServidor.hasPendingConnections())
                FServidor.nextPendingConnection();
        if (!FServidor.waitForNewConnection(ms)) return false;
        while (FServidor.hasPendingConnections())
            FServidor.nextPendingConnection();
        return true;
    }

private:
    QTcpServer FServidor;
};
