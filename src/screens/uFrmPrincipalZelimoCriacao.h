// The steps the main window runs while it is created, before it is first shown: leftover update files, the
// server address, the executable swap, the company, the terminal settings and the schema upgrade.
#pragma once

#include <functional>
#include <QString>
#include <QStringList>

class QWidget;
class TFuncoesPAF;

// The leftover files of an update, removed in this order (500 ms after each removal).
const QStringList &ArquivosAtualizacao();
void RemoveArquivosAtualizacao();

// gIPServidor takes the default server address when it is empty.
void VerificaEnderecoServidor();

// Writes ArqVerifica.ini with its defaults when missing, reads it, maximises the main window, and turns on
// the mode without a fiscal printer and the sales switch. On a failure the message is shown and both stay off. True when all ran.
bool VerificaConfiguracoesTerminal(TFuncoesPAF *paf, QWidget *janela);

// The support address built from the server address.
QString MontaURLSuporte(const QString &ipServidor);

// Everything the creation of the main window runs, in order. verificaNovaVersao is the executable swap of
// the main window.
// Step 6 of the creation: the schema upgrade of the till database. An upgrade refused or stopped asks the
// program to end.
void AtualizaSchema();

void CriaJanelaPrincipal(QWidget *janela, TFuncoesPAF *paf, const std::function<void()> &verificaNovaVersao);
