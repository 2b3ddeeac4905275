#include "ComandoPostgres.h"

#include "DB.h"
#include "EsperaComando.h"

#include <atomic>
#include <cmath>
#include <libpq-fe.h>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

namespace {

// Type identifiers of the server's catalog the values are written for.
constexpr Oid cInt2 = 21, cInt4 = 23, cInt8 = 20;

// The driver's words for a failure: the client library's message and the SQL state. Lets the result go.
QString Palavras(PGconn *c, PGresult *r) {
    QString texto = QString::fromUtf8(PQerrorMessage(c));
    if (r) {
        const char *estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        texto += QStringLiteral("(%1)").arg(QLatin1String(estado ? estado : ""));
        PQclear(r);
    }
    return texto.trimmed();
}

[[noreturn]] void Falha(PGconn *c, PGresult *r) {
    throw EDatabaseError(Palavras(c, r));
}

// What the server answers, within the bound: a statement given up there fails with the bound's message.
template <class F>
PGresult *Pergunta(PGconn *c, int prazoMs, F &&pergunta) {
    TEsperaComando prazo(c, prazoMs);
    PGresult *r = pergunta();
    if (prazo.Encerra()) {
        PQclear(r);
        throw EDatabaseError(prazo.Mensagem());
    }
    return r;
}

// The text from "?" marks to "$n" ones, marks inside quotes left alone.
QByteArray Numerado(const QString &sql) {
    QString r;
    r.reserve(sql.size() + 64);
    int n = 0;
    QChar aspas;
    for (const QChar ch : sql) {
        if (!aspas.isNull()) {
            if (ch == aspas) aspas = QChar();
            r += ch;
        } else if (ch == u'\'' || ch == u'"') {
            aspas = ch;
            r += ch;
        } else if (ch == u'?') {
            r += u'$' + QString::number(++n);
        } else {
            r += ch;
        }
    }
    return r.toUtf8();
}

// A value in the text the driver writes it in (without the quotes of its literals); nullopt for NULL. An
// integer parameter given a fraction takes it rounded, as the server's cast from the driver's number did.
std::optional<QByteArray> Texto(const QVariant &v, Oid tipo) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::QDate:
        if (!v.toDate().isValid()) return std::nullopt;
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        if (!v.toTime().isValid()) return std::nullopt;
        return QLocale::c().toString(v.toTime(), u"hh:mm:ss.zzz").toLatin1();
    case QMetaType::QDateTime:
        // The time of day as the till has it; no time-zone shift applies.
        if (!v.toDateTime().isValid()) return std::nullopt;
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d)) return QByteArrayLiteral("NaN");
        if (std::isinf(d)) return d < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
        if ((tipo == cInt2 || tipo == cInt4 || tipo == cInt8) && d != std::trunc(d))
            return QByteArray::number(static_cast<qlonglong>(std::llround(d)));
        return v.toString().toLatin1();
    }
    default:
        return v.toString().toUtf8();
    }
}

std::atomic<unsigned> gSerie{0};

} // namespace

bool TComandoPostgres::Disponivel(QSqlDatabase &conexao) {
    PGconn *c = ConexaoPostgres(conexao);
    return c && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) != PQTRANS_ACTIVE && !PQisBusy(c);
}

TComandoPostgres::TComandoPostgres(QSqlDatabase &conexao, const QString &sql, int prazoMs)
    : FBanco(conexao.connectionName()), FConexao(ConexaoPostgres(conexao)),
      FNome("zelimo_" + QByteArray::number(++gSerie)), FPrazoMs(prazoMs) {
    if (!FConexao) throw EDatabaseError(QStringLiteral("Conexão PostgreSQL indisponível."));
    const QByteArray texto = Numerado(sql);
    PGresult *r = Pergunta(FConexao, FPrazoMs, [&] {
        return PQprepare(FConexao, FNome.constData(), texto.constData(), 0, nullptr);
    });
    if (PQresultStatus(r) != PGRES_COMMAND_OK) Falha(FConexao, r);
    PQclear(r);
    r = Pergunta(FConexao, FPrazoMs, [&] { return PQdescribePrepared(FConexao, FNome.constData()); });
    if (PQresultStatus(r) != PGRES_COMMAND_OK) Falha(FConexao, r);
    for (int i = 0; i < PQnparams(r); ++i)
        FTipos.push_back(PQparamtype(r, i));
    PQclear(r);
}

bool TComandoPostgres::Vale() const {
    if (!QSqlDatabase::contains(FBanco)) return false;
    QSqlDatabase banco = QSqlDatabase::database(FBanco, false);
    return ConexaoPostgres(banco) == FConexao && PQstatus(FConexao) == CONNECTION_OK;
}

TComandoPostgres::~TComandoPostgres() {
    if (!Vale() || PQtransactionStatus(FConexao) != PQTRANS_IDLE) return;
    TEsperaComando prazo(FConexao, FPrazoMs);
    PQclear(PQexec(FConexao, ("DEALLOCATE " + FNome).constData()));
}

int TComandoPostgres::Executa(const QVector<QVariant> &valores) {
    const int n = int(FTipos.size());
    std::vector<std::optional<QByteArray>> textos;
    textos.reserve(n);
    std::vector<const char *> ponteiros(n, nullptr);
    for (int i = 0; i < n; ++i) {
        textos.push_back(i < valores.size() ? Texto(valores.at(i), FTipos[i]) : std::nullopt);
        if (textos.back()) ponteiros[i] = textos.back()->constData();
    }
    PGresult *r = Pergunta(FConexao, FPrazoMs, [&] {
        return PQexecPrepared(FConexao, FNome.constData(), n, ponteiros.data(), nullptr, nullptr, 0);
    });
    const ExecStatusType estado = PQresultStatus(r);
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) Falha(FConexao, r);
    const int linhas = QByteArray(PQcmdTuples(r)).toInt();
    PQclear(r);
    return linhas;
}

// ---- A cursor read ahead ------------------------------------------------------------------------------

TPedacoPostgres::TPedacoPostgres(PGresult *resultado) : FResultado(resultado) {}

TPedacoPostgres::~TPedacoPostgres() {
    PQclear(FResultado);
}

int TPedacoPostgres::Linhas() const {
    return PQntuples(FResultado);
}

int TPedacoPostgres::Coluna(const char *nome) const {
    return PQfnumber(FResultado, nome);
}

bool TPedacoPostgres::Nulo(int linha, int coluna) const {
    return coluna < 0 || PQgetisnull(FResultado, linha, coluna);
}

QString TPedacoPostgres::Texto(int linha, int coluna) const {
    if (Nulo(linha, coluna)) return QStringLiteral("");
    return QString::fromUtf8(PQgetvalue(FResultado, linha, coluna), PQgetlength(FResultado, linha, coluna));
}

double TPedacoPostgres::Numero(int linha, int coluna) const {
    if (Nulo(linha, coluna)) return 0;
    return QByteArray::fromRawData(PQgetvalue(FResultado, linha, coluna),
                                   PQgetlength(FResultado, linha, coluna))
        .toDouble();
}

int TPedacoPostgres::Inteiro(int linha, int coluna) const {
    if (Nulo(linha, coluna)) return 0;
    return QByteArray::fromRawData(PQgetvalue(FResultado, linha, coluna),
                                   PQgetlength(FResultado, linha, coluna))
        .toInt();
}

TCursorPostgres::TCursorPostgres(QSqlDatabase &conexao, const QByteArray &nome, const QString &sql,
                                 int pedaco, int prazoMs)
    : FConexao(ConexaoPostgres(conexao)), FBusca("fetch forward " + QByteArray::number(pedaco) + " from " + nome),
      FPedaco(pedaco), FPrazoMs(prazoMs) {
    if (!FConexao) throw EDatabaseError(QStringLiteral("Conexão PostgreSQL indisponível."));
    const QByteArray declara = "declare " + nome + " no scroll cursor for " + sql.toUtf8();
    PGresult *r = Pergunta(FConexao, FPrazoMs, [&] { return PQexec(FConexao, declara.constData()); });
    if (PQresultStatus(r) != PGRES_COMMAND_OK) Falha(FConexao, r);
    PQclear(r);
    FFila.push_back({true, FBusca, {}});
    FBuscaPendente = true;
    Envia();
}

TCursorPostgres::~TCursorPostgres() {
    Descarta();
}

// The request whose turn it is goes to the server, when none is being answered.
void TCursorPostgres::Envia() {
    if (FVoo || FFila.empty()) return;
    FVoo = std::move(FFila.front());
    FFila.pop_front();
    int enviado;
    if (FVoo->Busca) {
        enviado = PQsendQuery(FConexao, FVoo->Sql.constData());
    } else {
        std::vector<const char *> valores;
        for (const QByteArray &v : FVoo->Valores)
            valores.push_back(v.constData());
        enviado = PQsendQueryParams(FConexao, FVoo->Sql.constData(), int(valores.size()), nullptr,
                                    valores.data(), nullptr, nullptr, 0);
    }
    if (!enviado) {
        FVoo.reset();
        Recusa(nullptr);
    }
}

// Takes in the answer to the request in flight: waiting for it, or only what has arrived. True when the
// answer is whole (the next request is then sent). A refusal drops what waits (the transaction is lost) and
// raises.
bool TCursorPostgres::Colhe(bool espera) {
    if (!FVoo) return false;
    for (;;) {
        if (!espera) {
            if (!PQconsumeInput(FConexao)) Recusa(nullptr);
            if (PQisBusy(FConexao)) return false;
        }
        PGresult *r = espera ? Aguarda() : PQgetResult(FConexao);
        if (!r) break;
        const ExecStatusType estado = PQresultStatus(r);
        const bool aceito =
            FVoo->Busca ? estado == PGRES_TUPLES_OK : estado == PGRES_COMMAND_OK || estado == PGRES_TUPLES_OK;
        if (!aceito) Recusa(r);
        if (FVoo->Busca && !FResposta)
            FResposta = std::make_unique<TPedacoPostgres>(r);
        else
            PQclear(r);
    }
    if (FVoo->Busca) {
        if (!FResposta) Recusa(nullptr);
        FPronto = std::move(FResposta);
    }
    FVoo.reset();
    Envia();
    return true;
}

// The next result, waited for within the bound: one given up there drops what waits and raises the bound's
// message.
PGresult *TCursorPostgres::Aguarda() {
    TEsperaComando prazo(FConexao, FPrazoMs);
    PGresult *r = PQgetResult(FConexao);
    if (!prazo.Encerra()) return r;
    PQclear(r);
    const QString texto = prazo.Mensagem();
    Descarta();
    throw EDatabaseError(texto);
}

// The server's words for a refusal, taken before the rest of its answer is drained and what waits dropped.
void TCursorPostgres::Recusa(PGresult *r) {
    const QString texto = Palavras(FConexao, r);
    Descarta();
    throw EDatabaseError(texto);
}

void TCursorPostgres::Descarta() {
    FFila.clear();
    FResposta.reset();
    FPronto.reset();
    FBuscaPendente = false;
    if (!FVoo) return;
    FVoo.reset();
    TEsperaComando prazo(FConexao, FPrazoMs);
    while (PGresult *r = PQgetResult(FConexao))
        PQclear(r);
}

std::unique_ptr<TPedacoPostgres> TCursorPostgres::Proximo() {
    if (!FBuscaPendente) return nullptr;
    while (!FPronto)
        if (!Colhe(true)) Recusa(nullptr);
    auto pedaco = std::move(FPronto);
    FBuscaPendente = pedaco->Linhas() == FPedaco;
    if (FBuscaPendente) {
        FFila.push_back({true, FBusca, {}});
        Envia();
    }
    return pedaco;
}

void TCursorPostgres::Executa(const QByteArray &sql, const QList<QByteArray> &valores) {
    FFila.push_back({false, sql, valores});
    Envia();
}

void TCursorPostgres::Recebe() {
    while (Colhe(false)) {
    }
}

void TCursorPostgres::Conclui() {
    while (FVoo)
        Colhe(true);
}
