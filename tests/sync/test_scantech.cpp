// The promotions service: its promotions applied to a zelimo's items, the documents of a sale and of a
// cancellation, and their reports to the service (the HTTP stand-in on 127.0.0.1).
#include "SincronizacaoTest.h"
#include "SincTest.h"

#include "DBClient.h"
#include "HttpServer.h"
#include "Paths.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class Scantech : public SincronizacaoTest {
public:
    // The base SetUp runs first because Exec needs what it prepares. Id 1 of the classification is
    // the value that the zelimo's id_classificacao and Produto's clasificacao_fiscal carry.
    void SetUp() override {
        SincronizacaoTest::SetUp();
        Exec(QStringLiteral("INSERT INTO produtos_classificacao (id, descricao, aliquota, cst_interno, "
                            "cfop_interno, indicea) VALUES (1, 'TRIBUTADO', 18, '000', '5102', 'T18')"));
        // The padded number and the punctuated document are deliberate input: the sale document
        // must show them as 123 and 12345678909. The total of 24 fits the item of ScantechEnvio,
        // not the lines of the promotion cases.
        Exec(QStringLiteral(
            "INSERT INTO zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, "
            "idempresa, status_conting_srv, cancelado, cnpjcpf, valor_total, desconto_prod, "
            "acrescimo_prod) VALUES (1, '0000000123', 1, 1, 1, 1, 'F', 'N', '123.456.789-09', 24, "
            "0, 0)"));
    }
    // The sale price stored here is 1 whatever a case charges, since the price of a line comes
    // from the valor given to Item. A discount worked out from the product's price would therefore
    // fail most cases.
    void Produto(int id, const QString &ean) {
        Exec(
            QStringLiteral("INSERT INTO produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, "
                           "prod_componente, preco_venda, preco_compra, clasificacao_fiscal, estoque) VALUES "
                           "(%1, 'PRODUTO %1', '%2', 'T', 'N', 'N', 'N', 1, 0, 1, 1000)")
                .arg(id)
                .arg(ean));
    }
    // An item line of zelimo 1 marked for the promotions of the type.
    void Item(int id, int produto, const QString &ean, double quantidade, double valor, int tipo = 0,
              const char *cancelado = "N") {
        // The line starts at full price, with valor_total = quantidade * valor, no discount and
        // desc_aplicado 'N', so a discount read later came from Dm. The id also serves as
        // num_item. Plain %n markers format doubles with a decimal point in any locale, which the
        // SQL needs.
        Exec(QStringLiteral(
                 "INSERT INTO zelimo_itens (id, idzelimo, idproduto, num_item, ean13, descricao, "
                 "quantidade, valor, valor_total, desconto, acrescimo, cancelado, desc_promo, "
                 "tipo_desconto, desc_aplicado) VALUES (%1, 1, %2, %1, '%3', 'PRODUTO \"%2\"', %4, %5, "
                 "%6, 0, 0, '%7', 'S', %8, 'N')")
                 .arg(id)
                 .arg(produto)
                 .arg(ean)
                 .arg(quantidade)
                 .arg(valor)
                 .arg(quantidade * valor)
                 .arg(QLatin1String(cancelado))
                 .arg(tipo));
    }
    // Which figures matter depends on tipo. In the cases below, 0 charges paga units of each
    // group, 3 charges preco for the whole group and 4 takes desconto as a percentage. A limite of
    // 0 sets no cap on the groups, and the default dates cover January 2025.
    void Promocao(int id, int tipo, int limite, double preco, double desconto, int paga,
                  const QString &desde = QStringLiteral("2025-01-01"),
                  const QString &ate = QStringLiteral("2025-01-31"), int situacao = 1) {
        // %1 fills both id and cod_promocao. The two dates go in through one arg call, which
        // replaces the lowest markers left, %7 and %8, so the order of the chain must follow the
        // numbering.
        Exec(QStringLiteral(
                 "INSERT INTO sca_promocoes (id, cod_promocao, tipo, limite_promo, preco, desconto, paga, "
                 "vigencia_desde, vigencia_ate, situacao) VALUES (%1, %1, %2, %3, %4, %5, %6, '%7', '%8', "
                 "%9)")
                 .arg(id)
                 .arg(tipo)
                 .arg(limite)
                 .arg(preco)
                 .arg(desconto)
                 .arg(paga)
                 .arg(desde, ate)
                 .arg(situacao));
    }
    // quantidade is the size of the group. Conditions of one promotion on different barcodes pool
    // their units: with A and B both at 5, lines of 3 and 8 units count as 11 and make two groups.
    void Condicao(int id, int promocao, const QString &ean, int quantidade) {
        Exec(QStringLiteral(
                 "INSERT INTO sca_det_cond_itens (id, id_sca_promocoes, cod_barra, quantidade) VALUES "
                 "(%1, %2, '%3', %4)")
                 .arg(id)
                 .arg(promocao)
                 .arg(ean)
                 .arg(quantidade));
    }
    // Reads the stored row rather than anything held by Dm, so the tests see what was really
    // written.
    double Desconto(int item) {
        return Scalar(QStringLiteral("select desconto from zelimo_itens where id = %1").arg(item)).toDouble();
    }
    double Total(int item) {
        return Scalar(QStringLiteral("select valor_total from zelimo_itens where id = %1").arg(item))
            .toDouble();
    }
    // The zelimo is loaded before its promotions are applied. A failed ASSERT_TRUE only leaves
    // this helper, so the calling test carries on and its expectations run on undiscounted rows.
    void Aplica() {
        ASSERT_TRUE(Dm->Dados_Zelimo(1, 0));
        Dm->AplicaDescontoScantech(1);
    }
};

// The two barcodes pair with products 1 and 2 in the cases. They sit at namespace scope, so the
// lambdas of the table can use them without a capture.
const QString A = QStringLiteral("7891000100103"), B = QStringLiteral("7891000100110");

// The clock of the cases is 15/01/2025; promotions valid in January unless said otherwise.
TEST_F(Scantech, PromotionsBecomeItemDiscountsOnceHoweverOftenTheClosingScreenShows) {
    struct Caso {
        const char *nome;
        // Each case fills the tables through the running test. The helpers it calls must stay
        // public: a test class derived from the fixture may not reach protected members through a
        // plain Scantech reference.
        std::function<void(Scantech &)> monta;
        QList<std::pair<int, double>> descontos; // item, discount
        double total;                            // of the first item
    } casos[] = {
        {"take 3 pay 2 on one line of 6",
         [](Scantech &t) {
             // 6 units make two groups of 3 with one unit free in each: 2 x 5.00 = 10 off 30,
             // which leaves 20.
             t.Promocao(1, 0, 0, 0, 0, 2);
             t.Condicao(1, 1, A, 3);
             t.Item(1, 1, A, 6, 5);
         },
         {{1, 10}},
         20},
        {"take 2 pay 1 on two single units",
         [](Scantech &t) {
             // The two lines together make one group, and its free unit falls on the second line.
             // The discount stops at 4.99 of 5.00, so one cent of the line remains.
             t.Promocao(1, 0, 0, 0, 0, 1);
             t.Condicao(1, 1, A, 2);
             t.Item(1, 1, A, 1, 5);
             t.Item(2, 1, A, 1, 5);
         },
         {{1, 0}, {2, 4.99}},
         5},
        // The further passes give the group left to any line of more than two units, not only to the line
        // the first pass discounted.
        {"take 5 pay 4 on 3 units first and 8 units after",
         [](Scantech &t) {
             t.Produto(2, B);
             t.Promocao(1, 0, 0, 0, 0, 4);
             t.Condicao(1, 1, A, 5);
             t.Condicao(2, 1, B, 5);
             t.Item(1, 1, A, 3, 10);
             t.Item(2, 2, B, 8, 2);
         },
         {{1, 10}, {2, 2}},
         20},
        {"take 2 pay 1: a single unit takes no further group",
         [](Scantech &t) {
             t.Produto(2, B);
             t.Promocao(1, 0, 0, 0, 0, 1);
             t.Condicao(1, 1, A, 2);
             t.Condicao(2, 1, B, 2);
             t.Item(1, 1, A, 1, 5);
             t.Item(2, 2, B, 5, 1);
         },
         {{1, 0}, {2, 3}},
         5},
        {"limit of one group",
         [](Scantech &t) {
             // 9 units would make three groups of 3, but limite 1 allows one: a single free unit
             // takes 5 off 45 and leaves 40.
             t.Promocao(1, 0, 1, 0, 0, 2);
             t.Condicao(1, 1, A, 3);
             t.Item(1, 1, A, 9, 5);
         },
         {{1, 5}},
         40},
        {"3 for 10.00 on 7 units at 4.00",
         [](Scantech &t) {
             // 7 units make two groups of 3, with one unit left at full price. Each group costs 10
             // instead of 12, so the discount is 2 x 2 = 4 and the line ends at 28 - 4 = 24.
             t.Promocao(1, 3, 0, 10, 0, 0);
             t.Condicao(1, 1, A, 3);
             t.Item(1, 1, A, 7, 4, 3);
         },
         {{1, 4}},
         24},
        {"15 % off 9.99 (ABNT)",
         [](Scantech &t) {
             // 15 % of 19.98 is 2.997, which rounds to 3.00. Rounding per unit gives the same,
             // 1.4985 to 1.50 twice, so this case does not tell the two ways apart.
             t.Promocao(1, 4, 0, 0, 15, 0);
             t.Condicao(1, 1, A, 1);
             t.Item(1, 1, A, 2, 9.99, 4);
         },
         {{1, 3}},
         16.98},
        {"inactive, ended and future promotions",
         [](Scantech &t) {
             // One reason per promotion: the first has situacao 0 inside its dates, the second
             // ended on the 14th and the third starts on the 16th, one day either side of the
             // test's clock.
             t.Promocao(1, 4, 0, 0, 15, 0, QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"), 0);
             t.Promocao(2, 4, 0, 0, 15, 0, QStringLiteral("2025-01-01"), QStringLiteral("2025-01-14"));
             t.Promocao(3, 4, 0, 0, 15, 0, QStringLiteral("2025-01-16"), QStringLiteral("2025-01-31"));
             for (int p = 1; p <= 3; ++p)
                 t.Condicao(p, p, A, 1);
             t.Item(1, 1, A, 2, 9.99, 4);
         },
         {{1, 0}},
         19.98},
        {"items of another type or cancelled",
         [](Scantech &t) {
             t.Promocao(1, 4, 0, 0, 10, 0);
             t.Condicao(1, 1, A, 1);
             t.Item(1, 1, A, 1, 10, 3);
             t.Item(2, 1, A, 1, 10, 4, "S");
         },
         {{1, 0}, {2, 0}},
         10},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases reuse the same ids from 1 and the same zelimo, so items or promotions left
        // from the case before would collide or change the counts.
        Exec(QStringLiteral("DELETE FROM zelimo_itens"));
        Exec(QStringLiteral("DELETE FROM sca_promocoes"));
        Produto(1, A);
        c.monta(*this);
        // The second pass starts from the rows the first one left and must reach the same figures.
        // A discount added again would show here, for example 20 instead of 10 in the first case.
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            Aplica();
            for (const auto &[item, desconto] : c.descontos)
                EXPECT_NEAR(Desconto(item), desconto, 1e-9) << "item " << item;
            EXPECT_NEAR(Total(1), c.total, 1e-9);
        }
        // Each discounted line went through the item's posting: its total above and its digest stamped.
        for (const auto &[item, desconto] : c.descontos) {
            // Lines expected to stay at full price are skipped, since no posting is asserted for
            // them. 32 is the length of an MD5 digest written in hexadecimal.
            if (desconto > 0) {
                EXPECT_EQ(
                    Scalar(QStringLiteral("select char_length(md5registro) from zelimo_itens where id = %1")
                               .arg(item))
                        .toInt(),
                    32);
            }
        }
        // Every case inserts product 1 again, and some insert product 2, so the products must go
        // before the next round.
        Exec(QStringLiteral("DELETE FROM produtos"));
    }
}

TEST_F(Scantech, CountedByBarcodeAcrossLines) {
    Produto(1, A);
    Produto(2, B);
    Item(1, 1, A, 2, 3);
    Item(2, 2, B, 1, 3, 0, "S");
    Item(3, 1, A, 1, 3);
    EXPECT_DOUBLE_EQ(Dm->RetornaQtdeCodBarraZelimo(QStringLiteral("7891000100103"), 1), 3);
    EXPECT_DOUBLE_EQ(Dm->RetornaQtdeCodBarraZelimo(B, 1), 1) << "cancelled lines count";
    EXPECT_DOUBLE_EQ(Dm->RetornaQtdeCodBarraZelimo(QStringLiteral("1"), 1), 0);
    EXPECT_TRUE(Dm->ExisteItemQtdeMaiorUm(1));
    EXPECT_FALSE(Dm->ExisteItemQtdeMaiorUm(2));
}

// ---- Documents and reports -----------------------------------------------------------------------------

class ScantechEnvio : public Scantech {
public:
    // Moves the clock to the moment the expected document shows, then adds one sold and one
    // cancelled line of the same product. The sold line is 7 x 4.00 - 4.00 = 24, and the payment
    // of 30 less 6 of change is also 24.
    void SetUp() override {
        Scantech::SetUp();
        Clock.Set(TestClock::At(2025, 3, 15, 14, 5, 9));
        Produto(17, QStringLiteral("7891234567895"));
        Exec(QStringLiteral(
            "INSERT INTO zelimo_itens (id, idzelimo, idproduto, num_item, ean13, descricao, "
            "quantidade, valor, valor_total, desconto, acrescimo, cancelado) VALUES (1, 1, 17, 1, "
            "'7891234567895', 'REFRIG \"COLA\" 2L', 7, 4, 24, 4, 0, 'N')"));
        Exec(QStringLiteral(
            "INSERT INTO zelimo_itens (id, idzelimo, idproduto, num_item, ean13, descricao, "
            "quantidade, valor, valor_total, desconto, acrescimo, cancelado) VALUES (2, 1, 17, 2, "
            "'7891234567895', 'CANCELADO', 1, 4, 4, 0, 0, 'S')"));
        Exec(QStringLiteral(
            "INSERT INTO zelimo_formapag (id, idzelimo, tipo_documento, tipo_tef, valor, troco, "
            "vincular) VALUES (1, 1, 0, NULL, 30, 6, 'N')"));
        // These codes and the till number 001 form the resource path that the routes below spell
        // out, so a change here must be made there too. The password holds both @ and a colon to
        // exercise the building of the credentials.
        Dm->sSCACodEmp = QStringLiteral("77");
        Dm->sSCACodLocal = QStringLiteral("5");
        Dm->sSCAUsuario = QStringLiteral("loja");
        Dm->sSCASenha = QStringLiteral("s3nh@:x");
        Dm->PAFECF->gCaixa = QStringLiteral("001");
        Dm->TempoMaximoScantech = 1500;
        // Replaces the display of the document with a list, so a test can count how often it was
        // shown and read its text.
        Dm->MostraJsonScantech = [this](const QString &texto) { Mostrado << texto; };
    }
    // An empty string leaves that position without an address; the order of the arguments is the
    // order in which they are tried.
    void Enderecos(const QString &u1, const QString &u2, const QString &u3) {
        Dm->sSCAURL1 = u1;
        Dm->sSCAURL2 = u2;
        Dm->sSCAURL3 = u3;
    }
    QString Marca() {
        return Scalar(QStringLiteral("select sinc_scantech from zelimo where id = 1")).toString();
    }
    QString Log(const QString &arquivo) { return LogErroDoDia(arquivo); }
    // The same answer at the resource under the three base addresses /u1, /u2 and /u3.
    static void Rotas(HttpServer &http, const HttpResponse &resposta) {
        for (const char *u : {"u1", "u2", "u3"})
            http.On("POST",
                    QStringLiteral("/%1/api-minoristas/api/v2/minoristas/77/locales/5/cajas/001/movimientos")
                        .arg(QLatin1String(u)),
                    resposta);
    }
    // The base addresses tried, in order (a connection dropped before the answer is tried again by the
    // network layer: one address).
    static QStringList Caminhos(const HttpServer &http) {
        QStringList c;
        // Section 1 of "/u1/api-minoristas/..." is "u1", as section 0 is the empty text before the
        // first slash. Only neighbouring repeats are merged: u1, u1, u2 becomes u1, u2, while a
        // return to u1 after u2 would still show.
        for (const HttpRequest &r : http.Requests())
            if (c.isEmpty() || c.last() != r.Path.section(QLatin1Char('/'), 1, 1))
                c << r.Path.section(QLatin1Char('/'), 1, 1);
        return c;
    }
    HttpServer Http;
    QStringList Mostrado;
};

// The exact text expected for the rows of SetUp, including CRLF line ends, indentation, three
// decimals for the quantity and two for money. The cancelled line is absent, the quotes inside the
// description are dropped, and the payment's importe is valor less troco.
const QString cDocumento = QStringLiteral("{\r\n"
                                          "    \"fecha\": \"2025-03-15T14:05:09.000-0300\",\r\n"
                                          "    \"numero\": \"123\",\r\n"
                                          "    \"descuentoTotal\": 0.00,\r\n"
                                          "    \"recargoTotal\": 0.00,\r\n"
                                          "    \"codigoMoneda\": \"986\",\r\n"
                                          "    \"cotizacion\": 1.00,\r\n"
                                          "    \"total\": 24.00,\r\n"
                                          "    \"cancelacion\": false,\r\n"
                                          "    \"documentoCliente\": \"12345678909\",\r\n"
                                          "    \"detalles\": \r\n"
                                          "    [\r\n"
                                          "    {\r\n"
                                          "        \"codigoArticulo\": \"17\",\r\n"
                                          "        \"codigoBarras\": \"7891234567895\",\r\n"
                                          "        \"descripcionArticulo\": \"REFRIG COLA 2L\",\r\n"
                                          "        \"cantidad\": 7.000,\r\n"
                                          "        \"importeUnitario\": 4.00,\r\n"
                                          "        \"importe\": 24.00,\r\n"
                                          "        \"descuento\": 4.00,\r\n"
                                          "        \"recargo\": 0.00\r\n"
                                          "    }\r\n"
                                          "   ],\r\n"
                                          "   \"pagos\": \r\n"
                                          "   [\r\n"
                                          "   {\r\n"
                                          "        \"codigoTipoPago\": 9,\r\n"
                                          "        \"codigoMoneda\": \"986\",\r\n"
                                          "        \"importe\": 24.00,\r\n"
                                          "        \"cotizacion\": 1.00,\r\n"
                                          "        \"documentoCliente\": null,\r\n"
                                          "        \"bin\": null,\r\n"
                                          "        \"codigoTarjeta\": null\r\n"
                                          "   }\r\n"
                                          "   ]\r\n"
                                          "}\r\n");

// The sale is compared as text, so a change of spacing or decimals fails even if the JSON means
// the same.
TEST_F(ScantechEnvio, SaleDocumentLineByLine) {
    QString memo;
    Dm->MontaJsonVendaScanTech(memo, 1, false);
    EXPECT_EQ(memo, cDocumento);
    // The same memo is passed again and must be replaced, not extended: two documents in a row
    // would not parse, and the fields read below would come back empty.
    Dm->MontaJsonVendaScanTech(memo, 1, true);
    const QJsonObject cancelamento = QJsonDocument::fromJson(memo.toUtf8()).object();
    EXPECT_EQ(cancelamento.value(QStringLiteral("numero")).toString(), QStringLiteral("-123"));
    EXPECT_TRUE(cancelamento.value(QStringLiteral("cancelacion")).toBool());
}

// Covers the payment list with no rows and with each kind of row, then the two situations in which
// the memo must come back empty.
TEST_F(ScantechEnvio, PaymentCodesAndTheDocumentsLeftEmpty) {
    Exec(QStringLiteral("DELETE FROM zelimo_formapag"));
    QString memo;
    // No payment rows: one entry of empty values.
    Dm->MontaJsonVendaScanTech(memo, 1, false);
    QJsonArray pagos =
        QJsonDocument::fromJson(memo.toUtf8()).object().value(QStringLiteral("pagos")).toArray();
    ASSERT_EQ(pagos.size(), 1);
    EXPECT_EQ(pagos.at(0).toObject().value(QStringLiteral("codigoTipoPago")).toInt(), 9);
    EXPECT_EQ(pagos.at(0).toObject().value(QStringLiteral("importe")).toDouble(), 0);

    // For tipo_documento 2 the code depends on tipo_tef, compared without regard to outer spaces
    // or case. Types 1 and 4 have codes of their own, and type 5 gets the same 9 as type 0.
    const struct {
        int tipo;
        const char *tef;
        int codigo;
    } formas[] = {{2, " credito ", 10}, {2, "DEBITO", 13}, {1, "", 11}, {4, "", 12}, {0, "", 9}, {5, "", 9}};
    int id = 10;
    for (const auto &f : formas)
        Exec(QStringLiteral(
                 "INSERT INTO zelimo_formapag (id, idzelimo, tipo_documento, tipo_tef, valor, troco, "
                 "vincular) VALUES (%1, 1, %2, '%3', 1, 0, 'N')")
                 .arg(id++)
                 .arg(f.tipo)
                 .arg(QLatin1String(f.tef)));
    Dm->MontaJsonVendaScanTech(memo, 1, false);
    pagos = QJsonDocument::fromJson(memo.toUtf8()).object().value(QStringLiteral("pagos")).toArray();
    // The equal size also shows that the empty entry disappears once rows exist, and it keeps the
    // index into formas within bounds in the loop below.
    ASSERT_EQ(pagos.size(), int(std::size(formas)));
    // The statement names no order: the codes are compared as a whole.
    QList<int> codigos, esperados;
    for (int i = 0; i < pagos.size(); ++i) {
        codigos << pagos.at(i).toObject().value(QStringLiteral("codigoTipoPago")).toInt();
        esperados << formas[i].codigo;
    }
    std::sort(codigos.begin(), codigos.end());
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(codigos, esperados);

    // Every item cancelled, or no number: nothing to report.
    Exec(QStringLiteral("UPDATE zelimo_itens SET cancelado = 'S'"));
    // memo still holds the document of the previous call, so an empty result proves that it was
    // cleared.
    Dm->MontaJsonVendaScanTech(memo, 1, false);
    EXPECT_TRUE(memo.isEmpty());
    // Brings the items back so that the next empty result can only come from the number, which has
    // no digits.
    Exec(QStringLiteral("UPDATE zelimo_itens SET cancelado = 'N'; "));
    Exec(QStringLiteral("UPDATE zelimo SET zelimo_num = 'ABC' WHERE id = 1"));
    Dm->MontaJsonVendaScanTech(memo, 1, false);
    EXPECT_TRUE(memo.isEmpty());
}

TEST_F(ScantechEnvio, SaleReportsTryTheAddressesInTurn) {
    struct Caso {
        const char *nome;
        // A refusal by status moves on to the next address, and a blank one is skipped without
        // ending the search.
        QList<int> respostas; // status of u1, u2, u3; 0: the address is blank
        QStringList tentados;
        bool marcada;
        // The error line appears only where the third address itself answers with a refusal, and
        // it carries that last code: 500, blank, 404 logs 404. Two refusals followed by a blank
        // third address leave no line.
        const char *log; // Datamodulo.log, "" for none
    } casos[] = {
        {"accepted at once", {200, 500, 500}, {"u1"}, true, ""},
        {"second address", {500, 200, 500}, {"u1", "u2"}, true, ""},
        {"refused everywhere",
         {404, 404, 404},
         {"u1", "u2", "u3"},
         false,
         "Erro ao enviar integração scantech. Zelimo ID: 1 Código do erro: 404"},
        {"second address blank",
         {500, 0, 404},
         {"u1", "u3"},
         false,
         "Erro ao enviar integração scantech. Zelimo ID: 1 Código do erro: 404"},
        {"third address blank", {500, 500, 0}, {"u1", "u2"}, false, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A server per case keeps the recorded requests apart; Caminhos would otherwise include
        // those of earlier cases.
        HttpServer http;
        QStringList enderecos;
        for (int i = 0; i < 3; ++i) {
            const QString u = QStringLiteral("u%1").arg(i + 1);
            enderecos << (c.respostas[i] ? http.Url(QLatin1Char('/') + u) : QString());
            http.On("POST",
                    QStringLiteral("/%1/api-minoristas/api/v2/minoristas/77/locales/5/cajas/001/movimientos")
                        .arg(u),
                    HttpResponse::Json("{}", c.respostas[i]));
        }
        Enderecos(enderecos[0], enderecos[1], enderecos[2]);
        // An accepted case leaves the mark at S, so it is reset before each case to show what this
        // one does.
        Exec(QStringLiteral("UPDATE zelimo SET sinc_scantech = 'N'"));
        // The day's log is shared by all cases. Without its removal, the error of a refused case
        // would still be there for the last one, which expects none.
        QFile::remove(NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                                 QStringLiteral("\\Datamodulo.log")));
        QString memo;
        Dm->EnviaTextoVendaScanTech(1, memo);
        EXPECT_EQ(Caminhos(http), c.tentados);
        EXPECT_EQ(Marca(), c.marcada ? QStringLiteral("S") : QStringLiteral("N"));
        const QString log = Log(QStringLiteral("Datamodulo"));
        if (*c.log)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << log.toStdString();
        else
            EXPECT_TRUE(log.isEmpty()) << log.toStdString();
        // A sale report stays silent even when refused everywhere, unlike a cancellation, which
        // opens message boxes.
        EXPECT_TRUE(Dialogs.Shown().isEmpty());
    }
}

// The base address ends with a slash while the route has a single one at that point, so joining
// the two must not double it.
TEST_F(ScantechEnvio, SaleReportSendsTheDocumentWithItsCredentialsInTheHeader) {
    Http.On("POST",
            QStringLiteral("/base/api-minoristas/api/v2/minoristas/77/locales/5/cajas/001/movimientos"),
            HttpResponse::Json("{}", 200));
    Enderecos(Http.Url(QStringLiteral("/base/")), QString(), QString());
    QString memo;
    Dm->EnviaTextoVendaScanTech(1, memo);
    // Stops here unless exactly one request arrived, since the checks below describe that request
    // alone.
    ASSERT_EQ(Http.RequestCount(), 1);
    const HttpRequest r = Http.LastRequest();
    EXPECT_EQ(r.Method, QByteArray("POST"));
    // The user and password are joined by a colon and encoded as a whole. A colon inside the
    // password is harmless because Basic authentication splits at the first one.
    EXPECT_EQ(r.Header("Authorization"), QByteArray("Basic ") + QByteArray("loja:s3nh@:x").toBase64());
    EXPECT_FALSE(r.Target.contains("loja")) << "credentials never in the address";
    EXPECT_TRUE(r.Header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(r.Header("backend-version"), QByteArray("1.0.0.0"));
    EXPECT_EQ(r.Header("pdv-version"), VersaoExecutavel().toLatin1());
    EXPECT_EQ(QString::fromUtf8(r.Body), cDocumento);
    // The caller receives the same text that was sent, not just the service.
    EXPECT_EQ(memo, cDocumento);
    EXPECT_EQ(Marca(), QStringLiteral("S"));
}

TEST_F(ScantechEnvio, SaleReportWithoutAnAnswerIsLoggedAndTriesNoOtherAddress) {
    // In both cases no HTTP status comes back. Unlike a refusal, that ends the attempts at the
    // first address, leaves the mark at N and writes the failure to the log.
    for (const HttpResponse &resposta : {HttpResponse::Dropped(), HttpResponse::NoAnswer()}) {
        HttpServer http;
        http.On("POST",
                QStringLiteral("/u1/api-minoristas/api/v2/minoristas/77/locales/5/cajas/001/movimientos"),
                resposta);
        Enderecos(http.Url(QStringLiteral("/u1")), http.Url(QStringLiteral("/u2")),
                  http.Url(QStringLiteral("/u3")));
        QString memo;
        Dm->EnviaTextoVendaScanTech(1, memo);
        EXPECT_EQ(Caminhos(http), QStringList{QStringLiteral("u1")});
        EXPECT_EQ(Marca(), QStringLiteral("N"));
        EXPECT_TRUE(Log(QStringLiteral("Datamodulo")).contains(QStringLiteral(" - Rotina: Sistema")));
        EXPECT_TRUE(Log(QStringLiteral("Datamodulo")).contains(QStringLiteral(" - Falha : Erro: ")));
    }
    EXPECT_TRUE(Dialogs.Shown().isEmpty());
}

TEST_F(ScantechEnvio, NothingIsSentWithoutTheShopsCode) {
    // Two spaces rather than an empty string: a code made only of blanks counts as missing.
    Dm->sSCACodEmp = QStringLiteral("  ");
    Enderecos(Http.Url(QStringLiteral("/u1")), QString(), QString());
    QString memo = QStringLiteral("antigo");
    Dm->EnviaTextoVendaScanTech(1, memo);
    Dm->CancelaTextoVendaScanTech(1, memo);
    EXPECT_EQ(Http.RequestCount(), 0);
    // Both calls return before touching the memo, so its former text survives. This differs from
    // MontaJsonVendaScanTech, which empties it when there is nothing to report.
    EXPECT_EQ(memo, QStringLiteral("antigo"));
}

TEST_F(ScantechEnvio, RefusedCancellationOffersItsDocument) {
    Rotas(Http, HttpResponse::Json("{}", 500));
    Enderecos(Http.Url(QStringLiteral("/u1")), Http.Url(QStringLiteral("/u2")),
              Http.Url(QStringLiteral("/u3")));
    // The boxes open inside the call, so both answers are registered beforehand: first the message
    // with the last status, then the question whose Yes hands the document to MostraJsonScantech.
    Dialogs.ExpectBox(QStringLiteral("Erro ao enviar integração scantech! \r\nCódigo do erro: 500"));
    Dialogs.ExpectBox(QStringLiteral("Deseja visualizar arquivo Json de integração?"), mrYes);
    QString memo;
    Dm->CancelaTextoVendaScanTech(1, memo);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Caminhos(Http),
              (QStringList{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")}));
    ASSERT_EQ(Mostrado.size(), 1);
    EXPECT_TRUE(Mostrado.at(0).contains(QStringLiteral("\"numero\": \"-123\",")));
    EXPECT_TRUE(Mostrado.at(0).contains(QStringLiteral("\"cancelacion\": true,")));
    EXPECT_EQ(Marca(), QStringLiteral("N")) << "a cancellation marks nothing";

    // Blank addresses count as refused attempts; No leaves the document unseen.
    Enderecos(Http.Url(QStringLiteral("/u1")), QString(), QString());
    // The last attempt decides the code shown: the first address answered 500, but the blank third
    // one leaves 0.
    Dialogs.ExpectBox(QStringLiteral("Erro ao enviar integração scantech! \r\nCódigo do erro: 0"));
    Dialogs.ExpectBox(QStringLiteral("Deseja visualizar arquivo Json de integração?"), mrNo);
    Dm->CancelaTextoVendaScanTech(1, memo);
    Dialogs.VerifyAllShown();
    // Still the single document from the first cancellation, since the list is not cleared between
    // the two runs.
    EXPECT_EQ(Mostrado.size(), 1);
}

// A dropped connection ends the attempts at u1, as with a sale, and also skips both message boxes
// that a refusal would open.
TEST_F(ScantechEnvio, CancellationWithoutAnAnswerIsOnlyLogged) {
    Rotas(Http, HttpResponse::Dropped());
    Enderecos(Http.Url(QStringLiteral("/u1")), Http.Url(QStringLiteral("/u2")),
              Http.Url(QStringLiteral("/u3")));
    QString memo;
    Dm->CancelaTextoVendaScanTech(1, memo);
    EXPECT_EQ(Caminhos(Http), QStringList{QStringLiteral("u1")});
    EXPECT_TRUE(Dialogs.Shown().isEmpty());
    // The log name is spelled DataModulo here and Datamodulo for sales, and the routine is
    // Scantech instead of Sistema. Keep each spelling as it is, because they can be different
    // files where names are case sensitive.
    EXPECT_TRUE(Log(QStringLiteral("DataModulo")).contains(QStringLiteral(" - Rotina: Scantech")));
}

} // namespace
