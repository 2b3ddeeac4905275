#include "EsperaBloqueio.h"

#include "VigiaPrazos.h"

#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <QSqlDriver>
#include <QVariant>

namespace {

// The client library's cancel entry, from the library the driver already loaded.
using TCancela = std::intptr_t (*)(std::intptr_t *, unsigned int *, unsigned short);
constexpr unsigned short cCancelaLevanta = 3; // fb_cancel_raise: the running statement fails

TCancela Cancelamento() {
    static const TCancela f = []() -> TCancela {
        void *lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) lib = dlopen("libfbclient.so.2", RTLD_NOW);
        return lib ? reinterpret_cast<TCancela>(dlsym(lib, "fb_cancel_operation")) : nullptr;
    }();
    return f;
}

// Asks the engine to fail the attachment's running statement; run on the deadline watch's thread.
std::optional<VigiaPrazos::TRelogio::time_point> CancelaNaConexao(unsigned int handle) {
    if (const TCancela cancela = Cancelamento()) {
        std::intptr_t status[20] = {};
        cancela(status, &handle, cCancelaLevanta);
    }
    return std::nullopt;
}

quint64 ArmaCancelamento(unsigned int handle, int ms) {
    return VigiaPrazos::Arma(VigiaPrazos::TRelogio::now() + std::chrono::milliseconds(ms),
                             [handle] { return CancelaNaConexao(handle); });
}

} // namespace

unsigned int AnexoFirebird(const QSqlDatabase &db) {
    if (!db.isValid() || db.driverName() != QLatin1String("QIBASE") || !db.driver()) return 0;
    const QVariant v = db.driver()->handle();
    // The attachment handle: an unsigned 32-bit number (registered as "isc_db_handle" or as uint).
    if (!v.isValid() || (v.typeId() != QMetaType::UInt && qstrcmp(v.typeName(), "isc_db_handle") != 0)) return 0;
    return *static_cast<const unsigned int *>(v.constData());
}

TEsperaBloqueio::TEsperaBloqueio(const QSqlDatabase &db, int ms) {
    if (ms <= 0) return;
    if (const unsigned int handle = AnexoFirebird(db)) FId = ArmaCancelamento(handle, ms);
}

TEsperaBloqueio::TEsperaBloqueio(unsigned int attachment, int ms) {
    if (ms > 0 && attachment) FId = ArmaCancelamento(attachment, ms);
}

TEsperaBloqueio::~TEsperaBloqueio() {
    Encerra();
}

bool TEsperaBloqueio::Encerra() {
    if (!FEncerrada) {
        FEncerrada = true;
        if (FId) FDisparou = VigiaPrazos::Desarma(FId);
    }
    return FDisparou;
}

QString TEsperaBloqueio::Mensagem(int ms) {
    return QStringLiteral("Registro em uso por outro caixa: a espera passou de %1 segundos. Tente novamente.")
        .arg(ms / 1000.0, 0, 'f', ms % 1000 ? 1 : 0);
}
