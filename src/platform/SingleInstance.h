// The named mutex of the main block: one running copy per user. It is a lock file named after the mutex in
// the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder), held for the life of the object;
// a lock left by a copy that died is taken over.
#pragma once

#include <memory>
#include <QString>

class QLockFile;

class TInstanciaUnica {
public:
    explicit TInstanciaUnica(const QString &nomeMutex);
    ~TInstanciaUnica();
    TInstanciaUnica(const TInstanciaUnica &) = delete;
    TInstanciaUnica &operator=(const TInstanciaUnica &) = delete;

    // False when another copy holds the mutex.
    bool Adquirida() const { return FAdquirida; }
    const QString &Arquivo() const { return FArquivo; }

    // The lock file of a mutex name: "<runtime folder>/<name>.lock" ("/" in the name becomes "_").
    static QString ArquivoDoMutex(const QString &nomeMutex);

private:
    QString FArquivo;
    std::unique_ptr<QLockFile> FLock;
    bool FAdquirida = false;
};

// The main block's call: takes the mutex for the rest of the process; false when another copy runs.
bool CriaMutexInstanciaUnica(const QString &nomeMutex);
// Lets the mutex go before the process ends, so a copy it starts (the new executable after an update) can
// take it.
void LiberaMutexInstanciaUnica();
