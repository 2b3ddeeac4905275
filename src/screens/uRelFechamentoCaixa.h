// The cash-closing report of the main window ("Relatório Resumo Caixa - Resumido"), printed when a cash
// session is closed: the totals of that session read by qryRelFechamento on the till connection, laid out
// on a 72 × 210 mm roll page.
#pragma once

#include "Relatorio.h"

#include <QString>

class TSQLConnection;
class TSQLQuery;

// The text of qryRelFechamento: one row for the session whose id is the parameter :id (none when the session
// does not exist). Movements tied to no zelimo (IDZELIMO empty or 0) give the entries, withdrawals and
// services; the payments of the session's zelimos give the payment groups, those of cancelled zelimos only
// the "Canceladas" line.
QString SQLRelFechamento();

// The card tests on a payment row of alias fp, as the pushes count cards: a card payment (kind 2, or a row
// of no kind that carries a card type) is credit when its TIPO_TEF reads "CREDITO", else debit, so a card
// typed with card transactions off (no TIPO_TEF) still counts.
QString CondicaoCartaoCredito();
QString CondicaoCartaoDebito();

// Opens qryRelFechamento for the session on the connection.
void AbreRelFechamento(TSQLQuery &qryRelFechamento, TSQLConnection &conexao, int idCaixa);

// The report template over an open qryRelFechamento; the footer carries the support telephone of the
// installation settings.
TRelatorio ModeloRelFechamento(TSQLQuery &qryRelFechamento);

// The rendered report of the session, read from the connection. Raises when the session is not found or
// the query fails.
TDocumentoRenderizado RelatorioFechamentoCaixa(TSQLConnection &conexao, int idCaixa);

// Prints the report of the session just closed, read on the till connection (gConexaoPrincipal), on the
// printer named by DmVarnel->sImpressoraPadrao (after its first ":"), with no dialog. Errors are swallowed:
// the closing is already saved and a report that cannot print must not undo or interrupt it.
void ImprimeRelatorioFechamento(int idCaixa);
// The same report into a PDF file; errors reach the caller.
void GeraPDFRelatorioFechamento(TSQLConnection &conexao, int idCaixa, const QString &arquivo);
