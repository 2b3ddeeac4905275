// What the pushes to the integration server share: statements with their values bound by name, the value
// forms the server rows take, the receipt amounts of a zelimo, the invoice-key normaliser, transactions that
// roll back unless confirmed, and the server connection of a push with its bounded waits.
#pragma once

#include "uLibrary.h"

#include "SysUtils.h"

#include <memory>
#include <QString>
#include <QVariant>
#include <vector>

class TSQLConnection;
class TSQLQuery;
class TDataSet;

namespace Sincroniza {

// One value of a statement, bound to the parameter of that name.
struct TValor {
    const char *Nome;
    QVariant Valor;
};
using TValores = std::vector<TValor>;

// Opens a statement (every row fetched) / runs one and answers the rows affected; a failure raises.
std::unique_ptr<TSQLQuery> Abre(TSQLConnection *conexao, const QString &sql, const TValores &valores = {});
int Executa(TSQLConnection *conexao, const QString &sql, const TValores &valores = {});
// The first column of the first row; an invalid value when no row came back.
QVariant Primeiro(TSQLConnection *conexao, const QString &sql, const TValores &valores = {});

// Value forms: a date (the day only), a time stamp, a time of day, a text that is never NULL (the server's
// lookups compare with ''), a text that is NULL when blank, "'" or "''", an amount of four decimals.
QVariant Data(TDateTime valor);
QVariant DataHora(TDateTime valor);
QVariant Hora(TDateTime valor);
QVariant Texto(const QString &valor);
QVariant TextoOuNulo(const QString &valor);
QVariant Dinheiro(double valor);
// A column of a local row as it travels: NULL stays NULL, texts never do.
QVariant Coluna(const TDataSet *linha, const char *nome);

// The invoice key as the server keeps it: without a leading "NFe" (in any case), at most 200 characters.
QString ChaveNFe(const QString &chave);

// The till number as the server's integer ("001" is 1; 0 when it is no number).
int NumeroCaixa(const QString &caixa);

// Amounts of a zelimo's payments by receipt column; several payments of one kind add up.
struct TRecebimentos {
    Currency Dinheiro, Credito, Debito, Ticket, Cheque, PicPay, Outros;
};
TRecebimentos Recebimentos(TSQLConnection *caixa, int idZelimo);

// The one transaction guard of the save routine serves the pushes too.
using ::TTransacao;

// The integration server of a push, connected anew (the connection module re-reads [SERVIDOR] first when it
// exists), with a bounded connect and bounded statement and lock waits. Raises when it cannot connect.
TSQLConnection *ConectaServidor();

// The text of an error for messages and logs.
QString TextoFalha(const std::exception &e);

} // namespace Sincroniza
