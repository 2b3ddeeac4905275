// The cash-closing report's and the cash summary's data from a real till database.
#include "QtPrinters.h"
#include "TestClock.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECFSlips.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to TillDatabaseTest, which supplies Exec and TillConnection; it only gives these
// tests their own suite name.
class SlipFechamento : public TillDatabaseTest {};

TEST_F(SlipFechamento, ReadsPaymentsMovementsAndTopUpsOfTheSession) {
    // Each group of rows has some that must count and some that must not. Zelimos 1 and 3 are
    // valid and 2 is cancelled; movement 6 belongs to session 8; top-up 2 is from the day before
    // and top-up 3 from till 002. A filter that is dropped from the query changes a total checked
    // below.
    const char *const dados[] = {
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (1, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (2, "
        "1, 1, 1, 1, 'S')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (3, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(1, 1, 50, 5, 'DINHEIRO', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(2, 2, 99, 0, 'DINHEIRO', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO, "
        "TIPO_TEF) VALUES (3, 3, 20, 0, 'CARTAO', 'N', 2, 'CREDITO')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(4, 3, 10.1, 0.1, 'DINHEIRO', 'N', 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (1, 7, 'VENDA', "
        "'C', 50, 1, 1)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (2, 7, 'VENDA', "
        "'C', 99, 1, 2)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (3, 7, 'VENDA', "
        "'C', 30, 1, 3)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (4, 7, "
        "'SUPRIMENTO DE CAIXA', 'C', 20, 1, 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (5, 7, 'SANGRIA "
        "DE CAIXA', 'D', 15, 1, 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (6, 8, "
        "'SUPRIMENTO DE CAIXA', 'C', 70, 1, 0)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (1, '2026-03-07', '10:00:00', '11', '999999999', 15, '1', 'R', '001', 0)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (2, '2026-03-06', '10:00:00', '11', '999999999', 40, '2', 'R', '001', 0)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (3, '2026-03-07', '10:00:00', '11', '999999999', 10, '3', 'R', '002', 2)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (4, '2026-03-07', '11:00:00', '11', '999999999', 12, '4', 'R', '001', 2)",
    };
    // The rows go in by array order, so the zelimos exist before the payments and movements that
    // refer to them.
    for (const char *sql : dados)
        Exec(QString::fromLatin1(sql));
    // The session number picks the payments and movements. RECARGAS has no session column in these
    // rows, so the top-ups are picked by the till, 001, and the day.
    const auto d =
        Slips::LeDadosFechamento(TillConnection, 7, QStringLiteral("001"), TestClock::At(2026, 3, 7));
    ASSERT_EQ(d.Formas.size(), 2);
    EXPECT_EQ(d.Formas[0].Descricao, "Dinheiro");
    EXPECT_DOUBLE_EQ(d.Formas[0].Valor, 55); // 50 - 5 + 10.1 - 0.1; the cancelled zelimo stays out
    // The line's name is built from the kind and the card type: the stored CARTAO, with kind 2 and
    // CREDITO, is reported as Cartao Credito.
    EXPECT_EQ(d.Formas[1].Descricao, "Cartao Credito");
    EXPECT_DOUBLE_EQ(d.Formas[1].Valor, 20);
    // The three VENDA movements are left out, because the sales are already counted through their
    // payments. What remains is sorted by description: the withdrawal comes first although it was
    // inserted after the supply.
    ASSERT_EQ(d.Registros.size(), 2);
    EXPECT_EQ(d.Registros[0].Descricao, "SANGRIA DE CAIXA");
    EXPECT_DOUBLE_EQ(d.Registros[0].Valor, 15);
    EXPECT_EQ(d.Registros[1].Descricao, "SUPRIMENTO DE CAIXA");
    // Only session 7's supply of 20; with session 8's 70 let in it would be 90.
    EXPECT_DOUBLE_EQ(d.Registros[1].Valor, 20);
    // Top-ups 1 and 4 remain, one line for each kind of payment, with the lower kind first.
    ASSERT_EQ(d.Recargas.size(), 2);
    EXPECT_EQ(d.Recargas[0].Tipo, 0);
    EXPECT_DOUBLE_EQ(d.Recargas[0].Valor, 15);
    EXPECT_EQ(d.Recargas[1].Tipo, 2);
    EXPECT_DOUBLE_EQ(d.Recargas[1].Valor, 12);
}

// The operator's day: sessions 7 and 9 are his (9 opened the day before), 8 another operator's. Supplies and
// withdrawals are tied to no zelimo, with 0 or nothing in the column.
TEST_F(SlipFechamento, CashSummaryReadsTheDayOfTheOperator) {
    // IDOPERADOR is 1 in all three sessions, so only IDFUNC can tell the operators apart: 3 in
    // sessions 7 and 9, 4 in session 8. Each sale that must stay out has its own amount (99
    // cancelled, 40 of the other operator, 7 of the day before), so a wrong total points to the
    // row that slipped in.
    const char *const dados[] = {
        "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, IDEMPRESA, CAIXA, IDOPERADOR, FECHADO) VALUES (7, "
        "'2026-03-07', 3, 1, '001', 1, 'N')",
        "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, IDEMPRESA, CAIXA, IDOPERADOR, FECHADO) VALUES (8, "
        "'2026-03-07', 4, 1, '002', 1, 'N')",
        "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, IDEMPRESA, CAIXA, IDOPERADOR, FECHADO) VALUES (9, "
        "'2026-03-06', 3, 1, '001', 1, 'S')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (1, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (2, "
        "1, 1, 1, 1, 'S')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (3, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (4, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (1, 1, 50, 5, 'Dinheiro', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO, "
        "NSU_DOC) VALUES (2, 1, 20, 0, 'CARTAO', 'N', 2, '123')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (3, 2, 99, 0, 'DINHEIRO', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (4, 3, 40, 0, 'DINHEIRO', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (5, 4, 7, 0, 'DINHEIRO', 'N', 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (1, 7, 'VENDA', "
        "'C', 65, 3, 1)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (2, 7, 'VENDA', "
        "'C', 99, 3, 2)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (3, 8, 'VENDA', "
        "'C', 40, 4, 3)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (4, 9, 'VENDA', "
        "'C', 7, 3, 4)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (5, 7, "
        "'SUPRIMENTO DE CAIXA', 'C', 20, 3, NULL)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (6, 7, "
        "'SUPRIMENTO DE CAIXA', 'C', 10, 3, 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (7, 7, "
        "'SANGRIA DE CAIXA', 'D', 15, 3, NULL)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (8, 8, "
        "'SUPRIMENTO DE CAIXA', 'C', 70, 4, NULL)",
    };
    for (const char *sql : dados)
        Exec(QString::fromLatin1(sql));
    const TDateTime dia = TestClock::At(2026, 3, 7);
    // Unlike the closing report, this is asked for by day and operator, here 3, and not by session
    // number.
    const auto d = Slips::LeDadosResumo(TillConnection, dia, 3);
    ASSERT_EQ(d.Resumo.size(), 4);
    // Cash is 50 less 5 of change, 45, under one upper-case name although the row says Dinheiro.
    // The entries are 20 with a null zelimo plus 10 with zero, 30. A comparison with zero alone
    // would lose the null rows, giving 10 for the entries and no withdrawals line. The rows come
    // sorted by description.
    const struct {
        const char *descricao;
        double valor;
        const char *referente;
    } esperado[] = {{"CARTAO", 20, "VENDAS"},
                    {"DINHEIRO", 45, "VENDAS"},
                    {"ENTRADAS DE CAIXA", 30, "SUPRIMENTOS"},
                    {"SAIDAS DE CAIXA", 15, "SANGRIAS"}};
    // Indexing is within range because the ASSERT on the size has already ended the test if there
    // were not four rows.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.Resumo[i].Descricao, QLatin1String(esperado[i].descricao));
        EXPECT_DOUBLE_EQ(d.Resumo[i].Valor, esperado[i].valor);
        EXPECT_EQ(d.Resumo[i].Referente, QLatin1String(esperado[i].referente));
    }
    // The card payment is listed a second time on its own, with its NSU_DOC, besides being part of
    // the CARTAO total.
    ASSERT_EQ(d.Cartoes.size(), 1);
    EXPECT_EQ(d.Cartoes[0].NsuDoc, "123");
    EXPECT_DOUBLE_EQ(d.Cartoes[0].Valor, 20);
    const QByteArray texto = Slips::ResumoCaixa(0, dia, "MARIA", "MARIA", d.Resumo, d.Cartoes);
    // Cash in the drawer is 45 from sales plus 30 of supplies less 15 withdrawn, 60; the 20 paid
    // by card is not part of it.
    EXPECT_TRUE(texto.contains("TOTAL DE DINHEIRO EM CAIXA:    60,00\r\n")) << texto.toStdString();
    // The description column holds 15 characters, so ENTRADAS DE CAIXA, which has 17, loses its
    // last two. The amount is padded on the left and uses a decimal comma.
    EXPECT_TRUE(texto.contains("ENTRADAS DE CAI    30,00  SUPRIMENTOS\r\n")) << texto.toStdString();

    // An operator with no session that day: no rows, so the summary has neither table.
    EXPECT_TRUE(Slips::LeDadosResumo(TillConnection, dia, 5).Resumo.isEmpty());
    // The closing report of session 7 lists supplies with 0 or nothing as their zelimo.
    const auto f = Slips::LeDadosFechamento(TillConnection, 7, QStringLiteral("001"), dia);
    ASSERT_EQ(f.Registros.size(), 2);
    EXPECT_EQ(f.Registros[1].Descricao, "SUPRIMENTO DE CAIXA");
    // Rows with the same description are added up: 20 with a null zelimo and 10 with zero. Session
    // 8's 70 stays out although it has the same date.
    EXPECT_DOUBLE_EQ(f.Registros[1].Valor, 30);
}

// The slip's payment lines are the reports' groups by kind, whatever the payments' descriptions: the cash line
// is the drawer's cash from the sales (a ticket's change taken off), a row of kind 0 described "A VISTA" is
// cash, the vouchers count at face value with a server pre-sale's promissory notes (3) and bank slips (5), a
// card without a kind by its type, anything else under "Outros". A sale of session 7 cancelled later in
// session 8 stays session 7's; session 8 lists the refund it handed back among its movements, and the sale
// under none of its lines.
TEST_F(SlipFechamento, PaymentsGoByKindAndACancelBooksWhereItHappens) {
    // The INSERT with SELECT gives each of the six zelimos one sale movement in session 7 and
    // reuses the zelimo's number as the movement's, which is why the later movements start at 10.
    // Their value is 1 throughout, far from the real amounts, so a report that summed movements
    // instead of payments would show it. Zelimos 5 and 6 are both marked cancelled; only movement
    // 10, in session 8, tells them apart.
    const char *const dados[] = {
        // Zelimos 1 to 6 sold in session 7; 5 cancelled in session 8, 6 cancelled in session 7 itself.
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (1, 1, "
        "1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (2, 1, "
        "1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (3, 1, "
        "1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (4, 1, "
        "1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (5, 1, "
        "1, 1, 1, 'S')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (6, 1, "
        "1, 1, 1, 'S')",
        // A ticket of 20,00 for 15,00: 5,00 of change out of the drawer.
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(1, 1, 20, 5, 'Ticket', 'N', 4)",
        // A server pre-sale: promissory note and bank slip; another with cash described "A VISTA" and change.
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(2, 2, 6, 0, 'NOTA PROMISSORIA', 'N', 3)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(3, 2, 9, 0, 'BOLETO', 'N', 5)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(4, 3, 20, 2, 'A VISTA', 'N', 0)",
        // A card typed without a kind, a debit card, and a kind no group names.
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_TEF) VALUES (5, 4, "
        "7, 0, 'CARTAO', 'N', 'CREDITO')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO, "
        "TIPO_TEF) VALUES (6, 4, 8, 0, 'CARTAO', 'N', 2, 'DEBITO')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(7, 4, 3, 0, 'DINHEIRO', 'N', 7)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(8, 5, 14, 0, 'Dinheiro', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
        "(9, 6, 50, 0, 'Dinheiro', 'N', 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) SELECT ID, 7, "
        "'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 1, 1, ID FROM ZELIMO",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (10, 8, "
        "'CANCELAMENTO CUPOM No: 0000000005', 'CANCELAMENTO', 'D', 14, 1, 5)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (11, 8, "
        "'SUPRIMENTO DE CAIXA', 'MOVIMENTO', 'C', 100, 1, 0)",
    };
    for (const char *sql : dados)
        Exec(QString::fromLatin1(sql));
    const TDateTime dia = TestClock::At(2026, 3, 7);
    // Turns the lines into text such as Dinheiro=27, so that one comparison checks names, amounts,
    // order and count together. QString::number keeps six significant digits, which also hides
    // tiny rounding differences in the sums.
    const auto linhas = [](const QList<Slips::TLinhaValor> &l) {
        QStringList s;
        for (const Slips::TLinhaValor &v : l)
            s << v.Descricao + QStringLiteral("=") + QString::number(v.Valor);
        return s;
    };
    const auto sete = Slips::LeDadosFechamento(TillConnection, 7, QStringLiteral("001"), dia);
    // Cash: 20 + 14 paid, 5 + 2 of change; vouchers 20 + 6 + 9; zelimo 6, cancelled in session 7, left out.
    EXPECT_EQ(linhas(sete.Formas),
              (QStringList{"Dinheiro=27", "Cartao Credito=7", "Cartao Debito=8", "Ticket=35", "Outros=3"}));
    // Session 7's movements are just the sales, so nothing is left to list.
    EXPECT_TRUE(sete.Registros.isEmpty());
    const auto oito = Slips::LeDadosFechamento(TillConnection, 8, QStringLiteral("001"), dia);
    // Movement 10 ties zelimo 5 to session 8 as well, yet its payment of 14 must not be counted
    // here, since session 7 already has it.
    EXPECT_TRUE(oito.Formas.isEmpty());
    // A tie to a zelimo does not by itself keep a movement off this list: the cancellation has one
    // and is shown. Its amount is printed as a plain 14 although the movement is a debit.
    EXPECT_EQ(linhas(oito.Registros),
              (QStringList{"CANCELAMENTO CUPOM No: 0000000005=14", "SUPRIMENTO DE CAIXA=100"}));

    const TDateTime agora = TestClock::At(2026, 3, 7, 18, 5, 0);
    // The 20 is the amount the operator declared, printed on its own line. It does not enter the
    // total, which is the sum of the payment lines: 27 + 7 + 8 + 35 + 3 = 80. The sales net of
    // change give the same: 15 + 15 + 18 + 18 + 14.
    const QByteArray texto = Slips::FechamentoCaixa(0, false, agora, "MARIA", "JOSE", 20, sete);
    for (const char *linha : {"Valor informado na sangria: 20,00\r\n", "ZELIMOS EFETIVADOS\r\n",
                              "Dinheiro - R$ 27,00\r\n", "Ticket - R$ 35,00\r\n", "            Total: 80,00\r\n"})
        EXPECT_TRUE(texto.contains(linha)) << linha << "\n" << texto.toStdString();
    // The slip of a session without payments must still print its movements, so the refund shows
    // on the paper of the session that paid it out.
    EXPECT_TRUE(Slips::FechamentoCaixa(0, false, agora, "MARIA", "JOSE", 0, oito)
                    .contains("CANCELAMENTO CUPOM No: 0000000005 - R$ 14,00\r\n"));
}

} // namespace
