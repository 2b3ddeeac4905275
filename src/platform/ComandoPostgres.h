// A statement kept prepared on a PostgreSQL connection of the Qt driver and run through the client library
// itself, its values sent apart from the text as parameters. The driver runs a prepared statement as an
// EXECUTE text with every value written into it, which the server then parses again: for a statement of
// hundreds of values (a sale's items in one insert) writing and parsing those texts is most of its cost.
#pragma once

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
    // words it.
    TComandoPostgres(QSqlDatabase &conexao, const QString &sql);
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
    std::vector<unsigned int> FTipos; // the type of each parameter, as the server inferred it
};
