/*
 * Puts a time limit on PostgreSQL statements. Building a TEsperaComando takes the libpq connection
 * out of the Qt driver and registers a deadline with VigiaPrazos, along with a two-stage action;
 * Encerra withdraws it and tells whether it fired. The per-connection limits sit in a map that
 * callers read and pass in as milliseconds. The keepalive options built at the end are text for
 * opening a connection and play no part in the watch.
 */
#include "EsperaComando.h"

#include "VigiaPrazos.h"

#include <algorithm>
#include <chrono>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>
#include <sys/socket.h>
#include <thread>

namespace {

// The cancel request goes on a connection of its own, which a silent server holds as long as the statement's:
// it runs apart, and the watch does not wait for it.
void PedeCancelamento(const std::shared_ptr<PGcancel> &cancela) {
    if (!cancela) return;
    // The thread's own copy of the pointer keeps the cancel data alive until PQcancel returns,
    // even if the watch has been disarmed by then.
    std::thread([cancela] {
        char erro[256];
        PQcancel(cancela.get(), erro, sizeof erro);
    }).detach();
}

// At the bound the server is asked to cancel the statement; when even that gets no answer, the client
// library's wait ends with the connection.
VigiaPrazos::TAcao Cancelamento(PGconn *conexao) {
    // PQgetCancel copies what a cancel needs, so the request never touches the connection the
    // blocked thread is using. It may return null, and shared_ptr still runs the deleter then,
    // hence the test.
    std::shared_ptr<PGcancel> cancela(PQgetCancel(conexao), [](PGcancel *c) {
        if (c) PQfreeCancel(c);
    });
    return [cancela, descritor = PQsocket(conexao),
            cancelado = false]() mutable -> std::optional<VigiaPrazos::TRelogio::time_point> {
        if (!cancelado) {
            cancelado = true;
            PedeCancelamento(cancela);
            return VigiaPrazos::TRelogio::now() +
                   std::chrono::milliseconds(TEsperaComando::cEsperaCancelamentoMs);
        }
        // shutdown wakes a read blocked on the socket but leaves the descriptor open, since libpq
        // owns it and will close it.
        if (descritor >= 0) shutdown(descritor, SHUT_RDWR);
        return std::nullopt;
    };
}

// The bounds set for each connection; connections are made and used on the user-interface thread.
std::map<const TSQLConnection *, std::pair<int, int>> &Esperas() {
    // Keyed by address alone: an entry left behind would pass its limits to a later connection
    // created at the same address.
    static std::map<const TSQLConnection *, std::pair<int, int>> esperas;
    return esperas;
}

constexpr std::pair<int, int> cEsperasPadrao{30000, 20};

} // namespace

void DefineEsperasPostgres(const TSQLConnection *conexao, int comandoMs, int redeSegundos) {
    Esperas()[conexao] = {std::max(0, comandoMs), std::max(0, redeSegundos)};
}

int EsperaComandoMs(const TSQLConnection *conexao) {
    // find, because operator[] would insert {0, 0}, which means no limit.
    const auto it = Esperas().find(conexao);
    return it == Esperas().end() ? cEsperasPadrao.first : it->second.first;
}

int EsperaRedeSegundos(const TSQLConnection *conexao) {
    const auto it = Esperas().find(conexao);
    return it == Esperas().end() ? cEsperasPadrao.second : it->second.second;
}

void EsqueceEsperasPostgres(const TSQLConnection *conexao) {
    Esperas().erase(conexao);
}

pg_conn *ConexaoPostgres(const QSqlDatabase &db) {
    if (!db.isValid() || !db.isOpen() || db.driverName() != QLatin1String("QPSQL") || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // PGconn is a typedef of pg_conn, so the type may be registered under either name. The variant
    // holds the pointer itself, hence the single dereference below.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

bool PostgresViva(const QSqlDatabase &db) {
    PGconn *c = ConexaoPostgres(db);
    // PQstatus reads the client's last known state without asking the server.
    return c && PQstatus(c) == CONNECTION_OK;
}

TEsperaComando::TEsperaComando(const QSqlDatabase &db, int ms) {
    Arma(ConexaoPostgres(db), ms);
}

TEsperaComando::TEsperaComando(pg_conn *conexao, int ms) {
    Arma(conexao, ms);
}

void TEsperaComando::Arma(pg_conn *conexao, int ms) {
    if (ms <= 0 || !conexao || PQstatus(conexao) != CONNECTION_OK) return;
    FMs = ms;
    FServidor = QString::fromUtf8(PQhost(conexao));
    if (const char *porta = PQport(conexao); porta && *porta)
        FServidor += QLatin1Char(':') + QString::fromUtf8(porta);
    // The action keeps the socket's number, so the watch must end before the connection is closed
    // and that number can be reused.
    FId = VigiaPrazos::Arma(VigiaPrazos::TRelogio::now() + std::chrono::milliseconds(ms),
                            Cancelamento(conexao));
}

TEsperaComando::~TEsperaComando() {
    Encerra();
}

bool TEsperaComando::Encerra() {
    // The first call settles the result; later ones, the destructor's included, return it
    // unchanged. An FId of 0 means nothing was armed.
    if (!FEncerrada) {
        FEncerrada = true;
        if (FId) FDisparou = VigiaPrazos::Desarma(FId);
    }
    return FDisparou;
}

QString TEsperaComando::Mensagem() const {
    return MensagemComandoSemResposta(FServidor, FMs);
}

QString MensagemComandoSemResposta(const QString &servidor, int ms) {
    return QStringLiteral("O servidor de banco de dados %1 não respondeu em %2 segundos e o comando foi "
                          "cancelado. Verifique a rede e se o servidor está ligado, e tente novamente.")
        .arg(servidor)
        .arg(ms / 1000.0, 0, 'f', ms % 1000 ? 1 : 0);
}

QString OpcoesRede(int segundos, const QString &opcoes) {
    if (segundos <= 0) return QString();
    // Idle for half the wait, then three probes in the other half.
    const int ocioso = std::max(1, segundos / 2);
    // For 20 seconds: idle 10, interval 10 / 3 = 3, so about 10 + 3 * 3 = 19. The floor of 1 keeps
    // a 1-second wait from yielding zeros.
    const int intervalo = std::max(1, (segundos - ocioso) / 3);
    const std::pair<const char *, int> chaves[] = {
        {"keepalives", 1},
        {"keepalives_idle", ocioso},
        {"keepalives_interval", intervalo},
        {"keepalives_count", 3},
        {"tcp_user_timeout", segundos * 1000},
    };
    QStringList pares;
    // The "=" in the search keeps "keepalives" from matching inside "keepalives_idle=".
    for (const auto &[chave, valor] : chaves)
        if (!opcoes.contains(QLatin1String(chave) + QLatin1Char('=')))
            pares << QStringLiteral("%1=%2").arg(QLatin1String(chave)).arg(valor);
    return pares.join(QLatin1Char(';'));
}
