// The on-screen keyboard of the touch dialogs: an outside program, named by the installation setting
// [INSTALACAO] TECLADO_VIRTUAL (program and its arguments; default "onboard"), started from the program
// folder. The keyboard button of a dialog closes the keyboard this terminal started and starts it again, so
// only one runs; the terminal closes it too when it ends.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Starts and closes the keyboard program; tests install their own in place of the real processes.
class TLancadorTeclado {
public:
    virtual ~TLancadorTeclado() = default;
    // Starts the program detached in the folder; the process id in pid. False when it cannot start.
    virtual bool Inicia(const QString &programa, const QStringList &argumentos, const QString &pasta,
                        qint64 &pid) = 0;
    // Asks the process to end (it may already have ended).
    virtual void Encerra(qint64 pid) = 0;
};

// The launcher in use: real processes unless a test installed its own. Returns the launcher it replaces;
// nullptr restores the real one.
TLancadorTeclado *SetLancadorTeclado(TLancadorTeclado *lancador);

// The program and arguments of the setting, split as a shell would (quotes kept together).
QStringList ComandoTecladoVirtual();

// The keyboard button: closes the keyboard started before, starts it again and gives the focus back to the
// field (when given). False when the program could not start (the dialog goes on without it).
bool AbreTecladoVirtual(QWidget *foco = nullptr);
// Closes the keyboard this terminal started; nothing when none runs.
void FechaTecladoVirtual();
bool TecladoVirtualAberto();
// The process id of the keyboard this terminal started; 0 when none runs.
qint64 PidTecladoVirtual();
