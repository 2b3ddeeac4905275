// The cash reports of the main window's ribbon, read-only on the till connection: the session summary
// ("Resumido") and the session sales list ("Detalhado"), each a report of the shared renderer on a 72 mm
// roll, shown in the preview from which the operator prints.
//
// Grouped rows (the card types, customers and withdrawals of the movement reports, the customers of the
// sales by customer) are rows flattened by a callback: one detail band over a row count whose value callback
// answers each row, the kind of row (group head, line, group sum) deciding which of its items show. The
// renderer needs no group bands for that, and every report reads the same way.
#pragma once

#include "Relatorio.h"

#include "SysUtils.h"

#include <QString>

class TSQLConnection;
class TSQLQuery;

// What the cash reports and slips of a 72 mm roll share: the endless roll page, the footer "Software
// Orvalis" with the maker's support telephone (the report variable TelefoneSuporte, an installation setting)
// and, when asked, the page number.
TPaginaRelatorio PaginaRolo();
void AdicionaRodape(TRelatorio &r, bool numeroPagina);
QVariant TelefoneSuporte(const QString &nome);
// The session head of the session reports: the title, then the opening date (the column `data`), the
// employee (NOME) and the till (CAIXA) of the first row of the alias, between rules.
void AdicionaCabecalhoSessao(TRelatorio &r, const QString &titulo, const QString &alias, const char *data);
// A line of the session summaries: the caption, a count and an amount in money (the fields as
// "[alias.COLUMN]").
TItemRelatorio LinhaQuantidadeValor(const QString &rotulo, const QString &quantidade, const QString &valor);

// The sessions of every till for the session lists: ID, DATA_ABERTURA (the opening date), NOME (employee).
QString SQLListaCaixas();

// Opens the session summary of one session (the closing report's statement: movements tied to no zelimo
// count whether IDZELIMO is empty or 0; cancelled zelimos only under "Canceladas").
void AbreResumoCaixa(TSQLQuery &qryResumo, TSQLConnection &conexao, int idCaixa);
// The summary template over an open summary query, in its own labels and order; the footer carries the
// support telephone of the installation settings.
TRelatorio ModeloResumoCaixaResumido(TSQLQuery &qryResumo);
// The rendered summary of the session; no pages when the session has no summary row.
TDocumentoRenderizado RelatorioResumoCaixaResumido(TSQLConnection &conexao, int idCaixa);

// The sales of one session (cash lines from its movements, card and other lines from its zelimos' payments),
// by date and zelimo number: DATA_ABERTURA, IDFUNC, NOME, CAIXA, NUMERO_DOC, VALOR_DINHEIRO, VALOR_DEBITO,
// VALOR_CREDITO, VALOR_CHEQUE, VALOR_TICKET, VALOR_OUTROS, TROCO.
QString SQLVendasCaixa();
void AbreVendasCaixa(TSQLQuery &qryVendas, TSQLConnection &conexao, int idCaixa);
// The sales-list template over an open sales query, with the three sums and their total.
TRelatorio ModeloResumoCaixaDetalhado(TSQLQuery &qryVendas);
// The rendered sales list of the session; no pages when the session sold nothing.
TDocumentoRenderizado RelatorioResumoCaixaDetalhado(TSQLConnection &conexao, int idCaixa);

// The message of a report with nothing to show.
extern const char *const cSemMovimento;
// The till connection a report screen reads: its own when set, else gConexaoPrincipal; neither: the error
// "Sem conexão com o banco de dados.".
TSQLConnection &ConexaoRelatorio(TSQLConnection *propria);

// The withdrawals (the closing ones too) of the sessions opened in a period, on an A4 page: DATA_ABERTURA,
// DATA_FECHAMENTO, DATA_MOV, IDFUNC, NOME, VALOR, MOTIVO_SANGRIA.
QString SQLRelSangria();
void AbreRelSangria(TSQLQuery &qrySangria, TSQLConnection &conexao, TDateTime dataIni, TDateTime dataFim);
TRelatorio ModeloRelSangria(TSQLQuery &qrySangria, TDateTime dataIni, TDateTime dataFim);
// The rendered withdrawals of the period; no pages when there are none.
TDocumentoRenderizado RelatorioSangrias(TSQLConnection &conexao, TDateTime dataIni, TDateTime dataFim);

// Sales by customer of a period of delivery dates (cancelled zelimos included): the items per customer
// (IDCLIENTE as text wide enough for any integer, IDPRODUTO, DESCRICAO, QUANTIDADE, VALOR_TOTAL) and the
// customers (IDCLIENTE, CLIENTE, VALOR_TOTAL).
QString SQLVendasCliItens();
QString SQLVendasCliClientes();
void AbreVendasCli(TSQLQuery &qry, const QString &sql, TSQLConnection &conexao, TDateTime dataIni,
                   TDateTime dataFim);
// The report over the two open lists, one group per customer (its items and their sum), then "Total geral"
// with the given text; no pages when there are no customers.
TDocumentoRenderizado RelatorioVendasCli(TSQLQuery &qryClientes, TSQLQuery &qryItens, TDateTime dataIni,
                                         TDateTime dataFim, const QString &valorTotal);

// ---- The session movement reports ("Movimento de caixa", "Movto Caixa Periodo") ---------------------------

// The sessions with their closing: ID, DT_ABERTURA, HR_FECHAMENTO, NOME, FECHADO; with a period, only the
// sessions closed in it (:pdatai, :pdataf), with IDFUNC.
QString SQLListaCaixasMovimento(bool periodo);
// The three lists under the summary, of one session (:pIDCaixa) or of the sessions closed in a period
// (:pDatai, :pDataf): the card sales by type and NSU (TIPO_TEF, NSU_DOC, VALOR), the named customers'
// payments (INDICE, CLIENTE, VALOR), the withdrawals tied to no zelimo (INDICE, MOTIVO_SANGRIA, VALOR; of a
// period summed by reason). Cancelled zelimos count in none.
QString SQLMovimentoCartoes(bool periodo);
QString SQLMovimentoClientes(bool periodo);
QString SQLMovimentoSangrias(bool periodo);
void AbreMovimentoCaixa(TSQLQuery &qry, const QString &sql, TSQLConnection &conexao, int idCaixa);
void AbreMovimentoPeriodo(TSQLQuery &qry, const QString &sql, TSQLConnection &conexao, TDateTime dataIni,
                          TDateTime dataFim);
// The summary page of the open summary followed by the card sales per type with their sums ("Cartão " + the
// type), "Clientes" and "Sangrias" with theirs; no pages when the summary has no row.
TDocumentoRenderizado RelatorioMovimentoCaixa(TSQLQuery &qryResumo, TSQLQuery &qryCartoes,
                                              TSQLQuery &qryClientes, TSQLQuery &qrySangrias);
