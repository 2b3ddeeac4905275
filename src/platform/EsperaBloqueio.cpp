#include "EsperaBloqueio.h"

#include "EsperaConexao.h"
#include "VigiaPrazos.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <QSqlDriver>
#include <QVariant>
#include <thread>

namespace {

// The client library's cancel entry, from the library the driver already loaded. It is the one call the
// library takes from another thread while the attachment is at work.
using TCancela = std::intptr_t (*)(std::intptr_t *, unsigned int *, unsigned short);
constexpr unsigned short cCancelaLevanta = 3; // fb_cancel_raise: the running statement fails
constexpr unsigned short cCancelaAborta = 4;  // fb_cancel_abort: a server's attachment has its socket shut

TCancela Cancelamento() {
    static const TCancela f = []() -> TCancela {
        void *lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) lib = dlopen("libfbclient.so.2", RTLD_NOW);
        return lib ? reinterpret_cast<TCancela>(dlsym(lib, "fb_cancel_operation")) : nullptr;
    }();
    return f;
}

void Cancela(unsigned int handle, unsigned short modo) {
    if (const TCancela cancela = Cancelamento()) {
        std::intptr_t status[20] = {};
        cancela(status, &handle, modo);
    }
}

std::chrono::milliseconds Ms(int ms) {
    return std::chrono::milliseconds(ms);
}

// The clause of each step that did not complete, as the operator reads it.
struct TTextoEtapa {
    TEtapaServidor Etapa;
    const char *Texto;
};
constexpr TTextoEtapa cEtapas[] = {
    {TEtapaServidor::Comando, "o comando não foi concluído"},
    {TEtapaServidor::Leitura, "a leitura dos dados não foi concluída"},
    {TEtapaServidor::Inicio, "o início da gravação não foi concluído"},
    {TEtapaServidor::Confirmacao, "a confirmação da gravação não foi concluída"},
    {TEtapaServidor::Desfazimento, "o desfazimento da gravação não foi concluído"},
    {TEtapaServidor::Verificacao, "a verificação da conexão não foi concluída"},
};

QString Segundos(int ms) {
    return QString::number(ms / 1000.0, 'f', ms % 1000 ? 1 : 0);
}

} // namespace

unsigned int AnexoFirebird(const QSqlDatabase &db) {
    if (!db.isValid() || db.driverName() != QLatin1String("QIBASE") || !db.driver()) return 0;
    const QVariant v = db.driver()->handle();
    // The attachment handle: an unsigned 32-bit number (registered as "isc_db_handle" or as uint).
    if (!v.isValid() || (v.typeId() != QMetaType::UInt && qstrcmp(v.typeName(), "isc_db_handle") != 0))
        return 0;
    return *static_cast<const unsigned int *>(v.constData());
}

EServidorSemResposta::EServidorSemResposta(TEtapaServidor etapa, int ms)
    : EConexaoPerdida([etapa, ms] {
          QString texto;
          for (const TTextoEtapa &e : cEtapas)
              if (e.Etapa == etapa) texto = QString::fromUtf8(e.Texto);
          return QStringLiteral(
                     "O servidor do banco de dados não respondeu em %1 segundos e %2. Tente novamente.")
              .arg(Segundos(ms), texto);
      }()),
      FEtapa(etapa) {}

// ---- The wait on a held row -------------------------------------------------------------------------------

struct TEsperaBloqueio::TEstado {
    std::atomic<bool> Derrubada{false};
};

TEsperaBloqueio::TEsperaBloqueio(const QSqlDatabase &db, int ms, const TServidorFirebirdPtr &servidor) {
    if (ms > 0) Arma(AnexoFirebird(db), ms, servidor);
}

TEsperaBloqueio::TEsperaBloqueio(unsigned int attachment, int ms, const TServidorFirebirdPtr &servidor) {
    if (ms > 0) Arma(attachment, ms, servidor);
}

void TEsperaBloqueio::Arma(unsigned int handle, int ms, const TServidorFirebirdPtr &servidor) {
    if (!handle) return;
    FEstado = std::make_shared<TEstado>();
    // The engine answers a cancel at once; a server that does not is silent, and its attachment is dropped.
    FId = VigiaPrazos::Arma(
        VigiaPrazos::TRelogio::now() + Ms(ms),
        [handle, remoto = servidor != nullptr, estado = FEstado,
         cancelado = false]() mutable -> std::optional<VigiaPrazos::TRelogio::time_point> {
            if (!cancelado) {
                cancelado = true;
                Cancela(handle, cCancelaLevanta);
                if (!remoto) return std::nullopt;
                return VigiaPrazos::TRelogio::now() + Ms(TEsperaServidor::cEsperaCancelamentoMs);
            }
            estado->Derrubada = true;
            Cancela(handle, cCancelaAborta);
            return std::nullopt;
        });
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

bool TEsperaBloqueio::Derrubada() const {
    return FEstado && FEstado->Derrubada;
}

QString TEsperaBloqueio::Mensagem(int ms) {
    return QStringLiteral("Registro em uso por outro caixa: a espera passou de %1 segundos. Tente novamente.")
        .arg(Segundos(ms));
}

// ---- The wait on the server's answer ----------------------------------------------------------------------

struct TEsperaServidor::TEstado {
    enum TSonda { sdNenhuma, sdPendente, sdRespondeu, sdCalado };
    std::atomic<int> Sonda{sdNenhuma};
    std::atomic<bool> Cortada{false}; // the call cancelled (and then the attachment dropped)
};

namespace {

// Whether the server is there, asked on an attachment of its own, apart: the watch does not wait for it.
void Sonda(const TServidorFirebirdPtr &servidor, const std::shared_ptr<TEsperaServidor::TEstado> &estado) {
    estado->Sonda = TEsperaServidor::TEstado::sdPendente;
    std::thread([servidor, estado] {
        QString falha;
        const bool respondeu = SondaServidorFirebird(servidor->Database, servidor->Usuario, servidor->Senha,
                                                     (TEsperaServidor::cEsperaSondaMs + 999) / 1000, falha);
        int pendente = TEsperaServidor::TEstado::sdPendente;
        estado->Sonda.compare_exchange_strong(pendente, respondeu ? TEsperaServidor::TEstado::sdRespondeu
                                                                  : TEsperaServidor::TEstado::sdCalado);
    }).detach();
}

} // namespace

TEsperaServidor::TEsperaServidor(unsigned int attachment, const TServidorFirebirdPtr &servidor,
                                 TEtapaServidor etapa)
    : FEtapa(etapa) {
    Arma(attachment, servidor);
}

TEsperaServidor::TEsperaServidor(const QSqlDatabase &db, const TServidorFirebirdPtr &servidor,
                                 TEtapaServidor etapa)
    : FEtapa(etapa) {
    if (servidor) Arma(AnexoFirebird(db), servidor);
}

void TEsperaServidor::Arma(unsigned int handle, const TServidorFirebirdPtr &servidor) {
    if (!handle || !servidor || servidor->RespostaMs <= 0) return;
    FAttachment = handle;
    FMs = servidor->RespostaMs;
    FEstado = std::make_shared<TEstado>();
    if (ServidorCalado(servidor->Database)) {
        // Found silent a moment ago, in this step: not waited for again; the attachment goes before the call,
        // which then fails at once.
        FEstado->Cortada = true;
        Cancela(handle, cCancelaAborta);
        return;
    }
    // At the bound the server is asked whether it is there; one that answers is at work and is given another
    // bound; one that does not has the call cancelled, and the attachment dropped when that goes unanswered.
    FId = VigiaPrazos::Arma(
        VigiaPrazos::TRelogio::now() + Ms(FMs),
        [handle, servidor, estado = FEstado]() mutable -> std::optional<VigiaPrazos::TRelogio::time_point> {
            const auto agora = VigiaPrazos::TRelogio::now();
            if (estado->Cortada) {
                Cancela(handle, cCancelaAborta);
                return std::nullopt;
            }
            switch (estado->Sonda.load()) {
            case TEstado::sdNenhuma:
                // The question is bound to the same wait (whole seconds): one not through soon after is
                // silence.
                Sonda(servidor, estado);
                return agora + Ms(cEsperaSondaMs + 250);
            case TEstado::sdRespondeu:
                estado->Sonda = TEstado::sdNenhuma;
                return agora + Ms(servidor->RespostaMs);
            default: // silent, or still not through
                MarcaServidorCalado(servidor->Database);
                estado->Cortada = true;
                Cancela(handle, cCancelaLevanta);
                return agora + Ms(cEsperaCancelamentoMs);
            }
        });
}

TEsperaServidor::~TEsperaServidor() {
    Encerra();
}

bool TEsperaServidor::Encerra() {
    if (FEncerrada) return FCortada;
    FEncerrada = true;
    if (!FEstado) return false;
    if (FId) VigiaPrazos::Desarma(FId);
    FCortada = FEstado->Cortada;
    // A cancel the server took late would end a later call: the attachment goes in any case.
    if (FCortada) Cancela(FAttachment, cCancelaAborta);
    return FCortada;
}

EServidorSemResposta TEsperaServidor::Erro() const {
    return EServidorSemResposta(FEtapa, FMs);
}
