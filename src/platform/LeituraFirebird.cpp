#include "LeituraFirebird.h"

#include "DB.h"
#include "EsperaBloqueio.h"
#include "FalhaDisco.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <ibase.h>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlField>
#include <QUuid>
#include <vector>

namespace {

constexpr int cMaximoPreparados = 128;   // selects and the writes of item entry and closing
constexpr qsizetype cPedacoBlob = 16383; // the driver's segment size
constexpr short cDialeto = SQL_DIALECT_V6;

bool Falhou(const ISC_STATUS *status) {
    return status[0] == 1 && status[1] > 0;
}

bool TemCodigo(const ISC_STATUS *status, ISC_STATUS codigo) {
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds && p[1] == codigo) return true;
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The system's error number the status carries (an I/O failure of the engine's own); 0 when none.
int ErroSistema(const ISC_STATUS *status) {
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        if (p[0] == isc_arg_unix) return int(p[1]);
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return 0;
}

// The engine's words for a failed call, joined as the Qt driver joins them.
QString TextoErro(const ISC_STATUS *status) {
    QString texto;
    char linha[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(linha, sizeof linha, &p)) {
        if (!texto.isEmpty()) texto += QStringLiteral(" - ");
        texto += QString::fromUtf8(linha);
    }
    return texto;
}

// A database file the engine cannot read or write (its disk full, the file not writable or gone) or finds
// damaged raises in the operator's words.
void FalhaDisco(const ISC_STATUS *status) {
    const QString texto = TextoErro(status);
    if (TemCodigo(status, isc_read_only_database)) throw EFalhaDisco(MensagemSomenteLeitura(texto), texto);
    if (BancoDanificado(texto)) throw EBancoDanificado(MensagemBancoDanificado(texto), texto);
    if (!TemCodigo(status, isc_io_error) || FalhaAbertura(texto)) return;
    if (EmUsoPorOutroPrograma(texto)) throw EFalhaDisco(MensagemEmUso({}, texto), texto);
    // A server's status carries the system's words in place of its number.
    const int erro = ErroSistema(status);
    throw EFalhaDisco(erro ? MensagemFalhaDisco(erro, texto) : TraduzFalhaDisco(texto), texto);
}

// The errors of an attachment whose server went away, was stopped or ended it: nothing more goes through it.
bool Perdida(const ISC_STATUS *status) {
    for (const ISC_STATUS codigo : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                                    isc_lost_db_connection, isc_att_shutdown, isc_shutdown})
        if (TemCodigo(status, codigo)) return true;
    return false;
}

std::atomic<quint64> gPerdas{0};

// A failed call's error: a lost attachment in our words (and counted, so its connection attaches again),
// anything else in the engine's.
[[noreturn]] void Erro(const ISC_STATUS *status) {
    if (Perdida(status)) {
        ++gPerdas;
        throw EConexaoPerdida();
    }
    FalhaDisco(status);
    throw EDatabaseError(TextoErro(status));
}

bool SomenteLeitura(const ISC_STATUS *status) {
    return TemCodigo(status, isc_read_only_trans);
}

// A failed statement's error: a wait on a held row past the transaction's bound (the watch cancelled it) says
// so in our words; a row another transaction changed meanwhile, or a deadlock the engine broke, is a conflict
// the caller may answer by running its whole transaction again; a lost attachment is told as such.
[[noreturn]] void Levanta(const ISC_STATUS *status, int esperaMs, bool passouDoLimite = false) {
    if (Perdida(status)) Erro(status);
    FalhaDisco(status);
    if (esperaMs > 0 && (passouDoLimite || TemCodigo(status, isc_lock_timeout)))
        throw EDatabaseError(TEsperaBloqueio::Mensagem(esperaMs));
    if (TemCodigo(status, isc_deadlock) || TemCodigo(status, isc_update_conflict) ||
        TemCodigo(status, isc_lock_conflict))
        throw EConflitoBloqueio(TextoErro(status));
    throw EDatabaseError(TextoErro(status));
}

// Runs a kept statement (executa fills status; a select's refusal shows with its first row). A server being
// stopped may refuse it as "Attempt to reopen an open cursor", as it would when it had not taken the close
// of the statement's last cursor (which the client library sends with the next request): that cursor is
// closed and the statement run once more, as the refused run did nothing; the second run goes through, or
// tells the attachment lost in our words.
template <typename F> void ExecutaFechandoCursor(ISC_STATUS *status, isc_stmt_handle &handle, F &&executa) {
    executa();
    if (!Falhou(status) || !TemCodigo(status, isc_dsql_cursor_open_err)) return;
    ISC_STATUS fecha[ISC_STATUS_LENGTH];
    isc_dsql_free_statement(fecha, &handle, DSQL_close);
    executa();
}

// One call (or a run of calls) of the client library under the server's bound: when the server did not answer
// in time, the attachment was dropped and the call fails in our words, counted as a lost attachment.
class TChamada {
public:
    TChamada(unsigned int anexo, const TServidorFirebirdPtr &servidor, TEtapaServidor etapa)
        : FEspera(anexo, servidor, etapa) {}
    ~TChamada() { Cortada(); }
    TChamada(const TChamada &) = delete;
    TChamada &operator=(const TChamada &) = delete;
    // After the call: raises when its server did not answer.
    void Fim() {
        if (Cortada()) throw FEspera.Erro();
    }
    // For the steps that raise nothing (an undoing, a release): whether the server did not answer.
    bool Cortada() {
        if (FContada || !FEspera.Encerra()) return FContada;
        FContada = true;
        ++gPerdas;
        return true;
    }
    [[noreturn]] void Falha(const ISC_STATUS *status) {
        Fim();
        Erro(status);
    }
    // A statement's failure, as Levanta tells it, after the server's and the row wait's bounds.
    [[noreturn]] void Falha(const ISC_STATUS *status, TEsperaBloqueio &espera, int esperaMs) {
        Fim();
        const bool passou = espera.Encerra();
        if (espera.Derrubada()) {
            ++gPerdas;
            throw EServidorSemResposta(TEtapaServidor::Comando, esperaMs);
        }
        Levanta(status, esperaMs, passou);
    }

private:
    TEsperaServidor FEspera;
    bool FContada = false;
};

// Null as the driver binds it: no value, or a null text, bytes, date or time.
bool Nulo(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    case QMetaType::QUuid:
        return v.toUuid().isNull();
    default:
        return false;
    }
}

struct TArea {
    explicit TArea(short n = 1) { Aumenta(n); }
    ~TArea() { std::free(Da); }
    TArea(const TArea &) = delete;
    TArea &operator=(const TArea &) = delete;
    void Aumenta(short n) {
        std::free(Da);
        Da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
        Da->version = SQLDA_VERSION1;
        Da->sqln = n;
    }
    // A buffer and a null flag for each column, sized as the engine describes it.
    void Reserva() {
        Dados.assign(size_t(Da->sqld), {});
        Nulos.assign(size_t(Da->sqld), 0);
        for (int i = 0; i < Da->sqld; ++i) {
            XSQLVAR &v = Da->sqlvar[i];
            const int tipo = v.sqltype & ~1;
            Dados[size_t(i)].resize(size_t(v.sqllen) + (tipo == SQL_VARYING ? sizeof(short) : 0) + 1);
            v.sqldata = Dados[size_t(i)].data();
            v.sqlind = &Nulos[size_t(i)];
        }
    }
    XSQLDA *Da = nullptr;
    std::vector<std::vector<char>> Dados;
    std::vector<short> Nulos;
};

QMetaType TipoQt(int sqltype, bool escala) {
    switch (sqltype & ~1) {
    case SQL_VARYING:
    case SQL_TEXT:
        return QMetaType::fromType<QString>();
    case SQL_LONG:
    case SQL_SHORT:
        return escala ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case SQL_INT64:
        return escala ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_BLOB:
        return QMetaType::fromType<QByteArray>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    default:
        return QMetaType();
    }
}

bool TipoConhecido(int sqltype) {
    switch (sqltype & ~1) {
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIME:
    case SQL_TYPE_DATE:
    case SQL_BOOLEAN:
        return true;
    default:
        return false;
    }
}

const QDate &DataBase() {
    static const QDate d(1858, 11, 17);
    return d;
}

} // namespace

// ---- A prepared select ----------------------------------------------------------------------------------

struct TLeituraFirebird::TComando {
    unsigned int Anexo = 0;
    TServidorFirebirdPtr Servidor;
    isc_stmt_handle Handle = 0;
    TArea Entrada, Saida;
    QSqlRecord Registro;
    int Tipo = 0;               // isc_info_sql_stmt_…
    bool Legivel = false;       // a select the reader runs: every value and column of a kind it knows
    std::vector<bool> Anulavel; // each parameter as the engine described it: may it be NULL
    bool EmUso = false;
    bool CursorAberto = false;

    ~TComando() {
        if (Handle) {
            ISC_STATUS status[ISC_STATUS_LENGTH];
            TChamada chamada(Anexo, Servidor, TEtapaServidor::Comando);
            isc_dsql_free_statement(status, &Handle, DSQL_drop);
            chamada.Cortada();
        }
    }
    void Fecha() {
        if (!CursorAberto) return;
        ISC_STATUS status[ISC_STATUS_LENGTH];
        TChamada chamada(Anexo, Servidor, TEtapaServidor::Leitura);
        isc_dsql_free_statement(status, &Handle, DSQL_close);
        chamada.Cortada();
        CursorAberto = false;
    }
};

namespace {

enum TLigacao { lgLigado, lgNaoLiga, lgNenhumaLinha };

// The characters a text parameter holds (its length is in bytes of its character set).
int Caracteres(const XSQLVAR &v) {
    switch (v.sqlsubtype & 0xFF) {
    case 4: // UTF8
        return v.sqllen / 4;
    case 3: // UNICODE_FSS
        return v.sqllen / 3;
    default:
        return v.sqllen;
    }
}

// Binds one value as the Qt driver does: numbers scaled and rounded half up, texts in UTF-8 (CHAR padded with
// blanks, VARCHAR cut at its length in bytes), a null text or value as NULL. A VARCHAR text longer than its
// parameter matches nothing, as through the driver (whose select then reads no row).
// A parameter the engine describes as never null (a NOT NULL column written) gets the kind's zero, empty text
// or first day for a null, as the driver binds it there.
TLigacao Liga(XSQLVAR &v, const QVariant &valor, bool anulavel = true) {
    const TLigacao ligado = lgLigado;
    v.sqltype |= 1; // every parameter may be NULL
    if (anulavel && Nulo(valor)) {
        *v.sqlind = -1;
        return ligado;
    }
    *v.sqlind = 0;
    const double fator = std::pow(10.0, -v.sqlscale);
    switch (v.sqltype & ~1) {
    case SQL_INT64:
        *reinterpret_cast<qint64 *>(v.sqldata) =
            v.sqlscale < 0 ? qint64(std::floor(0.5 + valor.toDouble() * fator)) : valor.toLongLong();
        return ligado;
    case SQL_LONG:
        if (v.sqllen != 4) {
            *reinterpret_cast<qint64 *>(v.sqldata) = valor.toLongLong();
        } else {
            *reinterpret_cast<qint32 *>(v.sqldata) =
                v.sqlscale < 0 ? qint32(std::floor(0.5 + valor.toDouble() * fator)) : qint32(valor.toInt());
        }
        return ligado;
    case SQL_SHORT:
        *reinterpret_cast<short *>(v.sqldata) =
            v.sqlscale < 0 ? short(std::floor(0.5 + valor.toDouble() * fator)) : short(valor.toInt());
        return ligado;
    case SQL_FLOAT:
        *reinterpret_cast<float *>(v.sqldata) = float(valor.toDouble());
        return ligado;
    case SQL_DOUBLE:
        *reinterpret_cast<double *>(v.sqldata) = valor.toDouble();
        return ligado;
    case SQL_TIMESTAMP: {
        const QDateTime dt = valor.toDateTime();
        auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(v.sqldata);
        ts->timestamp_time = ISC_TIME(QTime(0, 0).msecsTo(dt.time()) * 10);
        ts->timestamp_date = ISC_DATE(DataBase().daysTo(dt.date()));
        return ligado;
    }
    case SQL_TYPE_TIME:
        *reinterpret_cast<ISC_TIME *>(v.sqldata) = ISC_TIME(QTime(0, 0).msecsTo(valor.toTime()) * 10);
        return ligado;
    case SQL_TYPE_DATE:
        *reinterpret_cast<ISC_DATE *>(v.sqldata) = ISC_DATE(DataBase().daysTo(valor.toDate()));
        return ligado;
    case SQL_BOOLEAN:
        *reinterpret_cast<FB_BOOLEAN *>(v.sqldata) = valor.toBool() ? 1 : 0;
        return ligado;
    case SQL_VARYING: {
        const QString s = valor.toString();
        qsizetype fim = s.size();
        while (fim > 0 && s[fim - 1] == QLatin1Char(' '))
            --fim;
        const QByteArray texto = s.toUtf8();
        const short n = short(std::min<qsizetype>(texto.size(), v.sqllen));
        *reinterpret_cast<short *>(v.sqldata) = n;
        std::memcpy(v.sqldata + sizeof(short), texto.constData(), size_t(n));
        return fim > Caracteres(v) ? lgNenhumaLinha : ligado;
    }
    case SQL_TEXT: {
        const QByteArray texto = valor.toString().toUtf8().leftJustified(v.sqllen, ' ', true);
        std::memcpy(v.sqldata, texto.constData(), size_t(v.sqllen));
        return ligado;
    }
    default:
        return lgNaoLiga;
    }
}

class TCursorFirebird : public TCursorLinhas {
public:
    TCursorFirebird(std::shared_ptr<TLeituraFirebird::TComando> comando,
                    std::unique_ptr<TLeituraFirebird::TComando> avulso, unsigned int attachment,
                    unsigned int transacao, int esperaMs = 0)
        : FCompartilhado(std::move(comando)), FAvulso(std::move(avulso)),
          FComando(FAvulso ? FAvulso.get() : FCompartilhado.get()), FAttachment(attachment),
          FServidor(FComando->Servidor), FTransacao(transacao), FEsperaMs(esperaMs) {
        FComando->EmUso = true;
    }
    ~TCursorFirebird() override {
        FComando->Fecha();
        FComando->EmUso = false;
    }
    const QSqlRecord &Registro() const override { return FComando->Registro; }

    // The first row is read when the cursor opens, so a select that turns out to write is known before any
    // row is handed on.
    bool Busca(ISC_STATUS *status) {
        const ISC_STATUS r = isc_dsql_fetch(status, &FComando->Handle, cDialeto, FComando->Saida.Da);
        if (r == 100) {
            FFim = true;
            return true;
        }
        return !Falhou(status);
    }
    void Primeira(ISC_STATUS *status) { FPendente = Busca(status) && !FFim; }
    void SemLinhas() { FFim = true; }
    void LinhaUnica() { // a procedure's outputs, already in the columns
        FPendente = true;
        FFim = true;
    }

    bool Proxima() override {
        if (FPendente) {
            FPendente = false;
            return true;
        }
        if (FFim) return false;
        ISC_STATUS status[ISC_STATUS_LENGTH];
        TChamada chamada(FAttachment, FServidor, TEtapaServidor::Leitura);
        const bool lida = Busca(status);
        chamada.Fim();
        if (!lida) Levanta(status, FEsperaMs);
        return !FFim;
    }
    bool Nula(int coluna) const override {
        const XSQLVAR &v = FComando->Saida.Da->sqlvar[coluna];
        return (v.sqltype & 1) && *v.sqlind < 0;
    }
    QVariant Valor(int coluna) override {
        const XSQLVAR &v = FComando->Saida.Da->sqlvar[coluna];
        if (Nula(coluna)) return QVariant(TipoQt(v.sqltype, v.sqlscale < 0));
        const char *b = v.sqldata;
        const double escala = std::pow(10.0, v.sqlscale);
        switch (v.sqltype & ~1) {
        case SQL_VARYING:
            return QString::fromUtf8(b + sizeof(short), *reinterpret_cast<const short *>(b));
        case SQL_TEXT:
            return QString::fromUtf8(b, v.sqllen);
        case SQL_INT64: {
            const qint64 n = *reinterpret_cast<const qint64 *>(b);
            return v.sqlscale < 0 ? QVariant(double(n) * escala) : QVariant(qlonglong(n));
        }
        case SQL_LONG:
            if (v.sqllen != 4) return QVariant(qlonglong(*reinterpret_cast<const qint64 *>(b)));
            return v.sqlscale < 0 ? QVariant(*reinterpret_cast<const qint32 *>(b) * escala)
                                  : QVariant(int(*reinterpret_cast<const qint32 *>(b)));
        case SQL_SHORT:
            return v.sqlscale < 0 ? QVariant(double(long(*reinterpret_cast<const short *>(b))) * escala)
                                  : QVariant(int(*reinterpret_cast<const short *>(b)));
        case SQL_FLOAT:
            return double(*reinterpret_cast<const float *>(b));
        case SQL_DOUBLE:
            return *reinterpret_cast<const double *>(b);
        case SQL_TIMESTAMP: {
            const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(b);
            return QDateTime(DataBase().addDays(ts->timestamp_date),
                             QTime(0, 0).addMSecs(int(ts->timestamp_time / 10)));
        }
        case SQL_TYPE_TIME:
            return QTime(0, 0).addMSecs(int(*reinterpret_cast<const ISC_TIME *>(b) / 10));
        case SQL_TYPE_DATE:
            return DataBase().addDays(*reinterpret_cast<const ISC_DATE *>(b));
        case SQL_BOOLEAN:
            return bool(*reinterpret_cast<const FB_BOOLEAN *>(b));
        case SQL_BLOB:
            return Blob(*reinterpret_cast<const ISC_QUAD *>(b));
        default:
            return QVariant();
        }
    }

private:
    QByteArray Blob(ISC_QUAD id) {
        ISC_STATUS status[ISC_STATUS_LENGTH];
        TChamada chamada(FAttachment, FServidor, TEtapaServidor::Leitura);
        isc_blob_handle blob = 0;
        isc_open_blob2(status, &FAttachment, &FTransacao, &blob, &id, 0, nullptr);
        if (Falhou(status)) chamada.Falha(status);
        QByteArray dados;
        char pedaco[16384];
        for (;;) {
            unsigned short lidos = 0;
            const ISC_STATUS r = isc_get_segment(status, &blob, &lidos, sizeof pedaco, pedaco);
            if (r != 0 && status[1] != isc_segment) break;
            dados.append(pedaco, lidos);
        }
        ISC_STATUS fecha[ISC_STATUS_LENGTH];
        isc_close_blob(fecha, &blob);
        if (status[1] != isc_segstr_eof) chamada.Falha(status);
        chamada.Fim();
        return dados;
    }

    std::shared_ptr<TLeituraFirebird::TComando> FCompartilhado;
    std::unique_ptr<TLeituraFirebird::TComando> FAvulso;
    TLeituraFirebird::TComando *FComando;
    isc_db_handle FAttachment;
    TServidorFirebirdPtr FServidor;
    isc_tr_handle FTransacao;
    int FEsperaMs;
    bool FPendente = false;
    bool FFim = false;
};

} // namespace

// ---- The reader -----------------------------------------------------------------------------------------

TLeituraFirebird::TLeituraFirebird(unsigned int attachment, TServidorFirebirdPtr servidor)
    : FAttachment(attachment), FServidor(std::move(servidor)) {}

TLeituraFirebird::~TLeituraFirebird() {
    if (FEscrita) {
        ISC_STATUS status[ISC_STATUS_LENGTH];
        isc_tr_handle t = FEscrita;
        TChamada chamada(FAttachment, FServidor, TEtapaServidor::Desfazimento);
        isc_rollback_transaction(status, &t);
        chamada.Cortada();
        FEscrita = 0;
    }
    Encerra();
}

void TLeituraFirebird::Encerra() {
    FComandos.clear();
    FUso.clear();
    if (FTransacao) {
        ISC_STATUS status[ISC_STATUS_LENGTH];
        isc_tr_handle t = FTransacao;
        TChamada chamada(FAttachment, FServidor, TEtapaServidor::Leitura);
        isc_commit_transaction(status, &t);
        if (Falhou(status)) isc_rollback_transaction(status, &t);
        chamada.Cortada();
        FTransacao = 0;
    }
}

void TLeituraFirebird::Inicia() {
    if (FTransacao) return;
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_db_handle db = FAttachment;
    isc_tr_handle t = 0;
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Leitura);
    isc_start_transaction(status, &t, 1, &db, short(sizeof tpb), tpb);
    if (Falhou(status)) chamada.Falha(status);
    chamada.Fim();
    FTransacao = t;
}

void TLeituraFirebird::Esquece(const QString &sql) {
    FComandos.remove(sql);
    FUso.remove(sql);
}

namespace {

int TipoDoComando(isc_stmt_handle &handle) {
    ISC_STATUS status[ISC_STATUS_LENGTH];
    char pedido = isc_info_sql_stmt_type, resposta[16] = {};
    isc_dsql_sql_info(status, &handle, 1, &pedido, sizeof resposta, resposta);
    if (Falhou(status)) Erro(status);
    if (resposta[0] != isc_info_sql_stmt_type) return 0;
    const short tamanho = short(isc_vax_integer(resposta + 1, 2));
    return int(isc_vax_integer(resposta + 3, tamanho));
}

// The rows a data statement changed, as the driver counts them: those of the statement's own kind.
int Afetadas(isc_stmt_handle &handle, int tipo) {
    char contagem;
    switch (tipo) {
    case isc_info_sql_stmt_insert:
        contagem = isc_info_req_insert_count;
        break;
    case isc_info_sql_stmt_update:
        contagem = isc_info_req_update_count;
        break;
    case isc_info_sql_stmt_delete:
        contagem = isc_info_req_delete_count;
        break;
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        contagem = isc_info_req_select_count;
        break;
    default:
        return -1;
    }
    ISC_STATUS status[ISC_STATUS_LENGTH];
    char pedido = isc_info_sql_records, resposta[64] = {};
    isc_dsql_sql_info(status, &handle, 1, &pedido, sizeof resposta, resposta);
    if (Falhou(status) || resposta[0] != isc_info_sql_records) return -1;
    const int total = int(isc_vax_integer(resposta + 1, 2));
    for (const char *p = resposta + 3;
         p < resposta + 3 + total && p + 3 <= resposta + sizeof resposta && *p != isc_info_end;) {
        const char codigo = *p;
        const short tamanho = short(isc_vax_integer(p + 1, 2));
        if (codigo == contagem) return int(isc_vax_integer(p + 3, tamanho));
        p += 3 + tamanho;
    }
    return 0;
}

// A blob parameter's value written as the driver writes it (the bytes as they are, a text in UTF-8), in the
// transaction the statement runs in.
void GravaBlob(TChamada &chamada, isc_db_handle db, isc_tr_handle tr, XSQLVAR &v, const QVariant &valor,
               bool anulavel, int esperaMs) {
    v.sqltype |= 1;
    if (anulavel && Nulo(valor)) {
        *v.sqlind = -1;
        return;
    }
    *v.sqlind = 0;
    const QByteArray dados = valor.toByteArray();
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_blob_handle blob = 0;
    isc_create_blob2(status, &db, &tr, &blob, reinterpret_cast<ISC_QUAD *>(v.sqldata), 0, nullptr);
    if (Falhou(status)) {
        chamada.Fim();
        Levanta(status, esperaMs);
    }
    for (qsizetype i = 0; i < dados.size(); i += cPedacoBlob) {
        const auto n = static_cast<unsigned short>(std::min(dados.size() - i, cPedacoBlob));
        isc_put_segment(status, &blob, n, dados.constData() + i);
        if (Falhou(status)) {
            ISC_STATUS s2[ISC_STATUS_LENGTH];
            isc_cancel_blob(s2, &blob);
            chamada.Falha(status);
        }
    }
    isc_close_blob(status, &blob);
    if (Falhou(status)) {
        chamada.Fim();
        Levanta(status, esperaMs);
    }
}

} // namespace

// The kept statement of the text, prepared (in the transaction given) when new; one still reading rows is not
// shared, and a schema statement is never kept: a statement of its own (avulso) is prepared for this run.
TLeituraFirebird::TComando *TLeituraFirebird::Comando(const QString &sql, unsigned int transacao,
                                                      std::unique_ptr<TComando> &avulso) {
    if (const auto it = FComandos.constFind(sql); it != FComandos.constEnd() && !(*it)->EmUso) {
        FUso[sql] = ++FRelogio;
        return it->get();
    }
    auto c = std::make_unique<TComando>();
    c->Anexo = FAttachment;
    c->Servidor = FServidor;
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_db_handle db = FAttachment;
    isc_tr_handle t = transacao;
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Comando);
    isc_dsql_allocate_statement(status, &db, &c->Handle);
    if (Falhou(status)) chamada.Falha(status);
    const QByteArray texto = sql.toUtf8();
    isc_dsql_prepare(status, &t, &c->Handle, 0, texto.constData(), cDialeto, c->Saida.Da);
    if (Falhou(status)) chamada.Falha(status);
    ++FPreparacoes;
    c->Tipo = TipoDoComando(c->Handle);

    if (c->Saida.Da->sqld > c->Saida.Da->sqln) {
        c->Saida.Aumenta(c->Saida.Da->sqld);
        isc_dsql_describe(status, &c->Handle, cDialeto, c->Saida.Da);
        if (Falhou(status)) chamada.Falha(status);
    }
    isc_dsql_describe_bind(status, &c->Handle, cDialeto, c->Entrada.Da);
    if (Falhou(status)) chamada.Falha(status);
    if (c->Entrada.Da->sqld > c->Entrada.Da->sqln) {
        c->Entrada.Aumenta(c->Entrada.Da->sqld);
        isc_dsql_describe_bind(status, &c->Handle, cDialeto, c->Entrada.Da);
        if (Falhou(status)) chamada.Falha(status);
    }
    chamada.Fim();
    c->Legivel = c->Tipo == isc_info_sql_stmt_select;
    for (int i = 0; i < c->Entrada.Da->sqld; ++i) {
        const int tipo = c->Entrada.Da->sqlvar[i].sqltype;
        c->Anulavel.push_back((tipo & 1) != 0);
        c->Legivel &= TipoConhecido(tipo);
    }
    for (int i = 0; i < c->Saida.Da->sqld; ++i) {
        const XSQLVAR &v = c->Saida.Da->sqlvar[i];
        c->Legivel &= TipoConhecido(v.sqltype) || (v.sqltype & ~1) == SQL_BLOB;
    }
    c->Entrada.Reserva();
    c->Saida.Reserva();
    for (int i = 0; i < c->Saida.Da->sqld; ++i) {
        const XSQLVAR &v = c->Saida.Da->sqlvar[i];
        QSqlField f(QString::fromLatin1(v.aliasname, v.aliasname_length).simplified(),
                    TipoQt(v.sqltype, v.sqlscale < 0));
        f.setLength(v.sqllen);
        f.setPrecision(qAbs(v.sqlscale));
        f.setRequiredStatus((v.sqltype & 1) == 0 ? QSqlField::Required : QSqlField::Optional);
        f.setSqlType(v.sqltype);
        c->Registro.append(f);
    }

    // The kept one is still reading rows, or a schema text (which may change what any statement reads).
    if (FComandos.contains(sql) || c->Tipo == isc_info_sql_stmt_ddl) {
        avulso = std::move(c);
        return avulso.get();
    }
    if (FComandos.size() >= cMaximoPreparados) {
        const auto maisVelho = std::min_element(FUso.constBegin(), FUso.constEnd());
        const QString velho = maisVelho.key();
        if (!FComandos.value(velho)->EmUso) Esquece(velho);
    }
    TComando *guardado = c.get();
    FComandos.insert(sql, std::shared_ptr<TComando>(std::move(c)));
    FUso[sql] = ++FRelogio;
    return guardado;
}

std::unique_ptr<TCursorLinhas> TLeituraFirebird::Abre(const QString &sql, const QVector<QVariant> &binds) {
    if (FRecusados.contains(sql)) return nullptr;
    Inicia();
    std::unique_ptr<TComando> avulso;
    TComando *c = Comando(sql, FTransacao, avulso);
    if (!c->Legivel || binds.size() != c->Entrada.Da->sqld) {
        if (!c->Legivel) FRecusados.insert(sql, true);
        return nullptr;
    }
    bool nenhuma = false;
    for (int i = 0; i < binds.size(); ++i) {
        const TLigacao l = Liga(c->Entrada.Da->sqlvar[i], binds[i]);
        if (l == lgNaoLiga) {
            FRecusados.insert(sql, true);
            return nullptr;
        }
        nenhuma |= l == lgNenhumaLinha;
    }

    auto guardado = avulso ? nullptr : FComandos.value(sql);
    auto cursor =
        std::make_unique<TCursorFirebird>(std::move(guardado), std::move(avulso), FAttachment, FTransacao);
    if (nenhuma) {
        cursor->SemLinhas();
        return cursor;
    }
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_tr_handle t = FTransacao;
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Leitura);
    ExecutaFechandoCursor(status, c->Handle, [&] {
        isc_dsql_execute(status, &t, &c->Handle, cDialeto, c->Entrada.Da);
        if (Falhou(status)) return;
        c->CursorAberto = true;
        cursor->Primeira(status);
    });
    chamada.Fim();
    if (Falhou(status)) {
        // A select that writes (a procedure) goes through the driver from now on.
        if (SomenteLeitura(status)) {
            cursor.reset();
            FRecusados.insert(sql, true);
            return nullptr;
        }
        Erro(status);
    }
    return cursor;
}

// ---- Write transactions ---------------------------------------------------------------------------------

void TLeituraFirebird::IniciaTransacao(int esperaMs) {
    if (FEscrita) throw EDatabaseError(QStringLiteral("Transação já iniciada"));
    // Waiting without an engine bound: the engine breaks a deadlock only for a wait that has none. The bound
    // of a wait is the watch's, armed around each statement.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_db_handle db = FAttachment;
    isc_tr_handle t = 0;
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Inicio);
    isc_start_transaction(status, &t, 1, &db, short(sizeof tpb), tpb);
    if (Falhou(status)) chamada.Falha(status);
    chamada.Fim();
    FEscrita = t;
    FEsperaMs = esperaMs;
}

void TLeituraFirebird::ConfirmaTransacao() {
    if (!FEscrita) return;
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_tr_handle t = FEscrita;
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Confirmacao);
    isc_commit_transaction(status, &t);
    if (!Falhou(status) || chamada.Cortada()) {
        // Unanswered, the transaction went with the attachment: the server ends it, committed or not.
        FEscrita = 0;
        chamada.Fim();
        return;
    }
    ISC_STATUS desfaz[ISC_STATUS_LENGTH];
    isc_rollback_transaction(desfaz, &t);
    FEscrita = 0;
    chamada.Falha(status);
}

void TLeituraFirebird::DesfazTransacao() {
    if (!FEscrita) return;
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_tr_handle t = FEscrita;
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Desfazimento);
    isc_rollback_transaction(status, &t);
    FEscrita = 0;
    if (chamada.Cortada() || !Falhou(status)) return;
    if (Perdida(status)) { // the server undoes what a lost attachment left open
        ++gPerdas;
        return;
    }
    Erro(status);
}

quint64 TLeituraFirebird::Perdas() {
    return gPerdas.load();
}

void TLeituraFirebird::ContaPerda() {
    ++gPerdas;
}

bool TLeituraFirebird::Viva(unsigned int attachment, const TServidorFirebirdPtr &servidor) {
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_db_handle db = attachment;
    char pedido = isc_info_attachment_id, resposta[32] = {};
    TChamada chamada(attachment, servidor, TEtapaServidor::Verificacao);
    isc_database_info(status, &db, 1, &pedido, sizeof resposta, resposta);
    if (chamada.Cortada()) return false;
    if (!Falhou(status) || !Perdida(status)) return true;
    ++gPerdas;
    return false;
}

void TLeituraFirebird::Imediato(const QString &sql) {
    if (!FEscrita) throw EDatabaseError(QStringLiteral("Nenhuma transação ativa"));
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_db_handle db = FAttachment;
    isc_tr_handle t = FEscrita;
    const QByteArray texto = sql.toUtf8();
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Comando);
    TEsperaBloqueio espera(FAttachment, FEsperaMs, FServidor);
    isc_dsql_execute_immediate(status, &db, &t, 0, texto.constData(), cDialeto, nullptr);
    if (Falhou(status)) chamada.Falha(status, espera, FEsperaMs);
    chamada.Fim();
}

TLeituraFirebird::TResultado TLeituraFirebird::Executa(const QString &sql, const QVector<QVariant> &binds) {
    if (!FEscrita) throw EDatabaseError(QStringLiteral("Nenhuma transação ativa"));
    std::unique_ptr<TComando> avulso;
    TComando *c = Comando(sql, FEscrita, avulso);
    if (c->Tipo == isc_info_sql_stmt_ddl) {
        // What the kept statements read may change; the engine also refuses to alter what they hold.
        FComandos.clear();
        FUso.clear();
    }
    XSQLDA *entrada = c->Entrada.Da;
    if (binds.size() != entrada->sqld)
        throw EDatabaseError(
            QStringLiteral("O comando espera %1 valores e recebeu %2").arg(entrada->sqld).arg(binds.size()));
    bool nenhuma = false;
    TChamada chamada(FAttachment, FServidor, TEtapaServidor::Comando);
    for (int i = 0; i < binds.size(); ++i) {
        XSQLVAR &v = entrada->sqlvar[i];
        if ((v.sqltype & ~1) == SQL_BLOB) {
            GravaBlob(chamada, FAttachment, FEscrita, v, binds[i], c->Anulavel[size_t(i)], FEsperaMs);
            continue;
        }
        const TLigacao l = Liga(v, binds[i], c->Anulavel[size_t(i)]);
        if (l == lgNaoLiga)
            throw EDatabaseError(QStringLiteral("Tipo de parâmetro não suportado: %1").arg(v.sqltype & ~1));
        nenhuma |= l == lgNenhumaLinha;
    }
    const bool select = c->Tipo == isc_info_sql_stmt_select || c->Tipo == isc_info_sql_stmt_select_for_upd;
    const bool procedimento = c->Tipo == isc_info_sql_stmt_exec_procedure && c->Saida.Da->sqld > 0;
    TResultado r;
    if (select || procedimento) {
        auto guardado = avulso ? nullptr : FComandos.value(sql);
        r.Linhas = std::make_unique<TCursorFirebird>(std::move(guardado), std::move(avulso), FAttachment,
                                                     FEscrita, FEsperaMs);
    }
    auto *cursor = static_cast<TCursorFirebird *>(r.Linhas.get());
    if (select && nenhuma) { // the driver's select reads no row for a text longer than its parameter
        cursor->SemLinhas();
        r.Afetadas = 0;
        return r;
    }
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_tr_handle t = FEscrita;
    TEsperaBloqueio espera(FAttachment, FEsperaMs, FServidor);
    // The server answers a select's execute with its first row: a refusal of the execute shows there.
    ExecutaFechandoCursor(status, c->Handle, [&] {
        if (procedimento) {
            isc_dsql_execute2(status, &t, &c->Handle, cDialeto, entrada, c->Saida.Da);
            return;
        }
        isc_dsql_execute(status, &t, &c->Handle, cDialeto, entrada);
        if (Falhou(status) || !select) return;
        c->CursorAberto = true;
        cursor->Primeira(status); // a select with lock takes its row here
    });
    if (Falhou(status)) chamada.Falha(status, espera, FEsperaMs);
    if (procedimento)
        cursor->LinhaUnica();
    else if (!select)
        r.Afetadas = Afetadas(c->Handle, c->Tipo);
    chamada.Fim();
    return r;
}

void EncerraClienteFirebird(unsigned int limiteMs) {
    for (const QString &nome : QSqlDatabase::connectionNames()) {
        {
            QSqlDatabase banco = QSqlDatabase::database(nome, false);
            banco.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    fb_shutdown(limiteMs, fb_shutrsn_app_stopped);
}
