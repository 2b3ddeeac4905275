// The Firebird attachment's statements through the client library itself, each text prepared once for the
// attachment and kept for the next run of the same text (a statement handle belongs to the attachment, not to
// a transaction; the Qt driver ties its prepared statements to one transaction and prepares every statement
// again, and preparing is most of the cost of a short insert).
// - Selects outside a transaction run in one read-only, read-committed transaction of our own that lives with
//   the connection (the driver would give each its own transaction, started and committed around it: two
//   writes of the database header, each waited for with forced writes). A read-only read-committed
//   transaction sees every commit, takes no locks and never holds back the engine's clean-up.
// - The connection's write transactions are the library's too: every statement run in one (selects, writes,
//   procedures) executes there with its kept statement; nested levels are savepoints.
#pragma once

#include "EsperaBloqueio.h"

#include <memory>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

// The rows of an executed select, one at a time, in the form the Qt driver gives them.
class TCursorLinhas {
public:
    virtual ~TCursorLinhas() = default;
    virtual const QSqlRecord &Registro() const = 0; // the columns as the driver describes them
    virtual bool Proxima() = 0;                     // to the next row; False after the last
    virtual bool Nula(int coluna) const = 0;
    virtual QVariant Valor(int coluna) = 0;
};

class TLeituraFirebird {
public:
    // attachment: the driver's attachment handle, which this shares; servidor: the server it reaches, whose
    // answer bounds every call (none for the embedded engine), as TEsperaServidor tells.
    explicit TLeituraFirebird(unsigned int attachment, TServidorFirebirdPtr servidor = nullptr);
    // Ends a write transaction still open (undone) and frees every statement; before the attachment closes.
    ~TLeituraFirebird();
    TLeituraFirebird(const TLeituraFirebird &) = delete;
    TLeituraFirebird &operator=(const TLeituraFirebird &) = delete;

    // The rows of a select. Nullptr for a text this does not run (anything but a plain select, one that
    // writes, or a value it does not bind): the caller runs it through the driver. An engine error raises
    // EDatabaseError with the engine's text, as the driver words it.
    std::unique_ptr<TCursorLinhas> Abre(const QString &sql, const QVector<QVariant> &binds);

    // Frees every prepared statement and ends the reading transaction (before schema texts, which may change
    // what a prepared statement reads). A write transaction stays open. The next statement prepares again.
    void Encerra();

    // ---- Write transactions ----
    // Starts one: read committed, waiting on a row another transaction holds for esperaMs (0: no bound),
    // after which the statement fails with the message of a wait past its bound (TEsperaBloqueio's) and the
    // transaction goes on. The engine itself sets no bound, so it breaks a deadlock as soon as it sees one; a
    // deadlock or a row another transaction changed meanwhile raises EConflitoBloqueio. (The connection's
    // LockTimeout is this bound: inside a transaction it bounds each statement's wait on a row.)
    void IniciaTransacao(int esperaMs);
    void ConfirmaTransacao(); // a failed commit is undone, then raises
    void DesfazTransacao();   // on a lost attachment nothing is raised: the server undoes it
    bool EmTransacao() const { return FEscrita != 0; }
    // A text run once in the write transaction, not kept: savepoints and schema texts.
    void Imediato(const QString &sql);
    // Runs any statement in the write transaction with its kept prepared statement: the rows of a select (or
    // a procedure's outputs as one row) in Linhas, the rows a data statement changed in Afetadas (-1 for
    // other statements). A schema statement lets every kept statement go first. Engine errors raise
    // EDatabaseError with the engine's text, as the driver words it; the transaction stays usable (the
    // statement is undone).
    struct TResultado {
        std::unique_ptr<TCursorLinhas> Linhas;
        int Afetadas = -1;
    };
    TResultado Executa(const QString &sql, const QVector<QVariant> &binds);

    // Attachments found lost by this binding in the process so far (a statement failed for want of its
    // server): a connection that sees the count move asks whether its own attachment is still there.
    static quint64 Perdas();
    // One more attachment found lost (a driver call its server did not answer).
    static void ContaPerda();
    // Whether an attachment still reaches its server; one found lost (or silent past the bound) is counted.
    static bool Viva(unsigned int attachment, const TServidorFirebirdPtr &servidor = nullptr);

    int Preparados() const { return int(FComandos.size()); } // statements kept
    int Preparacoes() const { return FPreparacoes; }         // statements prepared since made

    struct TComando;

private:
    TComando *Comando(const QString &sql, unsigned int transacao, std::unique_ptr<TComando> &avulso);
    void Inicia();
    void Esquece(const QString &sql);

    unsigned int FAttachment;
    TServidorFirebirdPtr FServidor;
    unsigned int FTransacao = 0; // reading
    unsigned int FEscrita = 0;   // the connection's write transaction
    int FEsperaMs = 0;
    QHash<QString, std::shared_ptr<TComando>> FComandos;
    QHash<QString, quint64> FUso;    // last use of each kept statement, to let the oldest go
    QHash<QString, bool> FRecusados; // texts run through the driver instead
    quint64 FRelogio = 0;
    int FPreparacoes = 0;
};

// Ends the Firebird client of the process in order before it exits: the database connections left are
// closed and the client's own threads (the embedded engine's, those of an attachment that failed) are
// stopped, bounded by limiteMs; a process that exits with them running may end in a crash while its
// libraries are unloaded.
void EncerraClienteFirebird(unsigned int limiteMs = 5000);
