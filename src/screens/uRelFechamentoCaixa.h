// The cash-closing report of the main window ("Relatório Resumo Caixa - Resumido"), printed when a cash
// session is closed: the totals of that session read by qryRelFechamento on the till connection, laid out
// on a 72 × 210 mm roll page.
#pragma once

#include "Relatorio.h"

#include <QString>

class TSQLConnection;
class TSQLQuery;

// The text of qryRelFechamento: one row for the session whose id is the parameter :id (none when the session
// does not exist). The drawer's own movements (SQLMovimentoAvulso) give the entries, withdrawals and
// services; the payments of the session's zelimos give the payment groups by kind, those of the zelimos
// cancelled in the session only the "Canceladas" line (a sale cancelled after its session closed stays that
// session's sale, and is a cancel of the session that booked its refund).
QString SQLRelFechamento();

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
