// The save routine's bookings: units of work of several saves whose new values depend on what they read of
// rows other tills change too (stock, balances), run in one transaction and run again whole when they lost
// to another till's; and the hold of a customer's current account on the integration server.
#pragma once

#include "EsperaBloqueio.h"

#include <functional>
#include <QString>

class TClientDataSet;
class TSQLConnection;

// A booking on the main connection. The steps run in one transaction, committed together when they all went
// through; any failure undoes the whole and reaches the caller. A booking that lost to another till's (a row
// that till changed meanwhile, or a deadlock the engine broke: EConflitoBloqueio) is undone and run again
// whole after a short pause, up to cTentativasLancamento times; the steps are told which run this is (1 the
// first), so that a later run starts again from the database. When even the last run loses, the caller gets
// cLancamentoConcorrente. Inside a transaction already open the steps are a part of that one and run once:
// the outer booking is the one run again.
constexpr int cTentativasLancamento = 8;
extern const char *const cLancamentoConcorrente;
void ExecutaLancamento(const std::function<void(int tentativa)> &passos);

// A save as a step of a booking: inside an open transaction it posts a pending edit and applies the pending
// changes there, and a failure raises (a refused post as an error with the abort text) with nothing shown:
// the booking holds its rows until it is undone, and its caller tells the operator. Outside a transaction it
// is the save routine (GravaTransacao).
bool GravaNoLancamento(TClientDataSet *dataset);

// Holds the customer's row on the server for the caller's transaction there, so that the balance read next
// and the entry written from it cannot be another till's at the same time (that till waits for the commit).
void TravaContaCorrente(TSQLConnection *servidor, int codigoCliente);
// The customer's balance (SaldoContaCorrente) read on the given server connection, inside its transaction.
double SaldoContaCorrente(TSQLConnection *servidor, const QString &codigoCliente);

// What the booking left of a zelimo. Only the booking writes the zelimo's session (ID_CAIXA) and the
// session's sale movement of it; the stored CONFIRMADA tells nothing, as the pre-sale documents carry it
// before they are closed. With trava the zelimo's row is locked for the caller's transaction.
enum class TSituacaoBaixa { Baixado, Aberto, Ausente };
TSituacaoBaixa SituacaoBaixaZelimo(int idZelimo, bool trava = false);
