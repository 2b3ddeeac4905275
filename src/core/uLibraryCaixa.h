// The SQL pieces every reading of a till session's cash shares (the stored balance, the cash reports, the
// closing slip and the cancel of an earlier session's sale), so that they read one set of figures.
#pragma once

#include <QString>

// The ORIGEM of the movement a cancel books into the till's open session when the sale was another
// session's: the refund of its cash goes out of the drawer that hands it back ('D'; 'C' when the sale's
// change was more than its cash), tied to the zelimo.
extern const char *const cOrigemCancelamento;
// The payments grouped by kind (TIPO_DOCUMENTO), whatever their description: cash 0, card 2 (or a row of
// no kind that carries a card type) split by its TIPO_TEF, PIX 8, the vouchers 4 with the promissory notes 3
// and bank slips 5 a server pre-sale brings, PicPay 1, and every other kind as "Outros", so the groups
// together hold every payment.
enum class TGrupoPagamento { Dinheiro, Credito, Debito, Pix, Ticket, PicPay, Outros };
// The test of a payment row of alias fp.
QString CondicaoGrupoPagamento(TGrupoPagamento grupo);
// The drawer's cash from a payment row: what it paid in cash less the change handed back on it, whatever
// payment the change was given on (a ticket's change comes out of the drawer too).
QString SQLDinheiroGaveta(const QString &fp);
// Whether zelimo z counts among the sales of session sessao: not cancelled, or cancelled while another
// session was open (that session booked the refund), so a closed session keeps the figures of its closing.
QString SQLZelimoAtivoNaSessao(const QString &z, const QString &sessao);
// Whether zelimo z is a cancel of session sessao: cancelled, and not by a refund of another session.
QString SQLZelimoCanceladoNaSessao(const QString &z, const QString &sessao);
// Whether movement m is the drawer's own: tied to no zelimo (supplies, withdrawals, services) or the refund
// of a cancelled sale of another session.
QString SQLMovimentoAvulso(const QString &m);
