#include "EncerramentoSinal.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int gPar[2] = {-1, -1};                // [0] written by the handler, [1] read on the interface thread
volatile std::sig_atomic_t gSinal = 0; // the first signal that came
std::atomic<bool> gServido{false};
std::function<void(int)> gPedido;
int gLimiteMs = 15000;
constexpr int cSinais[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void AoSinal(int sinal) {
    if (gSinal != 0) _exit(128 + sinal); // asked twice: at once
    gSinal = sinal;
    const char byte = static_cast<char>(sinal);
    const int guardado = errno;
    [[maybe_unused]] const ssize_t n = write(gPar[0], &byte, 1);
    errno = guardado;
}

// An orderly end that does not finish (a handler stuck in a call that never returns) must not keep the
// process alive: the watch ends it once the bound passes.
void VigiaLimite(int sinal) {
    std::thread([sinal] {
        std::this_thread::sleep_for(std::chrono::milliseconds(gLimiteMs));
        _exit(128 + sinal);
    }).detach();
}

struct sigaction gAcao {};

void Serve() {
    char byte = 0;
    if (read(gPar[1], &byte, 1) != 1 || gServido.exchange(true)) return;
    const int sinal = gSinal;
    VigiaLimite(sinal);
    if (gPedido) gPedido(sinal);
}

} // namespace

void InstalaEncerramentoPorSinal(std::function<void(int sinal)> pedido, int limiteMs) {
    gPedido = std::move(pedido);
    gLimiteMs = limiteMs;
    if (gPar[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPar) != 0) return;
    // Owned by the application object: it lives exactly as long as the loops it wakes.
    auto *aviso = new QSocketNotifier(gPar[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(aviso, &QSocketNotifier::activated, aviso, [] { Serve(); });
    gAcao.sa_handler = AoSinal;
    sigemptyset(&gAcao.sa_mask);
    gAcao.sa_flags = SA_RESTART;
    for (int sinal : cSinais)
        sigaction(sinal, &gAcao, nullptr);
}

void RetomaEncerramentoPorSinal() {
    if (gPar[0] < 0) return;
    for (int sinal : cSinais) {
        struct sigaction atual {};
        if (sigaction(sinal, nullptr, &atual) != 0) continue;
        if ((atual.sa_flags & SA_SIGINFO) || atual.sa_handler != AoSinal) sigaction(sinal, &gAcao, nullptr);
    }
}

bool EncerramentoPedido() {
    return gSinal != 0;
}
