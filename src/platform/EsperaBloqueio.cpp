#include "EsperaBloqueio.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <QSqlDriver>
#include <QVariant>
#include <thread>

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

// One thread for the process watches the armed statements (one at a time on the user-interface thread).
class TVigia {
public:
    static TVigia &Instancia() {
        static TVigia vigia;
        return vigia;
    }
    quint64 Arma(unsigned int handle, int ms) {
        std::lock_guard trava(FMutex);
        const quint64 id = ++FProximo;
        const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        FAlvos[id] = {handle, prazo, false};
        if (!FThread.joinable()) FThread = std::thread([this] { Laco(); });
        // Armed around every statement of a write transaction: the watch is woken only when this bound comes
        // before the one it sleeps towards (a bound met after its statement ended costs one idle turn).
        if (prazo < FDespertar) FSinal.notify_all();
        return id;
    }
    bool Desarma(quint64 id) {
        // Under the lock: a cancel never reaches the connection after its statement returned here.
        std::lock_guard trava(FMutex);
        const auto it = FAlvos.find(id);
        if (it == FAlvos.end()) return false;
        const bool disparou = it->second.Disparou;
        FAlvos.erase(it);
        return disparou;
    }
    ~TVigia() {
        {
            std::lock_guard trava(FMutex);
            FFim = true;
        }
        FSinal.notify_all();
        if (FThread.joinable()) FThread.join();
    }

private:
    struct TAlvo {
        unsigned int Handle;
        std::chrono::steady_clock::time_point Prazo;
        bool Disparou;
    };
    void Laco() {
        std::unique_lock trava(FMutex);
        while (!FFim) {
            auto proximo = std::chrono::steady_clock::time_point::max();
            const auto agora = std::chrono::steady_clock::now();
            for (auto &[id, alvo] : FAlvos) {
                if (alvo.Disparou) continue;
                if (alvo.Prazo <= agora) {
                    alvo.Disparou = true;
                    if (const TCancela cancela = Cancelamento()) {
                        std::intptr_t status[20] = {};
                        unsigned int handle = alvo.Handle;
                        cancela(status, &handle, cCancelaLevanta);
                    }
                } else if (alvo.Prazo < proximo) {
                    proximo = alvo.Prazo;
                }
            }
            FDespertar = proximo;
            if (proximo == std::chrono::steady_clock::time_point::max())
                FSinal.wait(trava);
            else
                FSinal.wait_until(trava, proximo);
            FDespertar = std::chrono::steady_clock::time_point::min();
        }
    }

    std::mutex FMutex;
    std::condition_variable FSinal;
    std::map<quint64, TAlvo> FAlvos;
    quint64 FProximo = 0;
    bool FFim = false;
    // When the watch wakes by itself; min() while it is awake (it then looks at every bound anyway).
    std::chrono::steady_clock::time_point FDespertar = std::chrono::steady_clock::time_point::min();
    std::thread FThread;
};

unsigned int HandleFirebird(const QSqlDatabase &db) {
    if (!db.isValid() || db.driverName() != QLatin1String("QIBASE") || !db.driver()) return 0;
    const QVariant v = db.driver()->handle();
    // The attachment handle: an unsigned 32-bit number (registered as "isc_db_handle" or as uint).
    if (!v.isValid() || (v.typeId() != QMetaType::UInt && qstrcmp(v.typeName(), "isc_db_handle") != 0)) return 0;
    return *static_cast<const unsigned int *>(v.constData());
}

} // namespace

TEsperaBloqueio::TEsperaBloqueio(const QSqlDatabase &db, int ms) {
    if (ms <= 0) return;
    if (const unsigned int handle = HandleFirebird(db)) FId = TVigia::Instancia().Arma(handle, ms);
}

TEsperaBloqueio::TEsperaBloqueio(unsigned int attachment, int ms) {
    if (ms > 0 && attachment) FId = TVigia::Instancia().Arma(attachment, ms);
}

TEsperaBloqueio::~TEsperaBloqueio() {
    Encerra();
}

bool TEsperaBloqueio::Encerra() {
    if (!FEncerrada) {
        FEncerrada = true;
        if (FId) FDisparou = TVigia::Instancia().Desarma(FId);
    }
    return FDisparou;
}

QString TEsperaBloqueio::Mensagem(int ms) {
    return QStringLiteral("Registro em uso por outro caixa: a espera passou de %1 segundos. Tente novamente.")
        .arg(ms / 1000.0, 0, 'f', ms % 1000 ? 1 : 0);
}
