/*
 * Checks that a Firebird server can be reached before the Qt driver is left to connect, and
 * remembers for a short while the ones that were silent. The probe calls the client library
 * through pointers looked up at run time, attaches with a short timeout, detaches, and sorts the
 * status vector into answered, refused or unanswered. The message functions turn those outcomes
 * into text for the operator. The record of silent servers is separate: the probe neither reads
 * nor writes it, so callers must mark, check and clear it themselves.
 */
#include "EsperaConexao.h"

#include "EncerramentoSinal.h"
#include "VigiaPrazos.h"

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <ibase.h>
#include <mutex>
#include <QHash>
#include <QRegularExpression>
#include <string>

namespace {

// The client library's entries, from the library the driver loads (as the statement watch does).
struct TCliente {
    decltype(&isc_attach_database) Anexa = nullptr;
    decltype(&isc_detach_database) Desanexa = nullptr;
    decltype(&fb_interpret) Interpreta = nullptr;
};

const TCliente &Cliente() {
    // Looked up once per process, and a failed lookup is kept too, leaving null pointers for
    // callers to test. RTLD_NOLOAD picks up a copy that is already loaded; the handle is never
    // closed, so the pointers stay valid.
    static const TCliente c = [] {
        TCliente r;
        void *lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) lib = dlopen("libfbclient.so.2", RTLD_NOW);
        if (!lib) return r;
        r.Anexa = reinterpret_cast<decltype(r.Anexa)>(dlsym(lib, "isc_attach_database"));
        r.Desanexa = reinterpret_cast<decltype(r.Desanexa)>(dlsym(lib, "isc_detach_database"));
        r.Interpreta = reinterpret_cast<decltype(r.Interpreta)>(dlsym(lib, "fb_interpret"));
        return r;
    }();
    return c;
}

// The errors of a server out of reach or silent, as against one that answered with a refusal.
bool FalhaDeRede(ISC_STATUS codigo) {
    // Any other code, such as a rejected login, means the server did answer.
    switch (codigo) {
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_connect_reject:
    case isc_conn_lost:
        return true;
    default:
        return false;
    }
}

// A connection refused or with no way to the machine: the client's connect failed, not its wait for an
// answer.
bool ConexaoRecusada(const ISC_STATUS *status) {
    // The vector is a run of type and value pairs ended by isc_arg_end, except that a counted
    // string takes three slots; missing the third would misalign the rest. A connect error
    // followed by ECONNREFUSED returns true at once, while one followed by ETIMEDOUT sets both
    // flags and gives false.
    bool conexao = false, espera = false;
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS tipo = *p++;
        const ISC_STATUS valor = *p++;
        if (tipo == isc_arg_cstring) ++p; // its length, then its text
        if (tipo == isc_arg_gds && valor == isc_net_connect_err) conexao = true;
        if (tipo == isc_arg_unix && (valor == ECONNREFUSED || valor == EHOSTUNREACH || valor == ENETUNREACH))
            return true;
        if (tipo == isc_arg_unix && valor == ETIMEDOUT) espera = true;
    }
    return conexao && !espera;
}

void Acrescenta(std::string &dpb, char marca, const QByteArray &valor) {
    dpb += marca;
    // The length is a single byte, so a value is cut at 255 bytes, and the count written must
    // match the bytes appended.
    dpb += static_cast<char>(std::min<qsizetype>(valor.size(), 255));
    dpb.append(valor.constData(), static_cast<size_t>(std::min<qsizetype>(valor.size(), 255)));
}

} // namespace

bool EhBancoServidor(const QString &database, QString *servidor) {
    // A one-letter prefix is a drive; "host:" and "host/port:" reach a server.
    static const QRegularExpression re(QStringLiteral("^([^:/\\\\]{2,}(/\\d+)?):"));
    // "srv:/dados/a.fdb" gives "srv" and "srv/3050:/dados/a.fdb" gives "srv/3050"; "C:\a.fdb" and
    // "/dados/a.fdb" do not match.
    const auto m = re.match(database);
    if (m.hasMatch() && servidor) *servidor = m.captured(1);
    return m.hasMatch();
}

bool SondaServidorFirebird(const QString &database, const QString &usuario, const QString &senha,
                           int segundos, QString &falha, bool *recusou) {
    if (recusou) *recusou = false;
    const TCliente &c = Cliente();
    if (!c.Anexa || !c.Desanexa) return true; // no client of our own to ask: the driver's connect decides
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    Acrescenta(dpb, isc_dpb_user_name, usuario.toUtf8());
    Acrescenta(dpb, isc_dpb_password, senha.toUtf8());
    Acrescenta(dpb, isc_dpb_config, QStringLiteral("ConnectionTimeout = %1").arg(segundos).toUtf8());
    const QByteArray caminho = database.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    // A path length of 0 tells the client that the text is null-terminated.
    c.Anexa(status, 0, caminho.constData(), &handle, static_cast<short>(dpb.size()), dpb.data());
    RetomaEncerramentoPorSinal(); // the client's own SIGTERM handler, put in place at its first attachment
    if (handle) {
        // Detaching fills a vector of its own, so the attachment's result is still intact for the
        // test below.
        ISC_STATUS_ARRAY outro{};
        c.Desanexa(outro, &handle);
    }
    // The vector starts with 1 and then the main error code, 0 on success. Only that first code
    // decides whether the network failed.
    if (status[0] != 1 || status[1] == 0 || !FalhaDeRede(status[1])) return true;
    if (recusou) *recusou = ConexaoRecusada(status);
    falha.clear();
    if (c.Interpreta) {
        // fb_interpret moves p forward one message per call and returns 0 at the end. Without that
        // entry falha stays empty, though the result is still false.
        const ISC_STATUS *p = status;
        char linha[512];
        while (c.Interpreta(linha, sizeof linha, &p) > 0) {
            if (!falha.isEmpty()) falha += QLatin1Char('\n');
            falha += QString::fromLocal8Bit(linha);
        }
    }
    return false;
}

QString MensagemServidorSemResposta(const QString &servidor, int segundos) {
    return QStringLiteral("Não foi possível falar com o servidor de banco de dados %1 (espera de até %2 "
                          "segundos). Verifique a rede e se o servidor está ligado.")
        .arg(servidor)
        .arg(segundos);
}

bool NomeServidorDesconhecido(const QString &texto) {
    // Matches the client's English wording, so a text in another language is not recognised.
    return texto.contains(QLatin1String("Failed to locate host machine"), Qt::CaseInsensitive);
}

QString MensagemServidorDesconhecido(const QString &servidor) {
    return QStringLiteral("O nome do servidor de banco de dados %1 não foi encontrado na rede: a conexão não "
                          "foi feita. Verifique o nome do servidor no caminho do banco de dados na "
                          "configuração da conexão e a rede do computador, ou chame o suporte.")
        .arg(servidor);
}

QString MensagemServidorRecusou(const QString &servidor) {
    return QStringLiteral(
               "O servidor do banco de dados %1 não está acessível: a conexão foi recusada. Verifique "
               "a rede e se o servidor está ligado, e tente novamente.")
        .arg(servidor);
}

// ---- Servers found silent ---------------------------------------------------------------------------------

namespace {

// Guards gCalados; each function that touches the table holds it for the whole access.
std::mutex gMutexCalados;
QHash<QString, VigiaPrazos::TRelogio::time_point> gCalados; // by server part, when it was found silent

QString ParteServidor(const QString &database) {
    QString servidor;
    // Lower case makes "SRV:/a" and "srv:/b" one entry, while "srv" and "srv/3050" stay apart. A
    // local file gives an empty key.
    return EhBancoServidor(database, &servidor) ? servidor.toLower() : QString();
}

} // namespace

void MarcaServidorCalado(const QString &database) {
    const QString servidor = ParteServidor(database);
    // Without this test all local files would share the empty key, and marking one would make the
    // others look silent.
    if (servidor.isEmpty()) return;
    const std::lock_guard<std::mutex> trava(gMutexCalados);
    // Marking a server again replaces its time, so the wait starts over.
    gCalados.insert(servidor, VigiaPrazos::TRelogio::now());
}

void EsqueceServidorCalado(const QString &database) {
    const QString servidor = ParteServidor(database);
    const std::lock_guard<std::mutex> trava(gMutexCalados);
    gCalados.remove(servidor);
}

bool ServidorCalado(const QString &database) {
    const QString servidor = ParteServidor(database);
    const std::lock_guard<std::mutex> trava(gMutexCalados);
    const auto it = gCalados.constFind(servidor);
    if (it == gCalados.constEnd()) return false;
    // At 2999 ms the server still counts as silent; at 3000 the entry is erased and the next call
    // may try it again.
    if (VigiaPrazos::TRelogio::now() - *it < std::chrono::milliseconds(cSilencioServidorMs)) return true;
    gCalados.erase(it);
    return false;
}
