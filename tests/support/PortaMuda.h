// A port on 127.0.0.1 that takes connections and never says a word: the kernel completes each handshake
// and nobody reads or writes, as a server that hangs does.
#pragma once

#include <QHostAddress>
#include <QTcpServer>

class PortaMuda {
public:
    PortaMuda() { FServidor.listen(QHostAddress::LocalHost, 0); }
    bool Escutando() const { return FServidor.isListening(); }
    int Porta() const { return FServidor.serverPort(); }

private:
    QTcpServer FServidor;
};
