// The per-sale push against a real PostgreSQL, as a role that is not a superuser, under both DateStyles.
#include "SincTest.h"

#include "uDmConexao.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"

#include <chrono>
#include <future>
#include <QDate>
#include <QElapsedTimer>
#include <thread>

namespace {

// Days of the current month on both sides of 12, so a day and a month read the other way round differ.
QString Dia(int dia) {
    // The day passed in has to exist in the current month, whichever it is, so callers stay at 28
    // or below: QDate gives an invalid date for day 31 in a 30-day month, and its text is empty.
    const QDate hoje = QDate::currentDate();
    return QDate(hoje.year(), hoje.month(), dia).toString(QStringLiteral("yyyy-MM-dd"));
}

// Fixture for the push of one sale. In the tests Exec and Scalar work on the till's database,
// while ExecServidor, ScalarServidor and Conta work on the PostgreSQL server, so an assertion's
// helper tells which side it checks. The parameter is a DateStyle, listed at the end of the file.
class EnvioZelimo : public SincTest {
protected:
    void SetUp() override {
        SincTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts below would run on a half-prepared fixture.
        if (HasFatalFailure()) return;
        // Key 1 is what the products inserted later in this file name in cod_cfop, and '5405' is
        // the text the first test expects on the item row, so the push has to carry the code and
        // not the key.
        ExecServidor(QStringLiteral("insert into cfop (cod_cfop, cfop) values (1, '5405')"));
        Produto(501);
        Produto(502);
    }
    QString Local(const QString &sql) { return Scalar(sql).toString(); }
};

// Runs the whole path twice, each round with its own session and sale, then follows the rows from
// parent to child on the server: session, movements, sale, items. The local flags come last,
// because they may only say 'S' for what the server really holds.
TEST_P(EnvioZelimo, ClosedSaleReachesTheServerWholeWithItsSessionAndMovements) {
    // Day 5 can be taken for a month without an error and would land on a wrong date, while 20
    // cannot be a month at all. Both kinds of mix-up therefore show.
    for (const int dia : {5, 20}) {
        SCOPED_TRACE(dia);
        // Keys derive from the day so that rounds do not collide: day 5 gives session 5, sale 105
        // and movements 51 and 52; day 20 gives session 20, sale 120 and movements 201 and 202.
        const int sessao = dia, zelimo = 100 + dia;
        // Closes the session of the previous round, leaving the new one as the only open session
        // for the push to pick. In the first round there is nothing to close.
        Exec(QStringLiteral("update caixa set fechado = 'S', data_fechamento = current_timestamp"));
        Sessao(sessao, Dia(dia));
        Movimento(sessao * 10 + 1, sessao, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"),
                  QStringLiteral("50"));
        // Four decimals, so an amount cut to cents on its way would fail the comparison with
        // 20.1234 below.
        Movimento(sessao * 10 + 2, sessao, QStringLiteral("SANGRIA DE CAIXA"), QStringLiteral("D"),
                  QStringLiteral("20.1234"));
        VendaSimples(zelimo, Dia(dia));
        Exec(QStringLiteral("update zelimo set valor_troco = 1.5, numserieecf = 'SERIE' where id = %1")
                 .arg(zelimo));

        Dm->EnviaZelimoServidor(zelimo);

        // The server row is looked up by the station's own session number, kept in
        // cod_fluxo_caixa_estacao. The same filter later proves that a second sale did not create
        // a second session row.
        const QString fluxo = QStringLiteral("cod_fluxo_caixa_estacao = %1").arg(sessao);
        EXPECT_EQ(
            Conta(QStringLiteral("fluxo_caixa"), fluxo + QStringLiteral(" and data = '%1' and not fechado "
                                                                        "and caixa = 1 and ecf = 1 and "
                                                                        "operador = 7")
                                                             .arg(Dia(dia))),
            1);
        // The server has its own key for the session, and movements and sales refer to that one,
        // not to the station's number.
        const int chaveFluxo =
            ScalarServidor(QStringLiteral("select cod_fluxo_caixa from fluxo_caixa where ") + fluxo).toInt();
        // toInt gives 0 when there is no usable value, so this separates a real key from a failed
        // lookup before the key is used in the filters below.
        EXPECT_GT(chaveFluxo, 0);
        // The supply of cash, 'C' at the till, arrives as 'T', and the withdrawal, 'D' at the
        // till, arrives as 'R'. The till's movement id travels along, which is what ties the two
        // rows together.
        EXPECT_EQ(Conta(QStringLiteral("troco_retirada"),
                        QStringLiteral("cod_fluxo_caixa = %1 and troco_retirada = 'T' and valor = 50 and "
                                       "cod_troco_retirada_estacao = %2")
                            .arg(chaveFluxo)
                            .arg(sessao * 10 + 1)),
                  1);
        EXPECT_EQ(Conta(QStringLiteral("troco_retirada"),
                        QStringLiteral("cod_fluxo_caixa = %1 and troco_retirada = 'R' and valor = 20.1234")
                            .arg(chaveFluxo)),
                  1);
        // The station's sale number together with the till number identifies the sale; cod_venda
        // is the server's own key.
        const QString venda = QStringLiteral("cod_venda_estacao = %1 and ecf = 1").arg(zelimo);
        // One count over many conditions: a single wrong column makes it 0. The hour sits on
        // 1899-12-30 because that is day zero of a TDateTime, the date a value holding only a time
        // carries. The coo expected is the sale's own number, 105 in the first round.
        EXPECT_EQ(
            Conta(QStringLiteral("venda"),
                  venda + QStringLiteral(" and data = '%1' and hora = '1899-12-30 10:15:30' and fechado and "
                                         "not cancelado and cod_fluxo_caixa = %2 and total_venda = 25.5 and "
                                         "valor_produtos = 25.5 and troco = 1.5 and rec_dinheiro = 25.5 and "
                                         "rec_credito = 0 and rec_debito = 0 and rec_ticket = 0 and "
                                         "rec_cheque = 0 and rec_picpay = 0 and rec_outros = 0 and "
                                         "chave_nfe = '3525' and protocolo_nfe = '' and "
                                         "num_serie_ecf = 'SERIE' and coo = %3 and cod_cliente = 1 and "
                                         "cod_funcionario = 3 and desconto = 0")
                              .arg(Dia(dia))
                              .arg(chaveFluxo)
                              .arg(zelimo)),
            1);
        const int chave =
            ScalarServidor(QStringLiteral("select cod_venda from venda where ") + venda).toInt();
        EXPECT_EQ(Conta(QStringLiteral("item_venda"), QStringLiteral("cod_venda = %1").arg(chave)), 2);
        // Checks one line in full: 2 x 10.25 = 20.5. The till's item id, 1051 in the first round,
        // is expected in the column item, while cod_item_venda is the server's key and only has to
        // be positive.
        EXPECT_EQ(Conta(QStringLiteral("item_venda"),
                        QStringLiteral("cod_venda = %1 and contador = 501 and quantidade = 2 and "
                                       "valor_produto = 10.25 and valor_total_produto = 20.5 and "
                                       "aliquota_icms = 13.2 and cst_icms = '60' and cfop = '5405' and "
                                       "natureza_pis_cofins = '101' and codigo_ncm = '21069090' and "
                                       "cod_barra_item = '789' and aliquota_pis = 1.65 and "
                                       "aliquota_cofins = 7.6 and valor_bc_pis = 10.25 and not cancelado and "
                                       "not devolucao and usuario_canc = '' and item = %2 and "
                                       "cod_item_venda > 0")
                            .arg(chave)
                            .arg(zelimo * 10 + 1)),
                  1);
        // The push marks more than the sale: its two items, the session and both movements have to
        // be flagged too, or a later push would take them up again.
        EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = %1").arg(zelimo)), "S");
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'S' and "
                                        "idzelimo = %1")
                             .arg(zelimo))
                      .toInt(),
                  2);
        EXPECT_EQ(Local(QStringLiteral("select sincronizado from caixa where id = %1").arg(sessao)), "S");
        EXPECT_EQ(
            Scalar(QStringLiteral("select count(*) from caixa_mov where sincronizado = 'S' and id_caixa = %1")
                       .arg(sessao))
                .toInt(),
            2);

        // The next sale of the session sends no movement again.
        VendaSimples(zelimo + 50, Dia(dia));
        // Sales 155 and 170 are the second ones of their sessions and do not clash with 105 and
        // 120. The movements still number 2 afterwards because they were flagged by the first
        // push, and the new sale hangs from the same session key.
        Dm->EnviaZelimoServidor(zelimo + 50);
        EXPECT_EQ(
            Conta(QStringLiteral("troco_retirada"), QStringLiteral("cod_fluxo_caixa = %1").arg(chaveFluxo)),
            2);
        EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa"), fluxo), 1);
        EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_fluxo_caixa = %1").arg(chaveFluxo)), 2);
    }
}

// Each case is a sale of 30 paid in two parts of one kind. After its push the seven receipt
// columns are read one by one, so an amount that went to a second column is noticed as well as one
// that is missing.
TEST_P(EnvioZelimo, PaymentsFillTheirReceiptColumnsAndSeveralOfOneKindAddUp) {
    struct Caso {
        int Tipo;
        const char *TipoTef;
        const char *Coluna; // nullptr: no receipt column
    };
    // Kind 2 is the only one here that needs tipo_tef to choose its column, credit or debit. Kinds
    // 3, 5 and 8 are sent without an error but leave the seven columns at zero.
    const Caso casos[] = {
        {0, "", "rec_dinheiro"},
        {1, "", "rec_picpay"},
        {2, "CREDITO", "rec_credito"},
        {2, "DEBITO", "rec_debito"},
        {4, "", "rec_ticket"},
        {6, "", "rec_outros"},
        {3, "", nullptr},
        {5, "", nullptr},
        {8, "", nullptr},
    };
    // No case above fills rec_cheque; it is listed so that it is checked to stay at zero
    // throughout.
    const char *colunas[] = {"rec_dinheiro", "rec_credito", "rec_debito", "rec_ticket",
                             "rec_cheque",   "rec_picpay",  "rec_outros"};
    Sessao(1, Dia(13));
    int id = 200;
    for (const Caso &c : casos) {
        // Incremented before use, so the sales are 201 to 209, and their item and payment ids,
        // such as 2011 and 2012, stay unique across the cases.
        ++id;
        SCOPED_TRACE(testing::Message() << c.Tipo << " " << c.TipoTef);
        Zelimo(id, Dia(13), QStringLiteral("30"));
        Item(id * 10 + 1, id, 501, QStringLiteral("1"), QStringLiteral("30"));
        // Two payments of the kind: the column carries both.
        Pagamento(id * 10 + 1, id, c.Tipo, QStringLiteral("10.0001"),
                  QStringLiteral("tipo_tef = '%1'").arg(QLatin1String(c.TipoTef)));
        // 10.0001 + 19.9999 = 30 exactly. Had the second payment replaced the first, the column
        // would hold 19.9999.
        Pagamento(id * 10 + 2, id, c.Tipo, QStringLiteral("19.9999"),
                  QStringLiteral("tipo_tef = '%1'").arg(QLatin1String(c.TipoTef)));
        Dm->EnviaZelimoServidor(id);
        for (const char *coluna : colunas) {
            // A case with no column expects 0 in all seven; otherwise 30 is expected only where
            // the names match. Both numbers are exact in a double, so comparing with EXPECT_EQ is
            // sound.
            const double esperado = c.Coluna && qstrcmp(coluna, c.Coluna) == 0 ? 30.0 : 0.0;
            EXPECT_EQ(ScalarServidor(QStringLiteral("select %1 from venda where cod_venda_estacao = %2")
                                         .arg(QLatin1String(coluna))
                                         .arg(id))
                          .toDouble(),
                      esperado)
                << coluna;
        }
    }
}

// Two sales are set against each other: 301 meets the conditions for both extra rows, 302 misses
// each by one detail. The first is then pushed again to show that neither row is repeated.
TEST_P(EnvioZelimo, TicketChangeAndOnAccountDebitAreWrittenOnceAndOnlyWhenTheyApply) {
    // Customer 1 becomes the default customer, whose on-account payments must not produce a debit.
    ClientePadrao(1);
    // An earlier credit of 100 for customer 5, from which the balance of the new debit is to be
    // worked out: 100 - 10.1234 = 89.8766.
    ExecServidor(
        QStringLiteral("insert into conta_corrente (cod_cliente, debito_credito, valor, data) values "
                       "(5, 'C', 100, current_date)"));
    Sessao(1, Dia(14));
    // Ticket payment with change, on account by customer 5.
    Zelimo(301, Dia(14), QStringLiteral("27.5"), QStringLiteral("valor_troco = 2.5, idcliente = 5"));
    Item(3011, 301, 501, QStringLiteral("1"), QStringLiteral("27.5"));
    // Kind 4 is the ticket payment; with the change of 2.5 it leads to the contra_vale row.
    Pagamento(3011, 301, 4, QStringLiteral("20"));
    // Kind 6 is the on-account payment. Its own amount is what gets debited, not the sale's total
    // of 27.5.
    Pagamento(3012, 301, 6, QStringLiteral("10.1234"));
    // Change in cash, on account by the default customer.
    Zelimo(302, Dia(14), QStringLiteral("10"), QStringLiteral("valor_troco = 3"));
    Item(3021, 302, 501, QStringLiteral("1"), QStringLiteral("10"));
    // Kind 0 is cash, so the change of 3 must give no contra_vale. The kind 6 payment after it
    // belongs to a sale with no customer set, hence to the default one, and must give no debit.
    Pagamento(3021, 302, 0, QStringLiteral("8"));
    Pagamento(3022, 302, 6, QStringLiteral("5"));
    Dm->EnviaZelimoServidor(301);
    Dm->EnviaZelimoServidor(302);
    // A second push of the same sale finds it and writes nothing twice.
    Exec(QStringLiteral("update zelimo set sincronizado = 'N'"));
    // With the flag put back to 'N' the push has only the server's rows to tell it that the sale
    // is already there.
    Dm->EnviaZelimoServidor(301);

    const int chave =
        ScalarServidor(QStringLiteral("select cod_venda from venda where cod_venda_estacao = 301")).toInt();
    EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("contra_vale")), 1);
    // valor holds the sale's total and valor_ticket the change given on the ticket.
    EXPECT_EQ(Conta(QStringLiteral("contra_vale"),
                    QStringLiteral("cod_venda = %1 and valor = 27.5 and valor_ticket = 2.5").arg(chave)),
              1);
    // Both sales carry an on-account payment, yet a single debit is expected: the one of customer
    // 5.
    EXPECT_EQ(Conta(QStringLiteral("conta_corrente"), QStringLiteral("debito_credito = 'D'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("conta_corrente"),
                    QStringLiteral("debito_credito = 'D' and cod_cliente = 5 and valor = 10.1234 and saldo = "
                                   "89.8766 and cod_venda = %1 and data = '%2'")
                        .arg(chave)
                        .arg(Dia(14))),
              1);
    // One item for each sale, so the repeated push of 301 did not write its line again.
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 2);
}

// Covers two ways of being stopped before the sale: with no open session the push returns quietly,
// and with a session that cannot be copied it throws. Sale 401 serves both halves, since the first
// leaves it unsent.
TEST_P(EnvioZelimo, NothingIsSentWithoutAnOpenSessionOrASessionCopy) {
    // No open session of this till.
    Sessao(1, Dia(6), true);
    VendaSimples(401, Dia(6));
    Dm->EnviaZelimoServidor(401);
    // The closed session is not copied to the server either, and its flag stays 'N'.
    EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa")), 0);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 401")).toString(), "N");
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa where id = 1")).toString(), "N");

    // The session copy can be neither written nor read back: the copy's writer tells its failure in its
    // words, the failed read reaches the caller, and the sale and the movements wait.
    Sessao(2, Dia(6));
    Movimento(21, 2, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"), QStringLiteral("5"));
    // Takes the right to read the session table from the role the push connects as; the table
    // itself stays in place for the rest of the test.
    ExecServidor(QStringLiteral("revoke select on fluxo_caixa from ") + Pg.Role());
    // The expected box is registered before the push, because the push shows it while it runs, and
    // is verified afterwards.
    Dialogs.ExpectBox(QStringLiteral("Exceção 8: ")).Containing();
    EXPECT_THROW(Dm->EnviaZelimoServidor(401), EDatabaseError);
    Dialogs.VerifyAllShown();
    // Movements and sales need the server's session key, so when the session fails nothing below
    // it may be written, and the one movement keeps its 'N'.
    EXPECT_EQ(Conta(QStringLiteral("venda")), 0);
    EXPECT_EQ(Conta(QStringLiteral("troco_retirada")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa_mov where sincronizado = 'N'")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa where id = 2")).toString(), "N");
    ExecServidor(QStringLiteral("grant select on fluxo_caixa to ") + Pg.Role());
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 401")).toString(), "N");
}

// A sale whose product the server lacks reaches the server without that item, which stays unsent with its
// zelimo; the operator is told the missing products once a push; once the server has the product, a later
// push writes the item and the sale is sent whole, never twice.
TEST_P(EnvioZelimo, ASaleWhoseProductTheServerLacksGoesAndItsItemFollowsOnceTheProductExists) {
    Sessao(1, Dia(6));
    Movimento(11, 1, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"), QStringLiteral("5"));
    // The second argument leaves the product at the till only, so the server does not know 503 or
    // 504.
    Produto(503, false);
    Produto(504, false);
    // The amounts agree: items 1 + 2 + 3 = 6, and the ticket of 7 pays that plus the change of 1.
    // The change brings a contra_vale row, whose count must stay at 1 through the later pushes.
    Zelimo(402, Dia(6), QStringLiteral("6"), QStringLiteral("valor_troco = 1"));
    Item(4021, 402, 501, QStringLiteral("1"), QStringLiteral("1"));
    Item(4022, 402, 503, QStringLiteral("1"), QStringLiteral("2"));
    Item(4023, 402, 504, QStringLiteral("1"), QStringLiteral("3"));
    Pagamento(4021, 402, 4, QStringLiteral("7"));
    Zelimo(403, Dia(6), QStringLiteral("2"));
    // The only item of sale 403 is a missing product, so its sale row will stand on the server
    // with no items for a while.
    Item(4031, 403, 503, QStringLiteral("1"), QStringLiteral("2"));
    Pagamento(4031, 403, 0, QStringLiteral("2"));
    // Lists the ids of the till's items flagged as sent. The inner query sorts them, so the text
    // can be compared as a whole.
    const auto itensEnviados = [&](int zelimo) {
        return Scalar(
                   QStringLiteral("select list(id, ' ') from (select id from zelimo_itens where idzelimo = "
                                  "%1 and sincronizado = 'S' order by id)")
                       .arg(zelimo))
            .toString();
    };
    // Lists product codes, not item ids, reached through the server's sale key. With no rows
    // string_agg gives NULL, which toString turns into the empty text expected for sale 403 at
    // first.
    const auto itensNoServidor = [&](int zelimo) {
        return ScalarServidor(
                   QStringLiteral("select string_agg(i.contador::text, ' ' order by i.contador) from "
                                  "item_venda i join venda v on v.cod_venda = i.cod_venda where "
                                  "v.cod_venda_estacao = %1")
                       .arg(zelimo))
            .toString();
    };

    // Both products belong in one message, in the plural; the singular form is expected further
    // down, when only 504 is missing.
    Dialogs.ExpectBox(QStringLiteral("Os produtos 503, 504 não estão cadastrados no servidor.")).Containing();
    Dm->EnviaZelimoServidor(402);
    Dialogs.VerifyAllShown();
    // The total stays 6 although only the item worth 1 was written: it is the sale's own total,
    // not a sum over the items that arrived.
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 402 and total_venda = 6")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("contra_vale")), 1);
    EXPECT_EQ(itensNoServidor(402), "501");
    EXPECT_EQ(itensEnviados(402), "4021");
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 402")).toString(), "N");
    // The movement does not wait for the products; it goes with the first push.
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa_mov where id = 11")).toString(), "S");
    // A missing product is told to the operator and is not recorded as a failed sale.
    EXPECT_EQ(Conta(QStringLiteral("log_sinc_vendas")), 0);

    // The full push, products still missing: one message for both sales, nothing written twice.
    Dialogs.ExpectBox(QStringLiteral("Os produtos 503, 504 não estão cadastrados no servidor.")).Containing();
    // The full push takes up every unsent sale, so it meets 402 again and 403 for the first time.
    Dm->SincronizaDadosServidor(false);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("contra_vale")), 1);
    EXPECT_EQ(itensNoServidor(402), "501");
    EXPECT_EQ(itensNoServidor(403), "");
    // Both sales have their row on the server by now but still lack an item each or more, which is
    // why both remain 'N'.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo where sincronizado = 'N'")).toInt(), 2);

    // One product reaches the server: its items follow, the other waits.
    ExecServidor(QStringLiteral("insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, "
                                "codigo_ncm, cod_cfop) values (503, 'PRODUTO 503', '000', '101', '1', 1)"));
    Dialogs.ExpectBox(QStringLiteral("O produto 504 não está cadastrado no servidor.")).Containing();
    Dm->SincronizaDadosServidor(false);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(itensNoServidor(402), "501 503");
    EXPECT_EQ(itensNoServidor(403), "503");
    EXPECT_EQ(itensEnviados(402), "4021 4022");
    // 403 had 503 as its only item and is now complete, while 402 still waits for 504.
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 403")).toString(), "S");
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 402")).toString(), "N");

    // The last one: the sale is whole and sent; pushes after it write nothing more.
    ExecServidor(QStringLiteral("insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, "
                                "codigo_ncm, cod_cfop) values (504, 'PRODUTO 504', '000', '101', '1', 1)"));
    // Nothing is missing any more, so no box is announced before this push. It completes 402, and
    // the full push after it must find nothing left to write.
    Dm->EnviaZelimoServidor(402);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(itensNoServidor(402), "501 503 504");
    EXPECT_EQ(itensEnviados(402), "4021 4022 4023");
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 402")).toString(), "S");
    EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("contra_vale")), 1);
    // Three items of 402 and one of 403, after five pushes in total.
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 4);
}

// A server that cannot be reached, at the connect or gone away in the middle of the push, is told once, by
// the one error that reaches the caller; no writer shows its own failure for it.
TEST_P(EnvioZelimo, AServerThatIsDownIsToldOnceAndLeavesEverythingUnsent) {
    Sessao(1, Dia(7));
    Movimento(11, 1, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"), QStringLiteral("5"));
    Movimento(12, 1, QStringLiteral("SANGRIA DE CAIXA"), QStringLiteral("D"), QStringLiteral("2"));
    VendaSimples(501, Dia(7));
    // Gone away at the first movement: the server ends the connection of the push.
    ExecServidor(QStringLiteral(
        "create function derruba() returns trigger language plpgsql as $$ begin perform "
        "pg_terminate_backend(pg_backend_pid()); return new; end $$; create trigger derruba before insert on "
        "troco_retirada for each row execute function derruba()"));
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE catches
    // a push that returns normally, and an exception of another type escapes and fails the test.
    try {
        Dm->EnviaZelimoServidor(501);
        ADD_FAILURE() << "no error reached the caller";
    } catch (const EServidorInacessivel &e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Não foi possível conectar ao servidor de integração")));
    }
    // The trigger ends the connection before the insert completes, so the movement being written
    // is lost with it, and the push must not go on to the second movement or the sale.
    EXPECT_EQ(Conta(QStringLiteral("troco_retirada")), 0);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa_mov where sincronizado = 'S'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 501")).toString(), "N");
    // Has to be done while the server still answers; after the next step there is nothing to run
    // it on.
    ExecServidor(QStringLiteral("drop trigger derruba on troco_retirada"));

    DerrubaServidor();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_THROW(Dm->EnviaZelimoServidor(501), EServidorInacessivel);
    // The limit is in milliseconds. It keeps the push from waiting for the unreachable server for
    // long, for example once for each thing it has to write.
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from zelimo where id = 501")).toString(), "N");
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'S'")).toInt(),
              0);
    // Still 'N', although the first push had got past the session to its movements.
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa where id = 1")).toString(), "N");
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa_mov where id = 11")).toString(), "N");
    // The till database is untouched and usable.
    EXPECT_NO_THROW(Exec(QStringLiteral("update zelimo set valor = 26 where id = 501")));
}

// A failure on the Nth server row of a push (a trigger), then a clean push: every local row is either sent
// with its server row or unsent, and after the clean push every row is on the server exactly once. The
// session's and the movements' writers and the on-account debit tell their failures in their own words, the
// refused sale and items are only logged, a refused ticket change reaches the caller.
TEST_P(EnvioZelimo, AFailureOnTheNthServerRowThenACleanRunGivesOneCopyOfEveryRow) {
    // Customer 5, used below, is then not the default one, so the on-account payment gives a debit
    // row.
    ClientePadrao(1);
    // The rows are counted with a sequence because nextval is not undone by a rollback: after the
    // refused row the count goes on, and only one row fails. A counter in a table would fall back
    // and refuse the next row again. With n = 0 nothing fails, as the sequence starts at 1.
    // SECURITY DEFINER lets the push's role run it without rights of its own on these objects.
    ExecServidor(QStringLiteral(
        "create table falha (n integer); insert into falha values (0); create sequence conta_linhas; "
        "create function falha_injetada() returns trigger language plpgsql security definer as $$ begin "
        "if nextval('conta_linhas') = (select n from falha) then raise exception 'falha injetada'; end if; "
        "return new; end $$;"));
    // The tables the push inserts into share one counter, so n is a position in the whole push,
    // not within a table. The triggers run before the insert, so a refused row does not land.
    for (const char *tabela :
         {"fluxo_caixa", "troco_retirada", "venda", "item_venda", "contra_vale", "conta_corrente"})
        ExecServidor(
            QStringLiteral("create trigger falha_%1 before insert on %1 for each row execute function "
                           "falha_injetada()")
                .arg(QLatin1String(tabela)));
    // The box each row's refusal shows (nullptr: none), or whether it reaches the caller.
    struct Recusa {
        const char *Caixa;
        bool Lanca;
    };
    // In the order in which the push writes its rows; round n uses entry n - 1. A change in that
    // order, or a new row in the push, has to be followed here and in cLinhas.
    const Recusa recusas[] = {
        {"Exceção 8: ", false}, // session
        {"Falha ao tentar inserir registro na tabela TROCO_RETIRADA (Servidor). Falha:\n", false},
        {"Falha ao tentar inserir registro na tabela TROCO_RETIRADA (Servidor). Falha:\n", false},
        {nullptr, false},       // sale
        {"Exceção 5: ", false}, // account debit
        {nullptr, true},        // ticket change
        {nullptr, false},       // items
        {nullptr, false},
        {nullptr, false}, // nothing refused
    };
    constexpr int cLinhas = 8; // session, two movements, sale, account debit, ticket change, two items
    // One round more than there are rows: in round 9 the count does not reach n, so the first push
    // is already clean and the second one tests a plain repeat.
    for (int n = 1; n <= cLinhas + 1; ++n) {
        SCOPED_TRACE(n);
        const Recusa &recusa = recusas[n - 1];
        // Round 1 uses session 1, sale 601 and day 2; round 9 uses session 9, sale 609 and day 10.
        const int sessao = n, zelimo = 600 + n;
        Exec(QStringLiteral("update caixa set fechado = 'S', data_fechamento = current_timestamp"));
        Sessao(sessao, Dia(1 + n));
        Movimento(sessao * 10 + 1, sessao, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"),
                  QStringLiteral("50"));
        Movimento(sessao * 10 + 2, sessao, QStringLiteral("SANGRIA DE CAIXA"), QStringLiteral("D"),
                  QStringLiteral("20"));
        // Built so that the eight rows are all written: the ticket with change gives the
        // contra_vale, and kind 6 with customer 5 gives the debit. Payments of 20 + 10 cover 27.5
        // plus the change of 2.5.
        Zelimo(zelimo, Dia(1 + n), QStringLiteral("27.5"),
               QStringLiteral("valor_troco = 2.5, idcliente = 5"));
        Item(zelimo * 10 + 1, zelimo, 501, QStringLiteral("1"), QStringLiteral("20"));
        Item(zelimo * 10 + 2, zelimo, 502, QStringLiteral("1"), QStringLiteral("7.5"));
        Pagamento(zelimo * 10 + 1, zelimo, 4, QStringLiteral("20"));
        Pagamento(zelimo * 10 + 2, zelimo, 6, QStringLiteral("10"));

        // The counter restarts so that the session is row 1 again in this round; without it the
        // count would carry on from the previous push.
        ExecServidor(QStringLiteral("alter sequence conta_linhas restart; update falha set n = %1").arg(n));
        if (recusa.Caixa) Dialogs.ExpectBox(QString::fromUtf8(recusa.Caixa)).Containing();
        if (recusa.Lanca)
            EXPECT_THROW(Dm->EnviaZelimoServidor(zelimo), EDatabaseError);
        else
            EXPECT_NO_THROW(Dm->EnviaZelimoServidor(zelimo));
        Dialogs.VerifyAllShown();
        if (recusa.Caixa) {
            // ASSERT and not EXPECT: last() on an empty list is not allowed, so the test has to
            // stop here when no box was shown.
            ASSERT_FALSE(Dialogs.Texts().isEmpty());
            // The box must open with the writer's own words and also carry the injected text,
            // which shows that it tells this failure and not some other.
            EXPECT_TRUE(Dialogs.Texts().last().startsWith(QString::fromUtf8(recusa.Caixa)) &&
                        Dialogs.Texts().last().contains(QStringLiteral("falha injetada")))
                << Dialogs.Texts().last().toStdString();
        }
        // Read from the server instead of being fixed for each round; the checks below only demand
        // that the till agrees with whatever the outcome was.
        const bool vendaNoServidor =
            Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = %1").arg(zelimo)) == 1;
        EXPECT_EQ(
            Scalar(QStringLiteral("select sincronizado from zelimo where id = %1").arg(zelimo)).toString() ==
                QLatin1String("S"),
            vendaNoServidor);
        if (!vendaNoServidor) {
            // The join is passed as the table, so items are counted by the station's sale number
            // even when there is no sale key to look up.
            EXPECT_EQ(Conta(QStringLiteral("item_venda i join venda v on v.cod_venda = i.cod_venda"),
                            QStringLiteral("v.cod_venda_estacao = %1").arg(zelimo)),
                      0);
            EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'S' and "
                                            "idzelimo = %1")
                                 .arg(zelimo))
                          .toInt(),
                      0);
        }
        // As many movements flagged as there are on the server, whichever of the two was refused.
        EXPECT_EQ(
            Scalar(QStringLiteral("select count(*) from caixa_mov where id_caixa = %1 and sincronizado = 'S'")
                       .arg(sessao))
                .toInt(),
            Conta(QStringLiteral("troco_retirada"), QStringLiteral("cod_troco_retirada_estacao in (%1, %2)")
                                                        .arg(sessao * 10 + 1)
                                                        .arg(sessao * 10 + 2)));

        // Turns the failure off without removing the triggers, which the next round needs again.
        ExecServidor(QStringLiteral("update falha set n = 0"));
        // The same sale again: it has to fill in what the first push left out and recognise what
        // is already there.
        Dm->EnviaZelimoServidor(zelimo);
        EXPECT_EQ(
            Conta(QStringLiteral("fluxo_caixa"), QStringLiteral("cod_fluxo_caixa_estacao = %1").arg(sessao)),
            1);
        EXPECT_EQ(
            Conta(QStringLiteral("troco_retirada"), QStringLiteral("cod_troco_retirada_estacao in (%1, %2)")
                                                        .arg(sessao * 10 + 1)
                                                        .arg(sessao * 10 + 2)),
            2);
        EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = %1").arg(zelimo)), 1);
        const int chave =
            ScalarServidor(
                QStringLiteral("select cod_venda from venda where cod_venda_estacao = %1").arg(zelimo))
                .toInt();
        EXPECT_EQ(Conta(QStringLiteral("item_venda"), QStringLiteral("cod_venda = %1").arg(chave)), 2);
        EXPECT_EQ(Conta(QStringLiteral("contra_vale"), QStringLiteral("cod_venda = %1").arg(chave)), 1);
        EXPECT_EQ(Conta(QStringLiteral("conta_corrente"), QStringLiteral("cod_venda = %1").arg(chave)), 1);
        EXPECT_EQ(
            Scalar(QStringLiteral("select sincronizado from zelimo where id = %1").arg(zelimo)).toString(),
            "S");
        EXPECT_EQ(
            Scalar(QStringLiteral("select count(*) from caixa_mov where id_caixa = %1 and sincronizado = 'N'")
                       .arg(sessao))
                .toInt(),
            0);
    }
}

// Another till writes an entry of the same customer meanwhile, holding the customer as every entry's writer
// does: this sale's debit waits for it, and its balance counts the other's entry instead of overwriting it.
TEST_P(EnvioZelimo, AnOnAccountDebitCountsAnotherTillsEntryWrittenMeanwhile) {
    ClientePadrao(1);
    ExecServidor(QStringLiteral("insert into cliente (cod_cliente, nome) values (5, 'CLIENTE 5')"));
    ExecServidor(
        QStringLiteral("insert into conta_corrente (cod_cliente, debito_credito, valor, saldo, data) values "
                       "(5, 'C', 100, 100, current_date)"));
    Sessao(1, Dia(14));
    Zelimo(301, Dia(14), QStringLiteral("10.1234"), QStringLiteral("idcliente = 5"));
    Item(3011, 301, 501, QStringLiteral("1"), QStringLiteral("10.1234"));
    Pagamento(3011, 301, 6, QStringLiteral("10.1234"));

    // Tells the main thread that the other till holds the customer and has written its entry.
    std::promise<void> segura;
    // The thread opens a connection of its own, since it plays another till and needs a separate
    // transaction.
    std::thread outro([&] {
        TSQLConnection c;
        Pg.ConfigureConnection(c, true);
        c.Open();
        c.StartTransaction();
        // Taken inside the transaction and before the insert, so it stays in force until the
        // commit.
        TravaContaCorrente(&c, 5);
        c.Executa(
            QStringLiteral("insert into conta_corrente (cod_cliente, debito_credito, valor, saldo, data) "
                           "values (5, 'D', 10, 90, current_date)"));
        // Signalled before the commit, so the push starts while the entry is still invisible to
        // other connections.
        segura.set_value();
        // Keeps the transaction open long enough for the push to arrive at its debit and have to
        // wait there.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.Commit();
        c.Close();
    });
    // Without this wait the push could write its debit first, and the order the test relies on
    // would be lost.
    segura.get_future().wait();
    Dm->EnviaZelimoServidor(301);
    // A std::thread destroyed while still joinable ends the program, so it is joined before the
    // checks and the end of the scope.
    outro.join();
    // 100 - 10 - 10.1234 = 79.8766. A debit that missed the other entry would show 89.8766.
    EXPECT_EQ(Conta(QStringLiteral("conta_corrente"),
                    QStringLiteral("debito_credito = 'D' and cod_cliente = 5 and valor = 10.1234 and saldo = "
                                   "79.8766")),
              1);
}

// The server lost at a read of the full push that no writer guards (the key of the session a movement goes
// with): told as a server out of reach in our words, never the server's English.
TEST_P(EnvioZelimo, AFullPushWhoseServerGoesAwayAtTheSessionKeyIsToldInOurWords) {
    Sessao(1, Dia(7));
    // With the session already flagged, the push has no need to copy it and goes on to look up its
    // key for the movement, which is the read under test.
    Exec(QStringLiteral("update caixa set sincronizado = 'S' where id = 1"));
    Movimento(11, 1, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"), QStringLiteral("5"));
    // Reading the session's row ends the till's connection on the server.
    ExecServidor(QStringLiteral(
        "insert into fluxo_caixa (cod_fluxo_caixa, data, caixa, ecf, cod_fluxo_caixa_estacao) values (77, "
        "current_date, 1, 1, 99); alter table fluxo_caixa rename to fluxo_caixa_base; create view "
        "fluxo_caixa "
        "as select * from (select * from fluxo_caixa_base where pg_terminate_backend(pg_backend_pid()) "
        "offset "
        "0) x; grant all on fluxo_caixa to public"));
    try {
        Dm->SincronizaDadosServidor(false);
        ADD_FAILURE() << "the lost server was not told";
    } catch (const std::exception &e) {
        EXPECT_TRUE(
            TextoErro(e).startsWith(QStringLiteral("Não foi possível conectar ao servidor de integração")))
            << TextoErro(e).toStdString();
    }
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa_mov where id = 11")).toString(), "N");
}

// Runs each test twice. PostgreSQL reads a text such as 05/03 as 3 May under MDY and as 5 March
// under DMY, so a date sent in an ambiguous form would go wrong in one of the two runs.
INSTANTIATE_TEST_SUITE_P(DateStyle, EnvioZelimo, testing::Values("ISO, MDY", "ISO, DMY"));

} // namespace
