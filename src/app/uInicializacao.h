// The main block: the one place that knows every floor. It creates the component, connection and central data
// modules and the main window, and hands each what it needs of the others.
#pragma once

#include "uDmConexao.h"

#include <QString>

// The main block's first step: the mutex "Emissor de Zelimo". When another copy holds it, the operator is
// told and the program must end without creating anything.
inline const QString cMutexZelimo = QStringLiteral("Emissor de Zelimo");
bool AbreInstanciaUnica();

// What the main block hands the connection module: the settings form and the component module's SSL library.
TLigacoesConexao LigacoesConexao();

// Qt's own dialogs and buttons (file dialog, Sim/Não, OK/Cancelar) in Brazilian Portuguese: installs Qt's
// qtbase_pt_BR translation on the application. Answers false when the translation is not installed; the
// program then goes on with Qt's English texts.
bool CarregaTraducaoQt();

// The main block once the application object exists: one running copy, the splash, the title, the component,
// connection and central data modules and the main window in that order, then the message loop. Answers the
// program's exit code.
int ExecutaBlocoPrincipal();

// What a signal of the system (SIGTERM, SIGINT, SIGHUP) asks: every running loop ends, the modal ones too
// (their dialogs answer as cancelled, and none opened afterwards waits); the main block then closes the main
// window as the operator closes it and lets every module and connection go in order.
void EncerraPorSinal(int sinal);
