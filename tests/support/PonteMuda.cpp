/*
 * Carries bytes between local clients and a server port, in one thread, until it is told to stop
 * answering. The constructor opens the listening socket and a pipe, then starts Laco, which waits
 * in poll on both and on the two sockets of each client. The destructor writes to the pipe to end
 * the loop and joins the thread before closing them. FSilenciosa may be set by the loop or by the
 * test's thread while both run, hence its atomic type.
 */
#include "PonteMuda.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

sockaddr_in Loopback(int porta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The caller owns the socket returned; on failure it is closed here and the result is -1.
int Conecta(int porta) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Loopback(porta);
    if (s >= 0 && connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) return s;
    if (s >= 0) close(s);
    return -1;
}

// send may take only part of the data, so it repeats from where it stopped. MSG_NOSIGNAL turns a
// write to a closed peer into an error instead of a SIGPIPE that would end the process.
bool EnviaTudo(int s, const char *dados, ssize_t n) {
    while (n > 0) {
        const ssize_t k = send(s, dados, size_t(n), MSG_NOSIGNAL);
        if (k <= 0) return false;
        dados += k;
        n -= k;
    }
    return true;
}

} // namespace

PonteMuda::PonteMuda(int portaDestino) : FDestino(portaDestino) {
    FEscuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t tamanho = sizeof a;
    // Port 0 lets the kernel choose, and getsockname then writes the chosen port into the same
    // structure. The pipe comes last, so a failure at any step leaves only the listening socket to
    // close.
    if (FEscuta < 0 || bind(FEscuta, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(FEscuta, 16) != 0 || getsockname(FEscuta, reinterpret_cast<sockaddr *>(&a), &tamanho) != 0 ||
        pipe2(FParada, O_CLOEXEC) != 0) {
        if (FEscuta >= 0) close(FEscuta);
        FEscuta = -1;
        return;
    }
    FPorta = ntohs(a.sin_port);
    FThread = std::thread([this] { Laco(); });
}

PonteMuda::~PonteMuda() {
    if (FThread.joinable()) {
        // poll waits without a time-out, so this byte is what wakes it; its value is not looked
        // at.
        const char fim = 0;
        (void)!write(FParada[1], &fim, 1);
        FThread.join();
    }
    for (int fd : {FEscuta, FParada[0], FParada[1]})
        if (fd >= 0) close(fd);
}

void PonteMuda::Laco() {
    struct TPar {
        int Cliente;
        int Servidor; // -1 once silent before it was made
    };
    std::vector<TPar> pares;
    std::vector<char> buffer(65536);
    for (;;) {
        // Built again each turn because the pairs change. The pipe is at 0, the listener at 1 and
        // pair i at 2 + 2i and 3 + 2i: pair 1 has its client at 4 and its server at 5.
        std::vector<pollfd> fds{{FParada[0], POLLIN, 0}, {FEscuta, POLLIN, 0}};
        for (const TPar &p : pares) {
            fds.push_back({p.Cliente, POLLIN, 0});
            fds.push_back({p.Servidor, POLLIN, 0}); // a negative fd is skipped by poll
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        std::vector<TPar> vivos;
        for (size_t i = 0; i < pares.size(); ++i) {
            TPar p = pares[i];
            bool fechado = false;
            const short doCliente = fds[2 + 2 * i].revents, doServidor = fds[3 + 2 * i].revents;
            // A hang-up or an error also sets revents; recv then returns 0 or less, which closes
            // the pair.
            if (doCliente) {
                const ssize_t n = recv(p.Cliente, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    fechado = true;
                } else {
                    // An empty trigger would be found in any chunk, hence the first test. Each
                    // chunk is searched alone, so a trigger split between two reads is not seen.
                    if (!FGatilho.isEmpty() &&
                        QByteArray::fromRawData(buffer.data(), n).contains(FGatilho))
                        FSilenciosa = true;
                    if (!FSilenciosa && p.Servidor >= 0) fechado = !EnviaTudo(p.Servidor, buffer.data(), n);
                }
            }
            if (!fechado && p.Servidor >= 0 && doServidor) {
                const ssize_t n = recv(p.Servidor, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    fechado = !FSilenciosa; // a silent bridge keeps its client waiting
                else if (!FSilenciosa)
                    fechado = !EnviaTudo(p.Cliente, buffer.data(), n);
                // When the server ends while the bridge is silent, only its side is closed.
                // Setting -1 takes it out of poll, which would otherwise return at once on every
                // turn.
                if (n <= 0 && !fechado) {
                    close(p.Servidor);
                    p.Servidor = -1;
                }
            }
            if (fechado) {
                close(p.Cliente);
                if (p.Servidor >= 0) close(p.Servidor);
            } else {
                vivos.push_back(p);
            }
        }
        pares = std::move(vivos);
        // New clients join after the walk over the pairs, since the indexes into fds fit only the
        // pairs known when poll was called.
        if (fds[1].revents & POLLIN) {
            const int c = accept4(FEscuta, nullptr, nullptr, SOCK_CLOEXEC);
            // A client whose server cannot be reached gets -1 too: it is held open and unanswered.
            if (c >= 0) pares.push_back({c, FSilenciosa ? -1 : Conecta(FDestino)});
        }
    }
    for (const TPar &p : pares) {
        close(p.Cliente);
        if (p.Servidor >= 0) close(p.Servidor);
    }
}
