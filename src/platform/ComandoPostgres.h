// A statement kept prepared on a PostgreSQL connection of the Qt driver and run through the client library
// itself, its values sent apart from the text as parameters. The driver runs a prepared statement as an
// EXECUTE text with every value written into it, which the server then parses again: for a statement of
// hundreds of values (a sale's items in one insert) writing and parsing those texts is most of its cost.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

class QSqlDatabase;
struct pg_conn;
struct pg_result;

class TComandoPostgres {
public:
    // Prepares the text ("?" marks the values, in order) on the connection, which must be a PostgreSQL
    // connection of the driver, open. A refusal raises EDatabaseError with the server's text, as the driver
    // words it. Each wait for the server has the bound prazoMs (EsperaComandoMs of the connection; 0: none):
    // one given up raises the bound's message.
    TComandoPostgres(QSqlDatabase &conexao, const QString &sql, int prazoMs = 0);
    // Lets the statement go on the server (quietly: the connection may be gone).
    ~TComandoPostgres();
    TComandoPostgres(const TComandoPostgres &) = delete;
    TComandoPostgres &operator=(const TComandoPostgres &) = delete;

    // The connection it was prepared on is still the open one (closing it, or connecting again, ends the
    // statements prepared on it).
    bool Vale() const;
    // Runs it with these values (a null or invalid value is NULL) and answers the rows it affected. Values
    // travel in the forms the driver writes them in, so the server stores the same; a failure raises as
    // above.
    int Executa(const QVector<QVariant> &valores);

    // Whether a connection of the driver can run statements this way: PostgreSQL, open, with no command of
    // the driver's still running on it.
    static bool Disponivel(QSqlDatabase &conexao);

private:
    QString FBanco; // the driver connection's name
    pg_conn *FConexao;
    QByteArray FNome;
    int FPrazoMs;
    std::vector<unsigned int> FTipos; // the type of each parameter, as the server inferred it
};

// One piece of rows of a TCursorPostgres, read as the driver reads them: texts in UTF-8, numbers as the
// server writes them, NULL as nothing.
class TPedacoPostgres {
public:
    explicit TPedacoPostgres(pg_result *resultado);
    ~TPedacoPostgres();
    TPedacoPostgres(const TPedacoPostgres &) = delete;
    TPedacoPostgres &operator=(const TPedacoPostgres &) = delete;

    int Linhas() const;
    // The column of that name (the first of the name, in any case, as the driver finds it); -1 when absent.
    int Coluna(const char *nome) const;
    bool Nulo(int linha, int coluna) const;
    // A NULL (or an absent column) reads as an empty text and as 0.
    QString Texto(int linha, int coluna) const;
    double Numero(int linha, int coluna) const;
    int Inteiro(int linha, int coluna) const;

private:
    pg_result *FResultado;
};

// A server cursor read a piece at a time, one piece ahead: while the caller walks a piece, the server already
// works out the next one and sends it. Statements of no rows can be run in the same transaction without
// waiting for them, between the pieces. Made inside a server transaction of the driver's, on its connection,
// which runs nothing else while anything asked is still on its way (once this is gone, what is still on its
// way is taken in and dropped, so the connection is free for the driver again).
class TCursorPostgres {
public:
    // Declares the cursor for the select and asks for its first piece. A refusal raises EDatabaseError with
    // the server's text, as TComandoPostgres words it; each wait for the server has the bound prazoMs, as
    // TComandoPostgres's.
    TCursorPostgres(QSqlDatabase &conexao, const QByteArray &nome, const QString &sql, int pedaco,
                    int prazoMs = 0);
    ~TCursorPostgres();
    TCursorPostgres(const TCursorPostgres &) = delete;
    TCursorPostgres &operator=(const TCursorPostgres &) = delete;

    // The next piece, the one after it asked for; nullptr once the rows are over. A piece shorter than asked
    // is the last.
    std::unique_ptr<TPedacoPostgres> Proximo();
    // Runs a statement that answers no rows ("$1" … mark its values, given as text) after what was asked
    // before it, without waiting for it. A refusal raises at a later call (and the transaction is then lost).
    void Executa(const QByteArray &sql, const QList<QByteArray> &valores);
    // Takes in what has already arrived, without waiting, and sends what waits its turn: a caller walking a
    // long piece calls it now and then, so the server is never held up.
    void Recebe();
    // Waits until everything asked has been answered.
    void Conclui();

private:
    struct TPedido {
        bool Busca = false; // a piece of the cursor, else a statement
        QByteArray Sql;
        QList<QByteArray> Valores;
    };
    void Envia();
    bool Colhe(bool espera);
    pg_result *Aguarda();
    [[noreturn]] void Recusa(pg_result *resultado);
    void Descarta();

    pg_conn *FConexao;
    QByteArray FBusca;
    int FPedaco;
    int FPrazoMs;
    std::deque<TPedido> FFila;
    std::optional<TPedido> FVoo;                // the request the server is answering
    std::unique_ptr<TPedacoPostgres> FResposta; // the rows of the piece in flight, once they came
    std::unique_ptr<TPedacoPostgres> FPronto;   // the next piece, whole
    bool FBuscaPendente = false;                // a piece is asked for and not yet handed on
};
