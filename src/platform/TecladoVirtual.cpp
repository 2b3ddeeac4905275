#include "TecladoVirtual.h"

#include "Instalacao.h"
#include "Paths.h"

#include <csignal>
#include <QProcess>
#include <QWidget>

namespace {

class TLancadorProcesso : public TLancadorTeclado {
public:
    bool Inicia(const QString &programa, const QStringList &argumentos, const QString &pasta,
                qint64 &pid) override {
        return QProcess::startDetached(programa, argumentos, pasta, &pid);
    }
    void Encerra(qint64 pid) override {
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
};

TLancadorProcesso gLancadorProcesso;
TLancadorTeclado *gLancador = nullptr;
qint64 gPidTeclado = 0;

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
