#include "SqlExpr.h"

#include "EncerramentoSinal.h"
#include "EsperaBloqueio.h"
#include "EsperaComando.h"
#include "EsperaConexao.h"
#include "FalhaDisco.h"
#include "LeituraFirebird.h"

#include <atomic>
#include <cmath>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool IsNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
// What may open a literal, a quoted name, a comment or a parameter.
bool IsSpecial(QChar c) {
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('-') ||
           c == QLatin1Char('/') || c == QLatin1Char(':');
}

QString ErrorText(const QSqlError &e) {
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

// Firebird native type codes as the driver reports them in query results (plus 1 when nullable).
enum FirebirdCode {
    fbVarying = 448,
    fbText = 452,
    fbDouble = 480,
    fbFloat = 482,
    fbTimestamp = 510,
    fbBlob = 520,
    fbTime = 560,
    fbDate = 570,
    fbLong = 496,
    fbShort = 500,
    fbInt64 = 580,
    fbBoolean = 32764,
};

struct DriverName {
    const char *alias;
    const char *qt;
};

constexpr DriverName kDrivers[] = {
    {"FIREBIRD", "QIBASE"},  {"QIBASE", "QIBASE"},  {"INTERBASE", "QIBASE"}, {"IBASE", "QIBASE"},
    {"POSTGRESQL", "QPSQL"}, {"POSTGRES", "QPSQL"}, {"QPSQL", "QPSQL"},      {"PG", "QPSQL"},
};

} // namespace

// ---- TStrings -------------------------------------------------------------------------------------------

void TStrings::Changed() {
    FTextValid = false;
    FText.clear();
    if (OnChange) OnChange();
}

void TStrings::Clear() {
    FLines.clear();
    Changed();
}

void TStrings::Add(const QString &line) {
    FLines << line;
    Changed();
}

QString TStrings::Text() const {
    if (!FTextValid) {
        FText = FLines.join(QLatin1Char('\n'));
        FTextValid = true;
    }
    return FText;
}

void TStrings::SetText(const QString &text) {
    FLines = text.split(QLatin1Char('\n'));
    for (QString &l : FLines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!FLines.isEmpty() && FLines.last().isEmpty()) FLines.removeLast();
    Changed();
}

// ---- Parameters -----------------------------------------------------------------------------------------

bool TParam::IsNull() const {
    return !FValue.isValid() || FValue.isNull();
}

void TParam::SetValue(const QVariant &v) {
    FValue = v;
    switch (v.typeId()) {
    case QMetaType::Int:
        FDataType = ftInteger;
        break;
    case QMetaType::LongLong:
        FDataType = ftLargeint;
        break;
    case QMetaType::Double:
        FDataType = ftFloat;
        break;
    case QMetaType::QString:
        FDataType = ftString;
        break;
    case QMetaType::Bool:
        FDataType = ftBoolean;
        break;
    case QMetaType::QByteArray:
        FDataType = ftBlob;
        break;
    case QMetaType::QDate:
        FValue = QDateToDateTime(v.toDate());
        FDataType = ftDate;
        break;
    case QMetaType::QDateTime:
        FValue = QDateTimeToDateTime(v.toDateTime());
        FDataType = ftDateTime;
        break;
    case QMetaType::QTime:
        FValue = QTimeToDateTime(v.toTime());
        FDataType = ftTime;
        break;
    default:
        break;
    }
}

void TParam::Clear() {
    FValue = QVariant();
}

int TParam::AsInteger() const {
    return IsNull() ? 0 : FValue.toInt();
}
QString TParam::AsString() const {
    return IsNull() ? QString() : FValue.toString();
}
double TParam::AsFloat() const {
    return IsNull() ? 0.0 : FValue.toDouble();
}
TDateTime TParam::AsDateTime() const {
    return IsNull() ? 0.0 : FValue.toDouble();
}

void TParam::SetAsInteger(int v) {
    FValue = v;
    FDataType = ftInteger;
}
void TParam::SetAsLargeInt(qint64 v) {
    FValue = qlonglong(v);
    FDataType = ftLargeint;
}
void TParam::SetAsString(const QString &v) {
    FValue = v;
    FDataType = ftString;
}
void TParam::SetAsFloat(double v) {
    FValue = v;
    FDataType = ftFloat;
}
void TParam::SetAsCurrency(Currency v) {
    FValue = v.ToDouble();
    FDataType = ftCurrency;
}
void TParam::SetAsDate(TDateTime v) {
    FValue = std::trunc(v);
    FDataType = ftDate;
}
void TParam::SetAsDateTime(TDateTime v) {
    FValue = v;
    FDataType = ftDateTime;
}
void TParam::SetAsTime(TDateTime v) {
    FValue = std::fabs(v - std::trunc(v));
    FDataType = ftTime;
}
void TParam::SetAsBoolean(bool v) {
    FValue = v;
    FDataType = ftBoolean;
}

QVariant TParam::BindValue() const {
    switch (FDataType) {
    case ftDate:
        return IsNull() ? QVariant(QMetaType::fromType<QDate>())
                        : QVariant(DateTimeToQDate(FValue.toDouble()));
    case ftTime:
        return IsNull() ? QVariant(QMetaType::fromType<QTime>())
                        : QVariant(DateTimeToQTime(FValue.toDouble()));
    case ftDateTime:
    case ftTimeStamp:
        return IsNull() ? QVariant(QMetaType::fromType<QDateTime>())
                        : QVariant(DateTimeToQDateTime(FValue.toDouble()));
    default:
        if (IsNull()) return QVariant(QMetaType::fromType<QString>());
        return FValue;
    }
}

TParam *TParams::FindParam(const QString &name) const {
    for (const auto &p : FItems)
        if (p->Name().size() == name.size() && p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const {
    if (TParam *p = FindParam(name)) return p;
    throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

TParam *TParams::Add(const QString &name) {
    if (TParam *p = FindParam(name)) return p;
    FItems.push_back(std::make_unique<TParam>(name));
    return FItems.back().get();
}

void TParams::Rebuild(const QStringList &names) {
    // The same names in the same order (a statement opened again): the list stays as it is.
    if (names.size() == qsizetype(FItems.size()) &&
        std::equal(names.begin(), names.end(), FItems.begin(),
                   [](const QString &n, const auto &p) { return p->Name() == n; }))
        return;
    std::vector<std::unique_ptr<TParam>> items;
    for (const QString &n : names) {
        bool seen = std::any_of(items.begin(), items.end(), [&](const auto &p) {
            return p->Name().compare(n, Qt::CaseInsensitive) == 0;
        });
        if (seen) continue;
        auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto &p) {
            return p && p->Name().compare(n, Qt::CaseInsensitive) == 0;
        });
        items.push_back(it != FItems.end() ? std::move(*it) : std::make_unique<TParam>(n));
    }
    FItems.swap(items);
}

void TParams::AssignValues(const TParams &source) {
    for (const auto &p : FItems)
        if (TParam *s = source.FindParam(p->Name())) {
            *p = TParam(p->Name());
            p->SetValue(s->Value());
            p->SetDataType(s->DataType());
        }
}

TParsedSQL ParseSQLParams(const QString &sql) {
    TParsedSQL out;
    out.Text.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto copyUntil = [&](const QString &end) {
        const int at = int(sql.indexOf(end, i));
        const int stop = at < 0 ? n : at + int(end.size());
        out.Text += sql.mid(i, stop - i);
        i = stop;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            out.Text += c;
            ++i;
            copyUntil(QString(c));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            copyUntil(QStringLiteral("\n"));
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            out.Text += QStringLiteral("/*");
            i += 2;
            copyUntil(QStringLiteral("*/"));
        } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            out.Text += QStringLiteral("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && IsNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && IsNameChar(sql[j]))
                ++j;
            out.Names << sql.mid(i + 1, j - i - 1);
            out.Text += QLatin1Char('?');
            i = j;
        } else {
            // Plain text up to the next character that may start a literal, a comment or a name.
            int j = i + 1;
            while (j < n && !IsSpecial(sql[j]))
                ++j;
            out.Text += QStringView(sql).mid(i, j - i);
            i = j;
        }
    }
    return out;
}

// ---- TSQLConnection -------------------------------------------------------------------------------------

TSQLConnection::TSQLConnection(QObject *parent) : QObject(parent) {
    static std::atomic<int> counter{0};
    FConnectionName = QStringLiteral("zelimo-%1").arg(++counter);
}

TSQLConnection::~TSQLConnection() {
    try {
        SetConnected(false);
    } catch (...) {
    }
    EsqueceEsperasPostgres(this);
    FDb = QSqlDatabase();
    if (QSqlDatabase::contains(FConnectionName)) QSqlDatabase::removeDatabase(FConnectionName);
}

void TSQLConnection::Fail(const QString &text) const {
    // A database file the engine cannot read or write, or finds damaged, is told in the operator's words.
    if (BancoDanificado(text)) throw EBancoDanificado(MensagemBancoDanificado(text), text);
    if (const QString disco = TraduzFalhaDisco(text); disco != text) throw EFalhaDisco(disco, text);
    throw EDatabaseError(text);
}

QString TSQLConnection::QtDriver() const {
    // Asked on every statement: the answer is kept for the name it was worked out from.
    if (!FQtDriver.isEmpty() && DriverName == FQtDriverFor) return FQtDriver;
    FQtDriver = QtDriverOf(DriverName);
    FQtDriverFor = DriverName;
    return FQtDriver;
}

QString TSQLConnection::QtDriverOf(const QString &driverName) const {
    const QString wanted = driverName.trimmed().toUpper();
    for (const auto &d : kDrivers)
        if (wanted == QLatin1String(d.alias)) return QString::fromLatin1(d.qt);
    if (wanted.isEmpty()) return QStringLiteral("QIBASE");
    Fail(QStringLiteral("Driver desconhecido: %1").arg(driverName));
}

bool TSQLConnection::IsFirebird() const {
    return QtDriver() == QLatin1String("QIBASE");
}
bool TSQLConnection::IsPostgres() const {
    return QtDriver() == QLatin1String("QPSQL");
}

void TSQLConnection::PrepareFirebirdEnvironment() {
    // The engine keeps the folders it found at its first attachment for the whole process: they are chosen
    // once, and made again before each attachment in case something removed them meanwhile.
    static bool chosen = false;
    if (!chosen) {
        chosen = true;
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty()) base = QStringLiteral("/tmp");
        const QString root = base + QStringLiteral("/zelimo-firebird");
        for (const char *var : {"FIREBIRD_LOCK", "FIREBIRD_TMP"})
            if (qEnvironmentVariableIsEmpty(var))
                qputenv(var, QFile::encodeName(root + (QByteArray(var) == "FIREBIRD_LOCK"
                                                           ? QStringLiteral("/lock")
                                                           : QStringLiteral("/tmp"))));
    }
    for (const char *var : {"FIREBIRD_LOCK", "FIREBIRD_TMP"})
        QDir().mkpath(qEnvironmentVariable(var));
}

bool TSQLConnection::Connected() const {
    return FDb.isValid() && FDb.isOpen();
}

namespace {

// The PostgreSQL client's TLS failures at connect, in the operator's words: which setting of ConfigZel.ini
// [SERVIDOR] to look at. Empty for any other failure.
QString MensagemFalhaTLS(const QString &detalhe, const QString &servidor) {
    struct TFalhaTLS {
        const char *Trecho;
        const char *Mensagem;
    };
    static const TFalhaTLS falhas[] = {
        {"server does not support SSL", "O servidor de integração (%1) não aceita conexão segura (TLS), e "
                                        "[SERVIDOR] SSLMODE em ConfigZel.ini a "
                                        "exige."},
        {"root certificate file", "O certificado raiz que confirma o servidor de integração (%1) não foi "
                                  "encontrado ou não pôde ser lido: "
                                  "indique-o em [SERVIDOR] SSLROOTCERT de ConfigZel.ini."},
        {"does not match host name",
         "O certificado do servidor de integração (%1) não é do endereço de [SERVIDOR] HOSTNAME em "
         "ConfigZel.ini: a conexão foi recusada."},
        {"certificate verify failed", "O certificado do servidor de integração (%1) não foi confirmado pelo "
                                      "certificado raiz de [SERVIDOR] "
                                      "SSLROOTCERT em ConfigZel.ini: a conexão foi recusada."},
        {"SSL error",
         "Falha na conexão segura (TLS) com o servidor de integração (%1). Verifique [SERVIDOR] SSLMODE e "
         "SSLROOTCERT em ConfigZel.ini."},
    };
    for (const TFalhaTLS &f : falhas)
        if (detalhe.contains(QLatin1String(f.Trecho), Qt::CaseInsensitive))
            return QString::fromUtf8(f.Mensagem).arg(servidor);
    return {};
}

} // namespace

void TSQLConnection::SetConnected(bool connected) {
    if (connected == Connected()) return;
    if (!connected) {
        FPerdida = false;
        // A transaction the client library holds ends with it, before the attachment does; one the driver
        // holds (any other connection) is undone by the driver.
        const bool doDriver = FDepth > 0 && !ClienteEmTransacao();
        FLeitura.reset();
        if (doDriver) {
            TEsperaComando prazo(FDb, EsperaComandoMs(this));
            FDb.rollback();
        }
        FDepth = 0;
        {
            TEsperaServidor resposta(FDb, FServidor, TEtapaServidor::Comando);
            FDb.close();
        }
        FServidor.reset();
        return;
    }
    const QString driver = QtDriver();
    if (driver == QLatin1String("QIBASE")) PrepareFirebirdEnvironment();
    if (!FDb.isValid() || FDb.driverName() != driver) {
        FDb = QSqlDatabase();
        if (QSqlDatabase::contains(FConnectionName)) QSqlDatabase::removeDatabase(FConnectionName);
        FDb = QSqlDatabase::addDatabase(driver, FConnectionName);
        if (!FDb.isValid())
            Fail(QStringLiteral("Não foi possível carregar o driver de banco de dados %1").arg(driver));
    }
    FDb.setDatabaseName(Database);
    FDb.setUserName(User_Name);
    FDb.setPassword(Password);
    QString opcoes = ConnectOptions;
    const bool postgres = driver == QLatin1String("QPSQL");
    if (postgres) {
        FDb.setHostName(HostName);
        if (Port > 0) FDb.setPort(Port);
        if (ConnectTimeout > 0 && !opcoes.contains(QLatin1String("connect_timeout")))
            opcoes += (opcoes.isEmpty() ? QString() : QStringLiteral(";")) +
                      QStringLiteral("connect_timeout=%1").arg(std::max(ConnectTimeout, 2)); // libpq's least
        const QString rede = OpcoesRede(EsperaRedeSegundos(this), opcoes);
        if (!rede.isEmpty()) opcoes += (opcoes.isEmpty() ? QString() : QStringLiteral(";")) + rede;
    }
    FDb.setConnectOptions(opcoes);
    QString servidor;
    const bool firebirdServidor = !postgres && EhBancoServidor(Database, &servidor);
    // A server this step just found silent is not waited for again: told as its wait given up.
    if (firebirdServidor && ServidorCalado(Database)) {
        if (FPerdida || ConnectTimeout <= 0) throw EConexaoPerdida();
        Fail(MensagemServidorSemResposta(servidor, ConnectTimeout));
    }
    if (firebirdServidor && ConnectTimeout > 0) {
        QString falha;
        bool recusou = false;
        if (!SondaServidorFirebird(Database, User_Name, Password, ConnectTimeout, falha, &recusou)) {
            // Refused is out of reach, not silent.
            if (recusou) {
                if (FPerdida) throw EConexaoPerdida(MensagemServidorRecusou(servidor));
                Fail(MensagemServidorRecusou(servidor));
            }
            // A name no one knows is no silence either; told at once.
            if (NomeServidorDesconhecido(falha))
                throw EFalhaAbertura(MensagemServidorDesconhecido(servidor), falha);
            MarcaServidorCalado(Database);
            if (FPerdida) throw EConexaoPerdida();
            throw EFalhaAbertura(MensagemServidorSemResposta(servidor, ConnectTimeout), falha);
        }
    }
    QElapsedTimer relogio;
    relogio.start();
    const bool aberto = FDb.open();
    // The Firebird client takes SIGTERM and SIGINT for itself at its first attachment (and would detach
    // every attachment under the orderly end): the terminal's own handlers go back in place.
    if (!postgres) RetomaEncerramentoPorSinal();
    if (!aberto) {
        // A till whose server went away is told so in the same words until the server is back.
        if (FPerdida) throw EConexaoPerdida();
        const QString detalhe = ErrorText(FDb.lastError());
        // libpq says only "timeout expired" when the bound passed.
        if (postgres && ConnectTimeout > 0 && relogio.elapsed() >= std::max(ConnectTimeout, 2) * 1000 - 250)
            throw EFalhaAbertura(
                MensagemServidorSemResposta(
                    HostName + (Port > 0 ? QLatin1Char(':') + QString::number(Port) : QString()),
                    std::max(ConnectTimeout, 2)),
                detalhe);
        if (postgres)
            if (const QString tls = MensagemFalhaTLS(detalhe, HostName); !tls.isEmpty()) Fail(tls);
        // A database file missing, refused, foreign or damaged: told with its path; the engine's text kept.
        if (!postgres)
            if (const QString abertura = MensagemFalhaAbertura(Database, detalhe); !abertura.isEmpty())
                throw EFalhaAbertura(abertura, detalhe);
        if (firebirdServidor && NomeServidorDesconhecido(detalhe))
            throw EFalhaAbertura(MensagemServidorDesconhecido(servidor), detalhe);
        Fail(detalhe);
    }
    FPerdida = false;
    FPerdasVistas = TLeituraFirebird::Perdas();
    if (firebirdServidor) EsqueceServidorCalado(Database);
    if (!postgres && ResponseTimeout > 0 && EhBancoServidor(Database))
        FServidor = std::make_shared<const TServidorFirebird>(
            TServidorFirebird{Database, User_Name, Password, ResponseTimeout});
}

namespace {

// A statement given up at its bound: the connection goes, with its transaction, whether or not the server
// took the cancel (a cancel it takes late would otherwise end the next statement); its next use connects
// again. The statement fails with the bound's message.
[[noreturn]] void SemResposta(TSQLConnection &conexao, const TEsperaComando &espera) {
    conexao.Close();
    throw EDatabaseError(espera.Mensagem());
}

// After a driver call on a Firebird server's attachment: raises when the server did not answer in time (the
// attachment was dropped, and the connection attaches again on its next use), or a row wait's cancel went
// unanswered.
void VerificaServidor(TEsperaServidor &resposta, TEsperaBloqueio *espera = nullptr, int esperaMs = 0) {
    if (resposta.Encerra()) {
        TLeituraFirebird::ContaPerda();
        throw resposta.Erro();
    }
    if (espera && espera->Encerra() && espera->Derrubada()) {
        TLeituraFirebird::ContaPerda();
        throw EServidorSemResposta(TEtapaServidor::Comando, esperaMs);
    }
}

} // namespace

QSqlDatabase &TSQLConnection::Handle() {
    if (!Connected())
        SetConnected(true);
    else
        VerificaAnexo();
    return FDb;
}

unsigned int TSQLConnection::Anexo() const {
    return FDb.isValid() && FDb.isOpen() ? AnexoFirebird(FDb) : 0;
}

void TSQLConnection::VerificaAnexo() {
    // Between transactions, and only once some attachment was found lost since this one was last asked.
    if (FDepth > 0 || TLeituraFirebird::Perdas() == FPerdasVistas || !IsFirebird()) return;
    const unsigned int anexo = Anexo();
    const bool viva = !anexo || TLeituraFirebird::Viva(anexo, FServidor);
    FPerdasVistas = TLeituraFirebird::Perdas();
    if (!viva) Reanexa();
}

void TSQLConnection::Reanexa() {
    // The kept statements, the reading transaction and the driver's attachment belong to the attachment
    // that went away: all are let go (what the server held of them is gone with it) and made again.
    FLeitura.reset();
    FDepth = 0;
    FDb.close();
    FPerdida = true;
    SetConnected(true);
}

void TSQLConnection::FalhaDriver(const QSqlError &erro) {
    // The driver words a lost attachment in the client's English: the attachment itself is asked.
    if (IsFirebird()) {
        const unsigned int anexo = Anexo();
        if (anexo && !TLeituraFirebird::Viva(anexo, FServidor)) throw EConexaoPerdida();
    }
    Fail(ErrorText(erro));
}

template <typename F> auto TSQLConnection::UmaVezMais(F &&f) -> decltype(f()) {
    // Nothing was done yet where this runs (a transaction begun, a read outside one): when the attachment
    // turns out lost, it is attached again and the step tried once more.
    // A server that just left a call unanswered is not asked again in the same step.
    try {
        return f();
    } catch (const EServidorSemResposta &) {
        throw;
    } catch (const EConexaoPerdida &) {
        if (FDepth > 0 || !IsFirebird()) throw;
        Reanexa();
        return f();
    }
}

void TSQLConnection::Exec(const QString &statement) {
    if (NoCliente()) {
        FLeitura->Imediato(statement);
        return;
    }
    QSqlQuery q(Handle());
    TEsperaServidor resposta(FDb, FServidor, TEtapaServidor::Comando);
    TEsperaBloqueio espera(FDb, LockTimeout, FServidor);
    TEsperaComando prazo(FDb, EsperaComandoMs(this));
    const bool ok = q.exec(statement);
    VerificaServidor(resposta, &espera, LockTimeout);
    if (espera.Encerra()) Fail(TEsperaBloqueio::Mensagem(LockTimeout));
    if (prazo.Encerra()) SemResposta(*this, prazo);
    if (!ok) FalhaDriver(q.lastError());
}

TLeituraFirebird *TSQLConnection::Cliente() {
    Handle();
    if (!FLeitura) {
        const unsigned int anexo = Anexo();
        if (!anexo) return nullptr;
        FLeitura = std::make_unique<TLeituraFirebird>(anexo, FServidor);
    }
    return FLeitura.get();
}

bool TSQLConnection::ClienteEmTransacao() const {
    return FLeitura && FLeitura->EmTransacao();
}

bool TSQLConnection::NoCliente() const {
    return FDepth > 0 && ClienteEmTransacao();
}

void TSQLConnection::StartTransaction(const TTransactionDesc &) {
    if (FDepth == 0) {
        UmaVezMais([this] {
            QSqlDatabase &db = Handle();
            TLeituraFirebird *cliente = IsFirebird() ? Cliente() : nullptr;
            if (cliente) {
                cliente->IniciaTransacao(LockTimeout);
            } else {
                TEsperaComando prazo(db, EsperaComandoMs(this));
                const bool ok = db.transaction();
                if (prazo.Encerra()) SemResposta(*this, prazo);
                if (!ok) Fail(ErrorText(db.lastError()));
            }
        });
    } else {
        Exec(QStringLiteral("SAVEPOINT ZELIMO_SP%1").arg(FDepth));
    }
    ++FDepth;
}

void TSQLConnection::Commit(const TTransactionDesc &) {
    if (FDepth == 0) Fail(QStringLiteral("Nenhuma transação ativa"));
    if (--FDepth > 0) {
        Exec(QStringLiteral("RELEASE SAVEPOINT ZELIMO_SP%1").arg(FDepth));
        return;
    }
    if (ClienteEmTransacao()) {
        FLeitura->ConfirmaTransacao();
        return;
    }
    TEsperaComando prazo(FDb, EsperaComandoMs(this));
    if (!FDb.commit()) {
        if (prazo.Encerra()) SemResposta(*this, prazo);
        const QString text = ErrorText(FDb.lastError());
        TEsperaComando desfaz(FDb, EsperaComandoMs(this));
        FDb.rollback();
        Fail(text);
    }
}

void TSQLConnection::Rollback(const TTransactionDesc &) {
    if (FDepth == 0) return;
    if (--FDepth > 0) {
        try {
            Exec(QStringLiteral("ROLLBACK TO SAVEPOINT ZELIMO_SP%1").arg(FDepth));
            Exec(QStringLiteral("RELEASE SAVEPOINT ZELIMO_SP%1").arg(FDepth));
        } catch (const EConexaoPerdida &) {
            // The whole transaction went with the attachment; the outer levels end it.
        }
        return;
    }
    if (ClienteEmTransacao()) {
        FLeitura->DesfazTransacao();
        return;
    }
    // A PostgreSQL connection that was lost (the driver then reports it closed) took its transaction with it:
    // the server undoes it.
    if (IsPostgres() && !PostgresViva(FDb)) {
        FDb.close();
        return;
    }
    TEsperaComando prazo(FDb, EsperaComandoMs(this));
    const bool ok = FDb.rollback();
    if (prazo.Encerra()) SemResposta(*this, prazo);
    if (!ok) Fail(ErrorText(FDb.lastError()));
}

int TSQLConnection::ExecuteDirect(const QString &sql) {
    // Only data statements count rows; the driver complains when asked about schema texts.
    static const QRegularExpression dml(QStringLiteral(R"(^\s*(insert|update|delete|merge)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const bool dados = dml.match(sql).hasMatch();
    if (NoCliente()) { // in the transaction, as every statement of it
        if (dados) return std::max(FLeitura->Executa(sql, {}).Afetadas, 0);
        FLeitura->Encerra();
        FLeitura->Imediato(sql);
        return 0;
    }
    // A schema text may change what a kept select reads, or need the objects it holds: they go first.
    if (!dados && FLeitura) FLeitura->Encerra();
    // Schema and procedure texts of the till (the upgrade) may run long and are never cut short; on the
    // integration server each still has the statement's bound.
    QSqlQuery q(Handle());
    TEsperaServidor resposta(FDb, FServidor, TEtapaServidor::Comando);
    TEsperaComando prazo(FDb, EsperaComandoMs(this));
    const bool ok = q.exec(sql);
    VerificaServidor(resposta);
    if (prazo.Encerra()) SemResposta(*this, prazo);
    if (!ok) FalhaDriver(q.lastError());
    return dados ? q.numRowsAffected() : 0;
}

namespace {

// A select of generator values alone: generators stand outside every transaction, so it reads the same in
// any of them.
bool SoGerador(const QString &sql) {
    static const QRegularExpression gerador(
        QStringLiteral(
            R"(^\s*select\s+gen_id\s*\(\s*"?[A-Za-z_][A-Za-z0-9_$]*"?\s*,\s*-?\d+\s*\)(\s+as\s+\w+)?\s+)"
            R"(from\s+rdb\$database\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return gerador.match(sql).hasMatch();
}

} // namespace

std::unique_ptr<TCursorLinhas> TSQLConnection::AbreLeitura(const QString &sql,
                                                           const QVector<QVariant> &binds) {
    if (!IsFirebird() || (FDepth > 0 && !SoGerador(sql))) return nullptr;
    return UmaVezMais([&]() -> std::unique_ptr<TCursorLinhas> {
        TLeituraFirebird *leitura = Cliente();
        return leitura ? leitura->Abre(sql, binds) : nullptr;
    });
}

namespace {

// The rows of a select the driver ran, in the reader's form. On PostgreSQL the driver takes the rows from the
// server as they are read: each wait for them has the statement's bound.
class TCursorDriver : public TCursorLinhas {
public:
    using TSemResposta = std::function<void(const TEsperaComando &)>;
    TCursorDriver(std::unique_ptr<QSqlQuery> q, const QSqlDatabase &db, int prazoMs, TSemResposta semResposta,
                  TServidorFirebirdPtr servidor)
        : FQuery(std::move(q)), FRegistro(FQuery->record()), FDb(db), FPrazoMs(prazoMs),
          FSemResposta(std::move(semResposta)), FServidor(std::move(servidor)) {}
    ~TCursorDriver() override {
        TEsperaComando prazo(FDb, FPrazoMs);
        TEsperaServidor resposta(FDb, FServidor, TEtapaServidor::Leitura);
        FQuery->finish();
        if (resposta.Encerra()) TLeituraFirebird::ContaPerda();
    }
    const QSqlRecord &Registro() const override { return FRegistro; }
    bool Proxima() override {
        TEsperaComando prazo(FDb, FPrazoMs);
        TEsperaServidor resposta(FDb, FServidor, TEtapaServidor::Leitura);
        const bool linha = FQuery->next();
        if (resposta.Encerra()) {
            FQuery->finish();
            TLeituraFirebird::ContaPerda();
            throw resposta.Erro();
        }
        if (prazo.Encerra()) {
            FQuery->finish();
            FSemResposta(prazo);
        }
        return linha;
    }
    bool Nula(int coluna) const override { return FQuery->isNull(coluna); }
    QVariant Valor(int coluna) override { return FQuery->value(coluna); }

private:
    std::unique_ptr<QSqlQuery> FQuery;
    QSqlRecord FRegistro;
    const QSqlDatabase &FDb;
    int FPrazoMs;
    TSemResposta FSemResposta;
    TServidorFirebirdPtr FServidor;
};

} // namespace

namespace {

// Whether the Firebird driver can count the rows a statement touched: data statements, selects and procedure
// calls. Asked about any other (a table created, a generator set), it answers -1 and complains on standard
// error.
bool ContaLinhasFirebird(const QString &sql) {
    static const QRegularExpression contados(
        QStringLiteral(R"(^\s*(insert|update|delete|merge|select|with|execute)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return contados.match(sql).hasMatch();
}

} // namespace

int TSQLConnection::Executa(const QString &sql, const QVector<QVariant> &binds) {
    if (NoCliente()) return FLeitura->Executa(sql, binds).Afetadas;
    QSqlQuery q(Handle());
    Run(q, sql, binds);
    const int affected = !IsFirebird() || ContaLinhasFirebird(sql) ? q.numRowsAffected() : -1;
    q.finish();
    return affected;
}

std::unique_ptr<TCursorLinhas> TSQLConnection::Abre(const QString &sql, const QVector<QVariant> &binds) {
    if (std::unique_ptr<TCursorLinhas> leitura = AbreLeitura(sql, binds)) return leitura;
    if (NoCliente()) return std::move(FLeitura->Executa(sql, binds).Linhas);
    auto q = std::make_unique<QSqlQuery>(Handle());
    Run(*q, sql, binds);
    if (!q->isSelect()) return nullptr;
    return std::make_unique<TCursorDriver>(
        std::move(q), FDb, EsperaComandoMs(this),
        [this](const TEsperaComando &espera) { SemResposta(*this, espera); }, FServidor);
}

void TSQLConnection::Run(QSqlQuery &query, const QString &sql, const QVector<QVariant> &binds) {
    // The driver's statements run in a transaction of their own: inside the client's they would wait on its
    // rows and never see its changes.
    if (NoCliente()) Fail(QStringLiteral("Comando pelo driver dentro de uma transação: %1").arg(sql));
    query.setForwardOnly(true);
    TEsperaComando prazo(FDb, EsperaComandoMs(this));
    TEsperaServidor resposta(FDb, FServidor, TEtapaServidor::Comando);
    bool ok;
    if (binds.isEmpty()) {
        TEsperaBloqueio espera(FDb, LockTimeout, FServidor);
        ok = query.exec(sql);
        VerificaServidor(resposta, &espera, LockTimeout);
        if (espera.Encerra()) Fail(TEsperaBloqueio::Mensagem(LockTimeout));
    } else {
        ok = query.prepare(sql);
        if (ok) {
            const bool postgres = IsPostgres();
            for (const QVariant &v : binds) {
                // A time stamp goes to PostgreSQL as its text, so no time-zone shift applies.
                if (postgres && v.typeId() == QMetaType::QDateTime && !v.isNull())
                    query.addBindValue(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
                else
                    query.addBindValue(v);
            }
            TEsperaBloqueio espera(FDb, LockTimeout, FServidor);
            ok = query.exec();
            VerificaServidor(resposta, &espera, LockTimeout);
            if (espera.Encerra()) Fail(TEsperaBloqueio::Mensagem(LockTimeout));
        }
    }
    VerificaServidor(resposta);
    if (prazo.Encerra()) {
        query.finish();
        SemResposta(*this, prazo);
    }
    if (!ok) FalhaDriver(query.lastError());
}

// ---- TSQLQuery ------------------------------------------------------------------------------------------

TSQLQuery::TSQLQuery(QObject *parent) : TDataSet(parent) {
    FSQL.OnChange = [this] {
        if (Active()) Close();
        if (!FParamCheck) return;
        // Emptied lines drop every parameter at once, so a text built again from Clear starts with none
        // of the old values; lines added keep the values of the names already there.
        if (FSQL.Count() == 0) {
            FParams.Clear();
            FParamsStale = false;
        } else {
            FParamsStale = true;
        }
    };
}

void TSQLQuery::SetParamCheck(bool on) {
    FParamCheck = on;
    RefreshParams();
}

void TSQLQuery::RefreshParams() {
    FParamsStale = false;
    if (!FParamCheck) return;
    FParams.Rebuild(Parsed().Names);
}

void TSQLQuery::UpdateParams() {
    if (FParamsStale) RefreshParams();
}

const TParsedSQL &TSQLQuery::Parsed() {
    // Compared line by line: lines added again from the same literals compare at once, and an unchanged
    // text is neither joined nor parsed again.
    if (!FParsedValid || FSQL.Lines() != FParsedLines) {
        FParsedText = ParseSQLParams(FSQL.Text());
        FParsedLines = FSQL.Lines();
        FParsedValid = true;
    }
    return FParsedText;
}

void TSQLQuery::CheckConnection() const {
    if (!SQLConnection) throw EDatabaseError(Prefix() + QStringLiteral("Propriedade SQLConnection ausente"));
}

QString TSQLQuery::StatementText(QVector<QVariant> &binds) {
    if (!FParamCheck) return FSQL.Text();
    UpdateParams();
    const TParsedSQL &parsed = Parsed();
    if (parsed.Names.isEmpty()) return FSQL.Text();
    binds.reserve(parsed.Names.size());
    for (const QString &name : parsed.Names)
        binds << FParams.ParamByName(name)->BindValue();
    return parsed.Text;
}

int TSQLQuery::ExecSQL() {
    CheckConnection();
    QVector<QVariant> binds;
    const QString text = StatementText(binds);
    return SQLConnection->Executa(text, binds);
}

TFieldDef TSQLQuery::FieldDefFromDriver(const QSqlField &field, bool firebird, bool *fixedChar) {
    TFieldDef def;
    def.Name = field.name();
    if (fixedChar) *fixedChar = false;
    if (firebird) {
        const int code = field.typeID() & ~1;
        const bool scaled = field.precision() > 0;
        switch (code) {
        case fbText:
            if (fixedChar) *fixedChar = true;
            def.DataType = ftString;
            def.Size = field.length() / 4; // the UTF-8 attachment reports four bytes a character
            return def;
        case fbVarying:
            def.DataType = ftString;
            def.Size = field.length() / 4;
            return def;
        case fbShort:
            def.DataType = scaled ? ftFMTBcd : ftSmallint;
            break;
        case fbLong:
            def.DataType = scaled ? ftFMTBcd : ftInteger;
            break;
        case fbInt64:
            def.DataType = scaled ? ftFMTBcd : ftLargeint;
            break;
        case fbDouble:
            def.DataType = ftFloat;
            break;
        case fbFloat:
            def.DataType = ftSingle;
            break;
        case fbTimestamp:
            def.DataType = ftTimeStamp;
            break;
        case fbDate:
            def.DataType = ftDate;
            break;
        case fbTime:
            def.DataType = ftTime;
            break;
        case fbBlob:
            def.DataType = scaled ? ftMemo : ftBlob; // a text blob reports its character set there
            return def;
        case fbBoolean:
            def.DataType = ftBoolean;
            return def;
        default:
            break;
        }
        if (def.DataType == ftFMTBcd) def.Size = field.precision();
        if (def.DataType != ftUnknown) return def;
    }
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        def.DataType = ftInteger;
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
        def.DataType = ftSmallint;
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        def.DataType = ftLargeint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        def.DataType = ftFloat;
        break;
    case QMetaType::Bool:
        def.DataType = ftBoolean;
        break;
    case QMetaType::QDate:
        def.DataType = ftDate;
        break;
    case QMetaType::QTime:
        def.DataType = ftTime;
        break;
    case QMetaType::QDateTime:
        def.DataType = ftTimeStamp;
        break;
    case QMetaType::QByteArray:
        def.DataType = ftBlob;
        break;
    default:
        def.DataType = ftString;
        def.Size = field.length() > 0 ? int(field.length()) : 0;
        break;
    }
    return def;
}

void TSQLQuery::InternalOpen() {
    CheckConnection();
    QVector<QVariant> binds;
    const QString text = StatementText(binds);
    std::unique_ptr<TCursorLinhas> cursor = SQLConnection->Abre(text, binds);
    if (!cursor) throw EDatabaseError(Prefix() + QStringLiteral("Cursor não retornado pela consulta"));
    Fetch(*cursor);
}

void TSQLQuery::Fetch(TCursorLinhas &cursor) {
    const QSqlRecord &rec = cursor.Registro();
    const bool firebird = SQLConnection->IsFirebird();
    if (FLayout.Valid && FLayout.Stamp == FieldsStamp() && FLayout.Firebird == firebird &&
        FLayout.Record == rec) {
        if (DeclaredFields().empty()) ResetFieldDefs(FLayout.Defs);
    } else {
        FLayout.Valid = false;
        std::vector<TColumn> driverColumns(size_t(rec.count()));
        TFieldDefs driverDefs;
        driverDefs.reserve(size_t(rec.count()));
        for (int c = 0; c < rec.count(); ++c) {
            bool fixed = false;
            driverDefs.push_back(FieldDefFromDriver(rec.field(c), firebird, &fixed));
            driverColumns[size_t(c)] = {c, fixed && firebird, driverDefs.back().Size};
        }

        // The declared fields win: their order and kinds; each must come from a column of the result.
        std::vector<TColumn> columns;
        if (DeclaredFields().empty()) {
            CreateFields(driverDefs);
            columns = std::move(driverColumns);
            FLayout.Defs = std::move(driverDefs);
        } else {
            if (FieldCount() != int(DeclaredFields().size())) CreateFields(DeclaredFields());
            for (int f = 0; f < FieldCount(); ++f) {
                TField *field = Fields(f);
                if (field->Calculated()) {
                    columns.push_back({});
                    continue;
                }
                const int c = rec.indexOf(field->FieldName());
                if (c < 0)
                    throw EDatabaseError(Prefix() +
                                         QStringLiteral("Campo '%1' não encontrado").arg(field->FieldName()));
                columns.push_back(driverColumns[size_t(c)]);
            }
            FLayout.Defs.clear();
        }
        FLayout.Record = rec;
        FLayout.Firebird = firebird;
        FLayout.Stamp = FieldsStamp();
        FLayout.Columns = std::move(columns);
        FLayout.Valid = true;
    }
    const std::vector<TColumn> &columns = FLayout.Columns;

    if (FStreamFields && *FStreamFields) (*FStreamFields)();
    while (cursor.Proxima()) {
        QVector<QVariant> values(FieldCount());
        for (int f = 0; f < FieldCount(); ++f) {
            const TColumn &col = columns[size_t(f)];
            if (col.Source < 0 || cursor.Nula(col.Source)) continue;
            QVariant v = cursor.Valor(col.Source);
            if (col.Fixed) {
                // CHAR(n) arrives padded to 4n over the UTF-8 attachment: trim, then pad to n.
                QString s = v.toString();
                int end = int(s.size());
                while (end > 0 && s[end - 1] == QLatin1Char(' '))
                    --end;
                s.truncate(end);
                if (s.size() < col.Width) s = s.leftJustified(col.Width, QLatin1Char(' '));
                v = s;
            }
            values[f] = Fields(f)->Normalize(v);
        }
        if (FStreamRow)
            (*FStreamRow)(std::move(values));
        else
            AddRow(std::move(values));
    }
}

void TSQLQuery::Stream(const std::function<void()> &fieldsReady,
                       const std::function<void(QVector<QVariant> &&)> &row) {
    Close();
    FStreamFields = &fieldsReady;
    FStreamRow = &row;
    struct Reset {
        TSQLQuery *q;
        ~Reset() {
            q->FStreamFields = nullptr;
            q->FStreamRow = nullptr;
        }
    } reset{this};
    Open();
}
