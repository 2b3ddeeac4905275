// What the steps of the pull share: the run's state, the statements on the integration server and on the
// till database with their values bound, and the readers of the server's row values.
#pragma once

#include "DB.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <memory>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

class TSQLConnection;

// The pull's state of one run: the server and till connections it writes through.
struct TDmVarnel::TSincronizacao {
    TSQLConnection *Servidor = nullptr;
    TSQLConnection *Caixa = nullptr;
    int Linhas = 0; // rows walked since the wait dialog last painted
};

namespace Sincronizacao {

// The rows of a server read, fetched whole (the walk then needs no open cursor on the server).
std::unique_ptr<TSQLQuery> LeServidor(TDmVarnel::TSincronizacao &s, const QString &sql,
                                      const QVector<QVariant> &valores = {});
// One statement with its values bound by position ("?" marks), committed on its own unless the connection
// is in a transaction. Returns the rows affected.
int Executa(TSQLConnection *conexao, const QString &sql, const QVector<QVariant> &valores = {});

// A row's text: never null, so an empty server value is written as an empty text, not as nothing.
QString Texto(const TDataSet &q, const char *campo);
// A row's number; 0 for nothing.
double Numero(const TDataSet &q, const char *campo);
int Inteiro(const TDataSet &q, const char *campo);
bool Nulo(const TDataSet &q, const char *campo);
// A row's boolean read from what the server sends (true/false, 'T'/'F', 'S'/'N', 1/0).
bool Booleano(const TDataSet &q, const char *campo);
// A row's date; the date type's zero date (30.12.1899) for nothing.
QDate Data(const TDataSet &q, const char *campo);

// A bound text that is never null.
QVariant ValorTexto(const QString &texto);
// An integer, or nothing when absent.
QVariant ValorOuNulo(int valor, bool nulo);

// The text of an error as the system shows it.
QString TextoExcecao(const std::exception &e);

// Lets the wait dialog repaint every so many rows; user input waits (the run holds the screen).
void Respira(TDmVarnel::TSincronizacao &s);

// One till transaction for the statements of one record: the terminal's transaction guard, committed by
// Confirma, rolled back when the guard goes without it.
using TTransacaoRegistro = TTransacao;

} // namespace Sincronizacao
