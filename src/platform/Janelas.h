// Windows and their buttons: a window maximised on its screen, and a button linked to the action it runs.
#pragma once

class QAbstractButton;
class QAction;
class QWidget;

// The window maximised, and placed over the work area of its screen as a maximised window lies: a window
// system that does not honour the state (an X server without a window manager) shows it as large.
void MaximizaJanela(QWidget &janela);

// A button linked to an action: a click runs the action, and the button is enabled and shown as the action
// is, now and whenever the action changes. The button keeps its own caption (a key row's text, a label's),
// never the action's.
void LigaAcao(QAbstractButton &botao, QAction &acao);
