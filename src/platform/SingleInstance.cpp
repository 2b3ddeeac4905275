/*
 * Turns a mutex name into a lock file path and keeps the lock in one process-wide object, which
 * lives until it is released, replaced or the process exits normally.
 */
#include "SingleInstance.h"

#include "Paths.h"

#include <QDir>
#include <QLockFile>

QString TInstanciaUnica::ArquivoDoMutex(const QString &nomeMutex) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) folder = GetTempFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QString name = nomeMutex;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return folder + name + QStringLiteral(".lock");
}

TInstanciaUnica::TInstanciaUnica(const QString &nomeMutex)
    : FArquivo(ArquivoDoMutex(nomeMutex)), FLock(std::make_unique<QLockFile>(FArquivo)) {
    // Never stale by age: the terminal holds it for days. A lock whose process is gone is still taken over.
    FLock->setStaleLockTime(0);
    FAdquirida = FLock->tryLock(0);
}

// Defined here because QLockFile is only forward-declared in the header and unique_ptr needs the
// complete type to delete it.
TInstanciaUnica::~TInstanciaUnica() = default;

namespace {
std::unique_ptr<TInstanciaUnica> &InstanciaDoProcesso() {
    static std::unique_ptr<TInstanciaUnica> instancia;
    return instancia;
}
} // namespace

bool CriaMutexInstanciaUnica(const QString &nomeMutex) {
    std::unique_ptr<TInstanciaUnica> &instancia = InstanciaDoProcesso();
    // The replacement below locks before the old object lets go, so without this check a repeated
    // call would collide with this process's own lock and return false.
    if (instancia && instancia->Adquirida() &&
        instancia->Arquivo() == TInstanciaUnica::ArquivoDoMutex(nomeMutex))
        return true;
    instancia = std::make_unique<TInstanciaUnica>(nomeMutex);
    return instancia->Adquirida();
}

void LiberaMutexInstanciaUnica() {
    InstanciaDoProcesso().reset();
}
