// A bridge on 127.0.0.1 to a server port that forwards both ways until it goes silent: from then on every
// connection through it, open or new, is held open, what comes is read and dropped, and nothing is answered,
// as a server whose machine still acknowledges packets but that never answers again. It goes silent when told,
// or when a client sends a text holding the trigger (a statement naming its table: the connection and the
// statements before it are answered).
#pragma once

#include <atomic>
#include <QByteArray>
#include <thread>

class PonteMuda {
public:
    explicit PonteMuda(int portaDestino);
    ~PonteMuda();
    PonteMuda(const PonteMuda &) = delete;
    PonteMuda &operator=(const PonteMuda &) = delete;

    bool Escutando() const { return FEscuta >= 0; }
    int Porta() const { return FPorta; }
    // Silent from the first client bytes that hold gatilho (that chunk is not forwarded). Call before use.
    void SilenciaAo(const QByteArray &gatilho) { FGatilho = gatilho; }
    void Silencia() { FSilenciosa = true; }
    bool Silenciosa() const { return FSilenciosa; }

private:
    void Laco();

    int FDestino;
    int FEscuta = -1;
    int FPorta = 0;
    int FParada[2] = {-1, -1};
    QByteArray FGatilho;
    std::atomic<bool> FSilenciosa{false};
    std::thread FThread;
};
