// Main block of the terminal: one running copy, the splash, the application title, then the component,
// connection and central data modules and the main window, in that order, and the message loop. A signal of
// the system ends it in order.
#include "EncerramentoSinal.h"
#include "Forms.h"
#include "LeituraFirebird.h"
#include "uInicializacao.h"

#include <csignal>

int main(int argc, char *argv[]) {
    TGuardedApplication app(argc, argv); // Qt needs its application object before any window
    CarregaTraducaoQt();
    InstalaEncerramentoPorSinal(EncerraPorSinal);
    // A till database at the system's file-size limit must not end the terminal in the middle of a sale: the
    // write fails instead, and the engine's error is told in the operator's words.
    std::signal(SIGXFSZ, SIG_IGN);
    const int resultado = ExecutaBlocoPrincipal();
    // The Firebird client's threads end before the libraries go (an attachment refused at start, over a
    // damaged database, leaves them running).
    EncerraClienteFirebird();
    return resultado;
}
