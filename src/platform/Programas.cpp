#include "Programas.h"

#include "Paths.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <QFile>
#include <QStandardPaths>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TExecutaPrograma &Executa() {
    static TExecutaPrograma executa;
    return executa;
}

// A pipe whose ends close by themselves however the start ends (and at the exec, in the started program).
struct TCano {
    int Fd[2] = {-1, -1};
    bool Abre() { return ::pipe2(Fd, O_CLOEXEC) == 0; }
    void Fecha(int ponta) {
        if (Fd[ponta] >= 0) ::close(Fd[ponta]);
        Fd[ponta] = -1;
    }
    ~TCano() {
        Fecha(0);
        Fecha(1);
    }
};

// Reads a whole value from a pipe; false at its end before the value, or on an error.
template <typename T> bool LeCano(int fd, T &valor) {
    auto *p = reinterpret_cast<char *>(&valor);
    size_t lido = 0;
    while (lido < sizeof valor) {
        const ssize_t n = ::read(fd, p + lido, sizeof valor - lido);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        lido += size_t(n);
    }
    return true;
}

// In the started program's process, between its fork and its exec: async-signal-safe calls only. Every
// descriptor above the standard ones is closed by the exec (not here, so that the start's pipe still tells
// the terminal when the exec itself failed); the file-size limit signal, which the terminal ignores to tell
// the operator of a full file itself, and the signal mask go back to the system's defaults.
void PreparaFilho() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        // A kernel without close_range: each possible descriptor in turn.
        rlimit limite{};
        const rlim_t fim = ::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY
                               ? limite.rlim_cur
                               : 65536;
        for (rlim_t fd = 3; fd < fim; ++fd)
            ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    }
    struct sigaction padrao {};
    padrao.sa_handler = SIG_DFL;
    ::sigaction(SIGXFSZ, &padrao, nullptr);
    sigset_t nenhum;
    sigemptyset(&nenhum);
    ::sigprocmask(SIG_SETMASK, &nenhum, nullptr);
}

void Escreve(int fd, const void *valor, size_t tamanho) {
    while (::write(fd, valor, tamanho) < 0 && errno == EINTR) {
    }
}

} // namespace

bool IniciaPrograma(const QString &programa, const QStringList &argumentos, const QString &pasta,
                    qint64 *pid) {
    // Everything the new process needs is made before the fork: after it, nothing may allocate.
    const QString caminho =
        programa.contains(QLatin1Char('/')) ? programa : QStandardPaths::findExecutable(programa);
    if (caminho.isEmpty()) return false;
    const QByteArray executavel = QFile::encodeName(caminho);
    std::vector<QByteArray> textos{executavel};
    for (const QString &a : argumentos)
        textos.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    const QByteArray diretorio = QFile::encodeName(pasta);

    // As a detached start does: the program is the child of a child that ends at once, in a session of its
    // own, so it outlives the terminal and is never left for it to reap. One pipe brings its id, the other
    // the error of an exec that failed (nothing at all when the exec succeeded).
    TCano id, falha;
    if (!id.Abre() || !falha.Abre()) return false;
    const pid_t meio = ::fork();
    if (meio < 0) return false;
    if (meio == 0) {
        ::setsid();
        const pid_t neto = ::fork();
        if (neto == 0) {
            PreparaFilho();
            if (!diretorio.isEmpty() && ::chdir(diretorio.constData()) != 0) {
                // As before: a folder that is not there leaves the program in the terminal's.
            }
            ::execv(executavel.constData(), argv.data());
            const int erro = errno;
            Escreve(falha.Fd[1], &erro, sizeof erro);
            ::_exit(127);
        }
        Escreve(id.Fd[1], &neto, sizeof neto);
        ::_exit(neto < 0 ? 1 : 0);
    }
    id.Fecha(1);
    falha.Fecha(1);
    int situacao = 0;
    while (::waitpid(meio, &situacao, 0) < 0 && errno == EINTR) {
    }
    pid_t neto = -1;
    if (!LeCano(id.Fd[0], neto) || neto <= 0) return false;
    int erro = 0;
    if (LeCano(falha.Fd[0], erro)) return false;
    if (pid) *pid = neto;
    return true;
}

TExecutaPrograma SetExecutaPrograma(TExecutaPrograma executa) {
    TExecutaPrograma anterior = std::move(Executa());
    Executa() = std::move(executa);
    return anterior;
}

bool ExecutaPrograma(const QString &programa, const QStringList &argumentos) {
    if (Executa()) return Executa()(programa, argumentos);
    return IniciaPrograma(programa, argumentos, ExtractFileDir(programa));
}
