// Programs the terminal starts: the updater, the new executable, the card-payment manager.
#pragma once

#include <functional>
#include <QString>
#include <QStringList>

// Starts a program detached from the terminal with its arguments, one list element each, in the program's
// folder; True when it started. The terminal uses QProcess::startDetached; tests install their own to record
// the command lines or to start a stand-in.
using TExecutaPrograma = std::function<bool(const QString &programa, const QStringList &argumentos)>;
// Installs the launcher; an empty one restores QProcess::startDetached. Returns the one it replaces.
TExecutaPrograma SetExecutaPrograma(TExecutaPrograma executa);
bool ExecutaPrograma(const QString &programa, const QStringList &argumentos = {});
