// Programs the terminal starts: the updater, the new executable, the card-payment manager, the on-screen
// keyboard.
#pragma once

#include <functional>
#include <QString>
#include <QStringList>

// Starts a program detached from the terminal (it outlives it) with its arguments, one list element each, in
// the folder given; its id in pid when given; True when it started. The program inherits nothing of the
// terminal but its standard input and outputs: no descriptor of a database file, the engine's lock files, a
// log or a socket (a card manager that kept the till database's file open would keep the next start from
// opening it), and the file-size limit signal at its default.
bool IniciaPrograma(const QString &programa, const QStringList &argumentos, const QString &pasta,
                    qint64 *pid = nullptr);

// Starts a program detached from the terminal with its arguments, one list element each, in the program's
// folder; True when it started. The terminal uses IniciaPrograma; tests install their own to record the
// command lines or to start a stand-in.
using TExecutaPrograma = std::function<bool(const QString &programa, const QStringList &argumentos)>;
// Installs the launcher; an empty one restores IniciaPrograma. Returns the one it replaces.
TExecutaPrograma SetExecutaPrograma(TExecutaPrograma executa);
bool ExecutaPrograma(const QString &programa, const QStringList &argumentos = {});
