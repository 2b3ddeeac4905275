// Server rows of cash sessions, supplies and withdrawals and payment copies, shared by the pushes; each
// raises on failure.
#pragma once

#include "SysUtils.h"

#include <QString>

class TSQLConnection;
class TDataSet;
class TDmVarnel;

namespace Sincroniza {

// The server copy of a session: found by its till id, till and opening day, or inserted; closed when the
// session is closed, unless the server closed it already. True when the server holds it.
bool FluxoCaixa(TSQLConnection *s, int idFunc, int caixa, TDateTime data, bool fechado, int idCaixa);
// The server key of a session's copy; 0 when there is none.
int ChaveFluxoCaixa(TSQLConnection *s, int idCaixa, int ecf, TDateTime data);
// A supply ('T') or withdrawal ('R'), once: a movement the server holds already is not written again.
void TrocoRetirada(TSQLConnection *s, const QString &tipo, int chaveFluxo, double valor, int ecf, int idMov);

// A supply or withdrawal of the till (its CAIXA_MOV row) under the server session chaveFluxo as till ecf's,
// through the writer that tells its failure; flagged sent once the server holds it, else left for the next
// push.
void EnviaMovimento(TDmVarnel &dm, TSQLConnection *caixa, const TDataSet *movimento, int chaveFluxo, int ecf);

// This till's copy of a payment row (a local ZELIMO_FORMAPAG row) on the server: found by the till number and
// the local id, or a copy written before copies carried their till that is this very row (same id, zelimo,
// kind, amount, document number and digest), which then takes the till's number. True when the server holds
// it.
bool PagamentoNoServidor(TSQLConnection *s, const TDataSet *pagamento, int ecf);

// After a failed server statement of a push: the failure as EServidorInacessivel (the terminal's words for a
// server out of reach) when the server went away or could not be reached, so the push goes no further and
// whoever called it tells it once; else nothing (the failure is the server's refusal of that row).
void VerificaServidor(TSQLConnection *s, const std::exception &e);

// The error log must not turn a failure into another one.
void Registra(const QString &arquivo, const QString &rotina, const QString &texto);
// A sale that did not reach the server, in the server's sale log (which may fail too: the server is often
// the cause).
void RegistraFalhaVenda(TSQLConnection *s, int ecf, int idVenda, TDateTime data, const QString &texto);

} // namespace Sincroniza
