#include "VigiaPrazos.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace VigiaPrazos {

namespace {

class TVigia {
public:
    static TVigia &Instancia() {
        static TVigia vigia;
        return vigia;
    }
    unsigned long long Arma(TRelogio::time_point prazo, TAcao acao) {
        std::lock_guard trava(FMutex);
        const unsigned long long id = ++FProximo;
        FAlvos.emplace(id, TAlvo{prazo, std::move(acao), false});
        if (!FThread.joinable()) FThread = std::thread([this] { Laco(); });
        // Waits come one after another with the same bound: the watch wakes only for a nearer deadline.
        if (prazo < FDespertar) FSinal.notify_all();
        return id;
    }
    bool Desarma(unsigned long long id) {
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
        std::optional<TRelogio::time_point> Prazo; // none once its action has nothing more to do
        TAcao Acao;
        bool Disparou;
    };
    void Laco() {
        std::unique_lock trava(FMutex);
        while (!FFim) {
            auto proximo = TRelogio::time_point::max();
            const auto agora = TRelogio::now();
            for (auto &[id, alvo] : FAlvos) {
                if (alvo.Prazo && *alvo.Prazo <= agora) {
                    alvo.Disparou = true;
                    alvo.Prazo = alvo.Acao();
                }
                if (alvo.Prazo && *alvo.Prazo < proximo) proximo = *alvo.Prazo;
            }
            FDespertar = proximo;
            if (proximo == TRelogio::time_point::max())
                FSinal.wait(trava);
            else
                FSinal.wait_until(trava, proximo);
        }
    }

    std::mutex FMutex;
    std::condition_variable FSinal;
    std::map<unsigned long long, TAlvo> FAlvos;
    unsigned long long FProximo = 0;
    TRelogio::time_point FDespertar = TRelogio::time_point::min(); // when the watch wakes next
    bool FFim = false;
    std::thread FThread;
};

} // namespace

unsigned long long Arma(TRelogio::time_point prazo, TAcao acao) {
    return TVigia::Instancia().Arma(prazo, std::move(acao));
}

bool Desarma(unsigned long long id) {
    return TVigia::Instancia().Desarma(id);
}

} // namespace VigiaPrazos
