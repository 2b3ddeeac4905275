// What the pulls from and the pushes to the integration server share: statements with their values bound by
// name or by position, the value forms the rows take both ways, the readers of a row's values, the receipt
// amounts of a zelimo, the invoice-key normaliser, transactions that roll back unless confirmed, and the
// server connection of a run with its bounded waits.
#pragma once

#include "uDmVarnel.h"
#include "uLibrary.h"

#include "SysUtils.h"

#include <concepts>
#include <memory>
#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

class TSQLConnection;
class TSQLQuery;
class TDataSet;
class QSqlQuery;

// The pull's state of one run: the server and till connections it writes through.
struct TDmVarnel::TSincronizacao {
    TSQLConnection *Servidor = nullptr;
    TSQLConnection *Caixa = nullptr;
    QElapsedTimer Pintura; // since the wait dialog last painted
};

namespace Sincroniza {

// One value of a statement, bound to the parameter of that name.
struct TValor {
    const char *Nome;
    QVariant Valor;
};
using TValores = std::vector<TValor>;

// While one lives, the statements run on a PostgreSQL server through Executa are prepared once per text and
// run again with new values (one round trip each instead of prepare, run and release). A run (a push, a pull)
// holds one around its walk; they do not nest.
class TReusoComandos {
public:
    TReusoComandos();
    ~TReusoComandos();
    TReusoComandos(const TReusoComandos &) = delete;
    TReusoComandos &operator=(const TReusoComandos &) = delete;
    struct TComandos;

private:
    std::unique_ptr<TComandos> FComandos;
};

// Opens a statement (every row fetched) / runs one and answers the rows affected; a failure raises.
std::unique_ptr<TSQLQuery> Abre(TSQLConnection *conexao, const QString &sql, const TValores &valores = {});
int Executa(TSQLConnection *conexao, const QString &sql, const TValores &valores = {});
// The first column of the first row; an invalid value when no row came back.
QVariant Primeiro(TSQLConnection *conexao, const QString &sql, const TValores &valores = {});
// The same with the values bound by position ("?" marks, in order), given as TPosicionais{...}. Without
// values the text is sent as it stands (no parameter marks are looked for).
using TPosicionais = QVector<QVariant>;
std::unique_ptr<TSQLQuery> AbrePosicional(TSQLConnection *conexao, const QString &sql,
                                          const TPosicionais &valores);
int ExecutaPosicional(TSQLConnection *conexao, const QString &sql, const TPosicionais &valores);
// Writes one pulled row on the till. A row the till cannot hold ends the run with a message that names it
// (linha: "o produto 3 (PÃO)"): a character the till's character set (WIN1252) lacks is told before the
// write, any other refusal with the engine's words after that name; a lost connection as such.
int GravaNoCaixa(TSQLConnection *caixa, const QString &sql, const TPosicionais &valores,
                 const QString &linha);
// The columns of the first row; empty when no row came back.
TPosicionais PrimeiraLinha(TSQLConnection *conexao, const QString &sql, const TValores &valores = {});
// A braced list of names and values binds by name; a TPosicionais by position.
template <class V>
requires std::same_as<V, TPosicionais> std::unique_ptr<TSQLQuery> Abre(TSQLConnection *conexao,
                                                                       const QString &sql, const V &valores) {
    return AbrePosicional(conexao, sql, valores);
}
template <class V>
requires std::same_as<V, TPosicionais>
int Executa(TSQLConnection *conexao, const QString &sql, const V &valores) {
    return ExecutaPosicional(conexao, sql, valores);
}

// The rows of a server read of the pull, fetched whole (the walk then needs no open cursor on the server).
inline std::unique_ptr<TSQLQuery> LeServidor(TDmVarnel::TSincronizacao &s, const QString &sql,
                                             const TPosicionais &valores = {}) {
    return AbrePosicional(s.Servidor, sql, valores);
}

// Value forms: a date (the day only), a time stamp, a time of day, a text that is never NULL (the server's
// lookups compare with ''), a text that is NULL when blank, "'" or "''", an amount of four decimals.
QVariant Data(TDateTime valor);
QVariant DataHora(TDateTime valor);
QVariant Hora(TDateTime valor);
QVariant Texto(const QString &valor);
QVariant TextoOuNulo(const QString &valor);
QVariant Dinheiro(double valor);
// An integer, or nothing when absent.
QVariant ValorOuNulo(int valor, bool nulo);
// A column of a local row as it travels: NULL stays NULL, texts never do.
QVariant Coluna(const TDataSet *linha, const char *nome);

// A row's values as they are written on: a text never null (an empty value is written as an empty text), a
// number or integer 0 for nothing, a boolean from what the server sends (true/false, 'T'/'F', 'S'/'N', 1/0),
// a date the date type's zero date (30.12.1899) for nothing.
QString Texto(const TDataSet &q, const char *campo);
double Numero(const TDataSet &q, const char *campo);
int Inteiro(const TDataSet &q, const char *campo);
bool Nulo(const TDataSet &q, const char *campo);
bool Booleano(const TDataSet &q, const char *campo);
QDate Data(const TDataSet &q, const char *campo);

// The invoice key as the server keeps it: without a leading "NFe" (in any case), at most 200 characters.
QString ChaveNFe(const QString &chave);

// The till number as the server's integer ("001" is 1; 0 when it is no number).
int NumeroCaixa(const QString &caixa);

// Amounts of a zelimo's payments by receipt column; several payments of one kind add up.
struct TRecebimentos {
    Currency Dinheiro, Credito, Debito, Ticket, Cheque, PicPay, Outros;
};
// One payment row's amount added to its receipt column (tipoTef tells a credit card from a debit card).
void SomaRecebimento(TRecebimentos &r, int tipoDocumento, Currency valor, const QString &tipoTef);

// The one transaction guard of the save routine serves the pushes too.
using ::TTransacao;

// Lets the wait dialog of a pull repaint when it last did a while ago / now (before a step that may hold the
// screen for a moment: a commit, a server read); user input waits (the run holds the screen).
void Respira(TDmVarnel::TSincronizacao &s);
void Pinta(TDmVarnel::TSincronizacao &s);

// The integration server of a run, connected anew (the connection module re-reads [SERVIDOR] first when it
// exists), with a bounded connect and bounded statement and lock waits. Raises when it cannot connect.
TSQLConnection *ConectaServidor();

// The text of an error for messages and logs.
QString TextoFalha(const std::exception &e);

} // namespace Sincroniza
