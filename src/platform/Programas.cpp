#include "Programas.h"

#include "Paths.h"

#include <QProcess>

namespace {

TExecutaPrograma &Executa() {
    static TExecutaPrograma executa;
    return executa;
}

} // namespace

TExecutaPrograma SetExecutaPrograma(TExecutaPrograma executa) {
    TExecutaPrograma anterior = std::move(Executa());
    Executa() = std::move(executa);
    return anterior;
}

bool ExecutaPrograma(const QString &programa, const QStringList &argumentos) {
    if (Executa()) return Executa()(programa, argumentos);
    return QProcess::startDetached(programa, argumentos, ExtractFileDir(programa));
}
