// The promotions service: its promotions applied to a zelimo's items, the documents of a sale and of a
// cancellation, and their reports to the service (the HTTP stand-in on 127.0.0.1).
#include "SincronizacaoTest.h"

#include "DBClient.h"
#include "HttpServer.h"
#include "Paths.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class Scantech : public SincronizacaoTest {
public:
    void SetUp() override {
        SincronizacaoTest::SetUp();
        Exec(QStringLiteral("INSERT INTO produtos_classificacao (id, descricao, aliquota, cst_interno, "
                            "cfop_interno, indicea) VALUES (1, 'TRIBUTADO', 18, '000', '5102', 'T18')"));
        Exec(QStringLiteral(
            "INSERT INTO zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, "
            "idempresa, status_conting_srv, cancelado, cnpjcpf, valor_total, desconto_prod, "
            "acrescimo_prod) VALUES (1, '0000000123', 1, 1, 1, 1, 'F', 'N', '123.456.789-09', 24, "
            "0, 0)"));
    }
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
    void Promocao(int id, int tipo, int limite, double preco, double desconto, int paga,
                  const QString &desde = QStringLiteral("2025-01-01"),
                  const QString &ate = QStringLiteral("2025-01-31"), int situacao = 1) {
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
    void Condicao(int id, int promocao, const QString &ean, int quantidade) {
        Exec(QStringLiteral(
                 "INSERT INTO sca_det_cond_itens (id, id_sca_promocoes, cod_barra, quantidade) VALUES "
                 "(%1, %2, '%3', %4)")
                 .arg(id)
                 .arg(promocao)
                 .arg(ean)
                 .arg(quantidade));
    }
    double Desconto(int item) {
        return Scalar(QStringLiteral("select desconto from zelimo_itens where id = %1").arg(item)).toDouble();
    }
    double Total(int item) {
        return Scalar(QStringLiteral("select valor_total from zelimo_itens where id = %1").arg(item))
            .toDouble();
    }
    void Aplica() {
        ASSERT_TRUE(Dm->Dados_Zelimo(1, 0));
        Dm->AplicaDescontoScantech(1);
    }
};

const QString A = QStringLiteral("7891000100103"), B = QStringLiteral("7891000100110");

// The clock of the cases is 15/01/2025; promotions valid in January unless said otherwise.
TEST_F(Scantech, PromotionsBecomeItemDiscountsOnceHoweverOftenTheClosingScreenShows) {
    struct Caso {
        const char *nome;
        std::function<void(Scantech &)> monta;
        QList<std::pair<int, double>> descontos; // item, discount
        double total;                            // of the first item
    } casos[] = {
        {"take 3 pay 2 on one line of 6",
         [](Scantech &t) {
             t.Promocao(1, 0, 0, 0, 0, 2);
             t.Condicao(1, 1, A, 3);
             t.Item(1, 1, A, 6, 5);
         },
         {{1, 10}},
         20},
        {"take 2 pay 1 on two single units",
         [](Scantech &t) {
             t.Promocao(1, 0, 0, 0, 0, 1);
             t.Condicao(1, 1, A, 2);
             t.Item(1, 1, A, 1, 5);
             t.Item(2, 1, A, 1, 5);
         },
         {{1, 0}, {2, 4.99}},
         5},
        {"limit of one group",
         [](Scantech &t) {
             t.Promocao(1, 0, 1, 0, 0, 2);
             t.Condicao(1, 1, A, 3);
             t.Item(1, 1, A, 9, 5);
         },
         {{1, 5}},
         40},
        {"3 for 10.00 on 7 units at 4.00",
         [](Scantech &t) {
             t.Promocao(1, 3, 0, 10, 0, 0);
             t.Condicao(1, 1, A, 3);
             t.Item(1, 1, A, 7, 4, 3);
         },
         {{1, 4}},
         24},
        {"15 % off 9.99 (ABNT)",
         [](Scantech &t) {
             t.Promocao(1, 4, 0, 0, 15, 0);
             t.Condicao(1, 1, A, 1);
             t.Item(1, 1, A, 2, 9.99, 4);
         },
         {{1, 3}},
         16.98},
        {"inactive, ended and future promotions",
         [](Scantech &t) {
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
        Exec(QStringLiteral("DELETE FROM zelimo_itens"));
        Exec(QStringLiteral("DELETE FROM sca_promocoes"));
        Produto(1, A);
        c.monta(*this);
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            Aplica();
            for (const auto &[item, desconto] : c.descontos)
                EXPECT_NEAR(Desconto(item), desconto, 1e-9) << "item " << item;
            EXPECT_NEAR(Total(1), c.total, 1e-9);
        }
        // Each discounted line went through the item's posting: its total above and its digest stamped.
        for (const auto &[item, desconto] : c.descontos)
            if (desconto > 0)
                EXPECT_EQ(
                    Scalar(QStringLiteral("select char_length(md5registro) from zelimo_itens where id = %1")
                               .arg(item))
                        .toInt(),
                    32);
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

} // namespace
