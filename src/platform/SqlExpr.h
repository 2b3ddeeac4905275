// Connections and queries over Qt SQL: the till and tables databases (Firebird, QIBASE) and the integration
// server (PostgreSQL, QPSQL). The Firebird client's traps (UTF-8 attachment, CHAR padding, text blobs as
// bytes, kinds merged in QVariant types) are handled here and nowhere else.
#pragma once

#include "DB.h"
#include "EsperaBloqueio.h"

#include <memory>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>

class QSqlQuery;
class QSqlError;
class QSqlField;
class TCursorLinhas;
class TLeituraFirebird;

// ---- SQL text as lines ----------------------------------------------------------------------------------

class TStrings {
public:
    void Clear();
    void Add(const QString &line);
    QString Text() const; // the lines joined by line breaks
    void SetText(const QString &text);
    int Count() const { return int(FLines.size()); }
    const QString &operator[](int i) const { return FLines[i]; }
    const QStringList &Lines() const { return FLines; }
    std::function<void()> OnChange;

private:
    void Changed();
    QStringList FLines;
    mutable QString FText; // the joined lines, made on the first Text() after a change
    mutable bool FTextValid = false;
};

// ---- Parameters -----------------------------------------------------------------------------------------

class TParam {
public:
    explicit TParam(QString name) : FName(std::move(name)) {}
    const QString &Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType t) { FDataType = t; }

    bool IsNull() const;
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &v);
    void Clear();

    int AsInteger() const;
    QString AsString() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    void SetAsInteger(int v);
    void SetAsLargeInt(qint64 v);
    void SetAsString(const QString &v);
    void SetAsFloat(double v);
    void SetAsCurrency(Currency v);
    void SetAsDate(TDateTime v);     // the date part only
    void SetAsDateTime(TDateTime v); // a time stamp
    void SetAsTime(TDateTime v);
    void SetAsBoolean(bool v);

    // The value as bound to the driver (QDate, QDateTime, QTime, ...).
    QVariant BindValue() const;

private:
    QString FName;
    TFieldType FDataType = ftUnknown;
    QVariant FValue;
};

// Named parameters; names are case-insensitive and one name used twice binds the same value at each place.
class TParams {
public:
    int Count() const { return int(FItems.size()); }
    TParam *Items(int i) const { return FItems[size_t(i)].get(); }
    TParam *FindParam(const QString &name) const;
    TParam *ParamByName(const QString &name) const; // raises "Parâmetro 'X' não encontrado"
    TParam *Add(const QString &name);               // the existing one when the name is known
    void Clear() { FItems.clear(); }
    // Keeps the values of the names still present, drops the others, adds the new ones in order.
    void Rebuild(const QStringList &names);
    void AssignValues(const TParams &source); // by name, for the names both lists hold

private:
    std::vector<std::unique_ptr<TParam>> FItems;
};

// A statement text with its ":name" parameters replaced by "?", outside literals, quoted names and comments.
struct TParsedSQL {
    QString Text;
    QStringList Names; // one per placeholder, in order
};
TParsedSQL ParseSQLParams(const QString &sql);

// ---- Connection -----------------------------------------------------------------------------------------

enum TTransIsolationLevel { xilREADCOMMITTED, xilREPEATABLEREAD, xilDIRTYREAD, xilCUSTOM };

struct TTransactionDesc {
    int TransactionID = 0;
    int GlobalID = 0;
    TTransIsolationLevel IsolationLevel = xilREADCOMMITTED;
};

// A database connection with its own Qt connection name.
// Database: "path" opens the file with the embedded Firebird engine; "host:path" or "host/port:path"
// reaches a Firebird server. For PostgreSQL, Database is the database name and HostName/Port the server.
// Transactions nest: the first StartTransaction begins one, an inner one sets a savepoint that its Commit
// releases and its Rollback undoes; only the outermost Commit or Rollback ends the transaction. Statements
// run outside a transaction are committed one by one. On Firebird a transaction and every statement run in it
// go through the connection's client (TLeituraFirebird: each text prepared once and kept), not the driver.
// A Firebird connection whose server went away fails its statement with EConexaoPerdida and attaches again
// on its next operation between transactions (a transaction begun or a read outside one is tried once more
// on the new attachment); what the lost transaction held is undone by the server.
class TSQLConnection : public QObject {
    Q_OBJECT
public:
    explicit TSQLConnection(QObject *parent = nullptr);
    ~TSQLConnection() override;

    QString DriverName; // "Firebird"/"QIBASE" or "PostgreSql"/"QPSQL"
    QString Database;
    QString User_Name;
    QString Password; // never logged nor shown
    QString HostName; // PostgreSQL
    int Port = 0;     // PostgreSQL; 0 = driver default
    QString ConnectOptions;
    // Firebird: the longest a statement may wait on a row another connection holds, in milliseconds, so it
    // fails with its message instead of holding the till; 0: no bound. Inside a transaction it is the
    // transaction's lock wait (the engine counts whole seconds: up to two more); outside one, the longest a
    // statement run through a query may take. Texts run with ExecuteDirect outside a transaction (schema,
    // procedures) are never cut short.
    int LockTimeout = 60000;
    // Seconds a connect to a database server may wait for the server's answer before it gives up with a
    // message (a file opened by the embedded engine is not bounded); 0: the client library's own wait.
    int ConnectTimeout = 0;
    // Firebird server: the longest a call may wait for the server's answer, in milliseconds, before the
    // server is asked whether it is there; one that does not answer has the call cancelled and the attachment
    // dropped, and the call fails with EServidorSemResposta (TEsperaServidor). 0: no bound. The embedded
    // engine is not bounded.
    int ResponseTimeout = 30000;

    QString Name() const { return objectName(); }
    QString ConnectionName() const { return FConnectionName; }

    bool Connected() const;
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    bool IsFirebird() const;
    bool IsPostgres() const;

    void StartTransaction(const TTransactionDesc &desc = {});
    void Commit(const TTransactionDesc &desc = {});
    void Rollback(const TTransactionDesc &desc = {});
    bool InTransaction() const { return FDepth > 0; }
    int TransactionDepth() const { return FDepth; }

    // Runs a text as written, with no parameter parsing: schema, procedure and trigger texts, so the colon
    // variables of procedure bodies reach the server. Returns the rows affected.
    int ExecuteDirect(const QString &sql);

    // Runs a statement; binds positional values when any are given (the text then holds "?" marks). Returns
    // the rows a data statement changed.
    int Executa(const QString &sql, const QVector<QVariant> &binds = {});
    // The rows of a select (binds as Executa's), through whatever runs it: the reader, the transaction's
    // client or the driver. Nullptr when the statement ran but gave no rows to read (not a select).
    std::unique_ptr<TCursorLinhas> Abre(const QString &sql, const QVector<QVariant> &binds = {});

    // Runs a statement through the driver, the query ready to read (select) when this returns: outside a
    // Firebird transaction only (one runs on the connection's client), or on another server.
    void Run(QSqlQuery &query, const QString &sql, const QVector<QVariant> &binds);

    QSqlDatabase &Handle(); // opens when needed

    // Firebird: the rows of a select run outside a transaction (or of a select of generator values alone, in
    // any), through the connection's reader (its own read-only transaction, each text prepared once and
    // kept). Nullptr when the text goes through the driver instead: inside a transaction, another server, or
    // a text the reader does not run.
    std::unique_ptr<TCursorLinhas> AbreLeitura(const QString &sql, const QVector<QVariant> &binds);
    TLeituraFirebird *Leitura() const { return FLeitura.get(); } // nullptr until the first read

    // Before the first Firebird connection: FIREBIRD_LOCK and FIREBIRD_TMP into a folder the terminal owns.
    static void PrepareFirebirdEnvironment();

private:
    QString QtDriver() const;
    QString QtDriverOf(const QString &driverName) const;
    TLeituraFirebird *Cliente();     // Firebird: made on first use, sharing the driver's attachment
    bool ClienteEmTransacao() const; // the connection's client holds an open transaction
    bool NoCliente() const;          // in a transaction the client runs
    void Exec(const QString &statement);
    [[noreturn]] void Fail(const QString &text) const;
    // Firebird: a connection whose server went away is noticed and attached again.
    unsigned int Anexo() const; // the driver's attachment handle; 0 when none
    void VerificaAnexo();       // before an operation between transactions
    void Reanexa();             // raises EConexaoPerdida while the server does not answer
    [[noreturn]] void FalhaDriver(const QSqlError &erro);
    template <typename F> auto UmaVezMais(F &&f) -> decltype(f());

    QString FConnectionName;
    mutable QString FQtDriverFor, FQtDriver;
    QSqlDatabase FDb;
    int FDepth = 0;
    std::unique_ptr<TLeituraFirebird> FLeitura;
    TServidorFirebirdPtr
        FServidor;             // the Firebird server the attachment reaches; none for the embedded engine
    quint64 FPerdasVistas = 0; // the binding's count of lost attachments when this one was last asked
    bool FPerdida = false;     // attached again after its server went away, not yet back
};

// ---- Query ----------------------------------------------------------------------------------------------

// A statement with its lines and named parameters; Open fetches every row into memory.
class TSQLQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TSQLQuery(QObject *parent = nullptr);

    TSQLConnection *SQLConnection = nullptr;
    TStrings &SQL() { return FSQL; }
    const TStrings &SQL() const { return FSQL; }
    TParams &Params() {
        UpdateParams();
        return FParams;
    }
    TParam *ParamByName(const QString &name) { return Params().ParamByName(name); }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool on);

    int ExecSQL(); // rows affected
    bool CanModify() const override { return false; }

    // Runs the statement as Open does, but hands each row (in this query's fields) to the sink instead of
    // keeping it; fieldsReady runs once the fields are made, before the first row. The query is left
    // closed. The client dataset loads through this, so a result is never held twice.
    void Stream(const std::function<void()> &fieldsReady,
                const std::function<void(QVector<QVariant> &&)> &row);

    // Kind and size of a result column from the driver's description of it.
    static TFieldDef FieldDefFromDriver(const QSqlField &field, bool firebird, bool *fixedChar = nullptr);

protected:
    void InternalOpen() override;

private:
    void RefreshParams();
    void UpdateParams();
    const TParsedSQL &Parsed();
    void Fetch(TCursorLinhas &cursor); // the fields made, then every row to the dataset or the sink
    QString StatementText(QVector<QVariant> &binds);
    void CheckConnection() const;

    TStrings FSQL;
    TParams FParams;
    bool FParamCheck = true;
    // A text built line by line is parsed once, when its parameters or its statement are first asked for,
    // and not again while it stays the same (a search built again with the same lines).
    bool FParamsStale = false;
    bool FParsedValid = false;
    QStringList FParsedLines;
    TParsedSQL FParsedText;
    // Where each field's value comes from in the result, worked out once for a result's columns and kept
    // while the next result has the same columns and the fields stay the same: a reopen of the same
    // statement makes no field definitions again.
    struct TColumn {
        int Source = -1; // -1: a calculated field
        bool Fixed = false;
        int Width = 0;
    };
    struct TLayout {
        bool Valid = false;
        QSqlRecord Record;
        bool Firebird = false;
        quint64 Stamp = 0;
        TFieldDefs Defs; // the fields as the result gave them (none when declared)
        std::vector<TColumn> Columns;
    };
    TLayout FLayout;
    const std::function<void()> *FStreamFields = nullptr;
    const std::function<void(QVector<QVariant> &&)> *FStreamRow = nullptr;
};
