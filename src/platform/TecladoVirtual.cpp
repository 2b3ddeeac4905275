#include "TecladoVirtual.h"

#include "Instalacao.h"
#include "Paths.h"
#include "Programas.h"

#include <csignal>
#include <QFile>
#include <QProcess>
#include <QWidget>

namespace {

// The program name (no folder) a running process was started as, empty when it is gone.
QByteArray NomePrograma(qint64 pid) {
    QFile arquivo(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    const QByteArray argv0 = arquivo.readAll().split('\0').value(0);
    return argv0.mid(argv0.lastIndexOf('/') + 1);
}

class TLancadorProcesso : public TLancadorTeclado {
public:
    bool Inicia(const QString &programa, const QStringList &argumentos, const QString &pasta,
                qint64 &pid) override {
        if (!IniciaPrograma(programa, argumentos, pasta, &pid)) return false;
        const QByteArray nome = QFile::encodeName(programa);
        FNome = nome.mid(nome.lastIndexOf('/') + 1);
        return true;
    }
    void Encerra(qint64 pid) override {
        // A keyboard the operator already closed may have left its id to another process: only a process
        // still running the keyboard program is asked to end.
        if (pid > 0 && !FNome.isEmpty() && NomePrograma(pid) == FNome)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        FNome.clear();
    }

private:
    QByteArray FNome;
};

TLancadorProcesso gLancadorProcesso;
TLancadorTeclado *gLancador = nullptr;
qint64 gPidTeclado = 0;

// The keyboard this terminal started does not outlive it.
struct TFimPrograma {
    ~TFimPrograma() {
        if (!gLancador && gPidTeclado != 0) gLancadorProcesso.Encerra(gPidTeclado);
    }
} gFimPrograma;

TLancadorTeclado &Lancador() {
    return gLancador ? *gLancador : gLancadorProcesso;
}

} // namespace

TLancadorTeclado *SetLancadorTeclado(TLancadorTeclado *lancador) {
    TLancadorTeclado *anterior = gLancador;
    gLancador = lancador;
    return anterior;
}

QStringList ComandoTecladoVirtual() {
    return QProcess::splitCommand(LeInstalacao(QLatin1String(Instalacao::TECLADO_VIRTUAL)).trimmed());
}

bool AbreTecladoVirtual(QWidget *foco) {
    FechaTecladoVirtual();
    QStringList comando = ComandoTecladoVirtual();
    bool iniciado = false;
    if (!comando.isEmpty()) {
        const QString programa = comando.takeFirst();
        qint64 pid = 0;
        iniciado = Lancador().Inicia(programa, comando, ProgramFolder(), pid);
        if (iniciado) gPidTeclado = pid;
    }
    if (foco) foco->setFocus();
    return iniciado;
}

void FechaTecladoVirtual() {
    if (gPidTeclado == 0) return;
    const qint64 pid = gPidTeclado;
    gPidTeclado = 0;
    Lancador().Encerra(pid);
}

bool TecladoVirtualAberto() {
    return gPidTeclado != 0;
}

qint64 PidTecladoVirtual() {
    return gPidTeclado;
}
