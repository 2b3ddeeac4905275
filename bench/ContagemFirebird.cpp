// The client library's entry points that prepare, run and end statements and transactions, defined here and
// handed on to the library: the program exports them (see CMakeLists.txt), so the Qt driver and the
// connection's reader reach these first.
#include "ContagemFirebird.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <ibase.h>
#include <map>
#include <mutex>

namespace {

std::atomic<long> gPreparos{0}, gExecucoes{0}, gSavepoints{0}, gCommits{0}, gRollbacks{0};

// The library runs some entry points through others (a statement run calls the run with output): only the
// outermost call counts.
thread_local int tProfundidade = 0;
struct TChamada {
    const bool Externa = tProfundidade++ == 0;
    ~TChamada() { --tProfundidade; }
};

// The library's own entry point of that name.
template <typename F> F Proxima(const char *nome) {
    static_assert(sizeof(F) == sizeof(void *));
    void *p = dlsym(RTLD_NEXT, nome);
    F f;
    std::memcpy(&f, &p, sizeof f);
    return f;
}

bool ESavepoint(const char *texto, unsigned short tamanho) {
    if (!texto) return false;
    const size_t n = tamanho ? tamanho : std::strlen(texto);
    size_t i = 0;
    while (i < n && std::isspace(static_cast<unsigned char>(texto[i])))
        ++i;
    return n - i >= 9 && strncasecmp(texto + i, "SAVEPOINT", 9) == 0;
}

// The text of each prepared statement by its handle, and the runs of each text (only when asked for).
const bool cTextos = std::getenv("ZELIMO_BENCH_TEXTOS") != nullptr;
std::mutex gTextosTrava;
std::map<isc_stmt_handle, std::string> gPreparados;
std::map<std::string, long> gRuns;

std::string Texto(const char *texto, unsigned short tamanho) {
    if (!texto) return {};
    return std::string(texto, tamanho ? tamanho : std::strlen(texto));
}

void ContaTexto(const std::string &texto) {
    const std::lock_guard trava(gTextosTrava);
    ++gRuns[texto];
}

void ContaPreparado(const isc_stmt_handle *stmt) {
    if (!stmt) return;
    std::string texto;
    {
        const std::lock_guard trava(gTextosTrava);
        const auto p = gPreparados.find(*stmt);
        texto = p == gPreparados.end() ? std::string("?") : p->second;
    }
    ContaTexto(texto);
}

} // namespace

std::vector<std::pair<std::string, long>> TextosFirebird() {
    const std::lock_guard trava(gTextosTrava);
    std::vector<std::pair<std::string, long>> textos(gRuns.begin(), gRuns.end());
    gRuns.clear();
    std::stable_sort(textos.begin(), textos.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return textos;
}

TContagemFirebird ContagemFirebird() {
    return {gPreparos.load(), gExecucoes.load(), gSavepoints.load(), gCommits.load(), gRollbacks.load()};
}

extern "C" {

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS *status, isc_tr_handle *tr, isc_stmt_handle *stmt,
                                       unsigned short tamanho, const ISC_SCHAR *texto, unsigned short dialeto,
                                       XSQLDA *saida) {
    static const auto f = Proxima<decltype(&isc_dsql_prepare)>("isc_dsql_prepare");
    const TChamada chamada;
    if (chamada.Externa) ++gPreparos;
    if (chamada.Externa && ESavepoint(texto, tamanho)) ++gSavepoints;
    const ISC_STATUS r = f(status, tr, stmt, tamanho, texto, dialeto, saida);
    if (cTextos && chamada.Externa && stmt) {
        const std::lock_guard trava(gTextosTrava);
        gPreparados[*stmt] = Texto(texto, tamanho);
    }
    return r;
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS *status, isc_tr_handle *tr, isc_stmt_handle *stmt,
                                       unsigned short versao, const XSQLDA *entrada) {
    static const auto f = Proxima<decltype(&isc_dsql_execute)>("isc_dsql_execute");
    const TChamada chamada;
    if (chamada.Externa) ++gExecucoes;
    if (cTextos && chamada.Externa) ContaPreparado(stmt);
    return f(status, tr, stmt, versao, entrada);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS *status, isc_tr_handle *tr, isc_stmt_handle *stmt,
                                        unsigned short versao, const XSQLDA *entrada, const XSQLDA *saida) {
    static const auto f = Proxima<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
    const TChamada chamada;
    if (chamada.Externa) ++gExecucoes;
    if (cTextos && chamada.Externa) ContaPreparado(stmt);
    return f(status, tr, stmt, versao, entrada, saida);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS *status, isc_db_handle *db, isc_tr_handle *tr,
                                                 unsigned short tamanho, const ISC_SCHAR *texto,
                                                 unsigned short dialeto, const XSQLDA *entrada) {
    static const auto f = Proxima<decltype(&isc_dsql_execute_immediate)>("isc_dsql_execute_immediate");
    const TChamada chamada;
    if (chamada.Externa) ++gExecucoes;
    if (chamada.Externa && ESavepoint(texto, tamanho)) ++gSavepoints;
    if (cTextos && chamada.Externa) ContaTexto(Texto(texto, tamanho));
    return f(status, db, tr, tamanho, texto, dialeto, entrada);
}

ISC_STATUS ISC_EXPORT isc_dsql_exec_immed2(ISC_STATUS *status, isc_db_handle *db, isc_tr_handle *tr,
                                           unsigned short tamanho, const ISC_SCHAR *texto,
                                           unsigned short dialeto, const XSQLDA *entrada,
                                           const XSQLDA *saida) {
    static const auto f = Proxima<decltype(&isc_dsql_exec_immed2)>("isc_dsql_exec_immed2");
    const TChamada chamada;
    if (chamada.Externa) ++gExecucoes;
    if (chamada.Externa && ESavepoint(texto, tamanho)) ++gSavepoints;
    if (cTextos && chamada.Externa) ContaTexto(Texto(texto, tamanho));
    return f(status, db, tr, tamanho, texto, dialeto, entrada, saida);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS *status, isc_tr_handle *tr) {
    static const auto f = Proxima<decltype(&isc_commit_transaction)>("isc_commit_transaction");
    const TChamada chamada;
    if (chamada.Externa) ++gCommits;
    if (cTextos && chamada.Externa) ContaTexto("COMMIT");
    return f(status, tr);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS *status, isc_tr_handle *tr) {
    static const auto f = Proxima<decltype(&isc_rollback_transaction)>("isc_rollback_transaction");
    const TChamada chamada;
    if (chamada.Externa) ++gRollbacks;
    return f(status, tr);
}

} // extern "C"
