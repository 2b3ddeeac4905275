// The pull of products with their tax classification and price, take-N-pay-M rules, promotions with their
// products, and the promotions service's tables.
#include "SincronizacaoTest.h"

#include "DBClient.h"
#include "Paths.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>
#include <functional>
#include <utility>

namespace {

class PullProdutos : public SincronizacaoTest {
protected:
    void SetUp() override {
        SincronizacaoTest::SetUp();
        // Rates: ICMS codes with their percentages, and the PIS and COFINS rates.
        Servidor(QStringLiteral(
            "INSERT INTO aliquota (cod_aliquota, conteudo, porcentagem) VALUES (1, 'FF', 18), (2, 'T18', "
            "18), "
            "(3, 'T00', 0), (4, 'I', 0), (5, 'N1', 0), (6, 'F', 0), (10, 'PIS', 1.65), (11, 'COFINS', 7.6)"));
        for (const char *linha : {"900, 'SUBSTITUICAO', 0, 'F', 'FF'", "901, 'ISENTO', 0, 'I', 'II'",
                                  "902, 'NAO TRIBUTADO', 0, 'N', 'NN'"})
            Exec(QStringLiteral(
                     "INSERT INTO produtos_classificacao (id, descricao, aliquota, indicea, indiceb) "
                     "VALUES (%1)")
                     .arg(QLatin1String(linha)));
    }
    // A product on the server: id, name, barcode, ICMS rate row, price.
    void Produto(int id, const QString &nome, const QString &barras, int aliquota, double preco,
                 const QString &extra = QString()) {
        Servidor(
            QStringLiteral("INSERT INTO produto (contador, nome, cod_barra, cod_aliquota, cod_aliquota_pis, "
                           "cod_aliquota_cofins, preco_venda, unidade, peso_unidade, codigo_ncm, "
                           "data_alterado%6) VALUES (%1, '%2', '%3', %4, 10, 11, %5, 'UN', 'P', "
                           "'2202.10.00', current_date%7)")
                .arg(id)
                .arg(nome, barras)
                .arg(aliquota)
                .arg(preco)
                .arg(extra.isEmpty() ? QString() : extra.section(QLatin1Char('='), 0, 0).prepend(u','),
                     extra.isEmpty() ? QString() : extra.section(QLatin1Char('='), 1).prepend(u',')));
    }
    static QString Campo(TDataSet *ds, const char *nome) {
        return ds->FieldByName(QLatin1String(nome))->AsString();
    }
    // Products 1 .. n on the till as "ANTIGO" at 4.00, for a pull that writes them "PRODUTO <id>" at 10.00.
    void ProdutosAntigos(int n) {
        Exec(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN INSERT INTO produtos "
                "(id, descricao, ativo, edita_desc_zel, bens_consumo, prod_componente, preco_venda) VALUES "
                "(:I, 'ANTIGO', 'T', 'N', 'N', 'N', 4); I = I + 1; END END")
                .arg(n));
    }
    // How many of them the pull left wholly new, and how many wholly old.
    std::pair<int, int> NovosEAntigos() {
        return {
            Scalar(
                QStringLiteral(
                    "select count(*) from produtos where descricao = 'PRODUTO ' || id and preco_venda = 10"))
                .toInt(),
            Scalar(QStringLiteral(
                       "select count(*) from produtos where descricao = 'ANTIGO' and preco_venda = 4"))
                .toInt()};
    }
    void ParaNoMeio(int falha, bool recusaProduto = false);
};

TEST_F(PullProdutos, TaxCodeAndClassificationFromTheRate) {
    Produto(1, QStringLiteral("SUBSTITUICAO"), QStringLiteral("789"), 1, 10);
    Produto(2, QStringLiteral("TRIBUTADO A"), QStringLiteral("7891000100103"), 2, 10);
    Produto(3, QStringLiteral("TRIBUTADO B"), QStringLiteral("78910001001034"), 2, 10);
    Produto(4, QStringLiteral("SEM CODIGO"), QStringLiteral("1"), 3, 10);
    Produto(5, QStringLiteral("ISENTO"), QStringLiteral("2"), 4, 10);
    Produto(6, QStringLiteral("NAO TRIBUTADO"), QStringLiteral("3"), 5, 10);
    Servidor(
        QStringLiteral("INSERT INTO produto (contador, nome, preco_venda) VALUES (7, 'SEM ALIQUOTA', 5)"));

    Dm->SincronizaDadosCaixa(true, true);

    struct Caso {
        int id;
        int tributacao, classificacao; // classification -1: the one the pull made
    } casos[] = {{1, 1, 900}, {2, 2, -1}, {3, 2, -1}, {5, 0, 901}, {6, 3, 902}};
    const int feita =
        Scalar(QStringLiteral("select id from produtos_classificacao where aliquota = 18")).toInt();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Scalar(QStringLiteral("select tributacao from produtos where id = %1").arg(c.id)).toInt(),
                  c.tributacao);
        EXPECT_EQ(Scalar(QStringLiteral("select clasificacao_fiscal from produtos where id = %1").arg(c.id))
                      .toInt(),
                  c.classificacao < 0 ? feita : c.classificacao);
    }
    // One classification of rate 18 made, with its fixed texts, and found by the second product.
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) || descricao || indicea || indiceb || cst_interno || "
                              "cfop_interno || cfop_externo || tipo_tributacao from produtos_classificacao "
                              "where aliquota = 18 group by descricao, indicea, indiceb, cst_interno, "
                              "cfop_interno, cfop_externo, tipo_tributacao"))
            .toString(),
        QStringLiteral("1TRIBUTADO 161600TH000510261022"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from produtos where id in (4, 7)")).toInt(), 0)
        << "no tax code: skipped";
    EXPECT_EQ(ScalarServidor(QStringLiteral("select string_agg(contador::text, ',' order by contador) from "
                                            "produto where sincronizado = 'S'"))
                  .toString(),
              QStringLiteral("1,2,3,5,6"));
    // The written row: barcodes padded to 13 or kept at 14, rates, flags and fixed values.
    ASSERT_TRUE(Dm->Dados_Produto(1));
    TClientDataSet *p = Dm->CdsProdutos;
    EXPECT_EQ(Campo(p, "EAN13"), QStringLiteral("0000000000789"));
    EXPECT_EQ(Campo(p, "DUN14"), QStringLiteral("0000000000789"));
    EXPECT_EQ(Campo(p, "CODIGO_NCM"), QStringLiteral("22021000"));
    EXPECT_EQ(Campo(p, "FRACIONADO") + Campo(p, "CST_INTERNO") + Campo(p, "CFOP_INTERNO") +
                  Campo(p, "ATIVO") + Campo(p, "IPPT") + Campo(p, "IAT") + Campo(p, "EDITA_DESC_ZEL"),
              QStringLiteral("S0005102TTTN"));
    EXPECT_DOUBLE_EQ(p->FieldByName(QStringLiteral("ALIQUOTA_ICMS"))->AsFloat(), 18);
    EXPECT_DOUBLE_EQ(p->FieldByName(QStringLiteral("ALIQUOTA_PIS"))->AsFloat(), 1.65);
    EXPECT_DOUBLE_EQ(p->FieldByName(QStringLiteral("ALIQUOTA_COFINS"))->AsFloat(), 7.6);
    EXPECT_DOUBLE_EQ(p->FieldByName(QStringLiteral("PRECO_VENDA"))->AsFloat(), 10);
    ASSERT_TRUE(Dm->Dados_Produto(3));
    EXPECT_EQ(Campo(p, "EAN13"), QStringLiteral("78910001001034"));
}

TEST_F(PullProdutos, LongTextsAreCut) {
    Produto(20, QString(80, QLatin1Char('N')), QStringLiteral("7891000100103"), 2, 3);
    Produto(22, QStringLiteral("DEPOIS"), QStringLiteral("7891000100105"), 2, 3);
    Servidor(QStringLiteral("UPDATE produto SET referencia = repeat('R', 30), unidade = 'UNID', "
                            "codigo_ncm = '2202.10.0099' WHERE contador = 20"));
    // An existing product gets the stock figure the pull writes.
    Exec(QStringLiteral(
        "INSERT INTO produtos (id, descricao, ativo, edita_desc_zel, bens_consumo, prod_componente, "
        "estoque) VALUES (22, 'ANTES', 'T', 'N', 'N', 'N', 12)"));
    Dm->SincronizaDadosCaixa(true, true);
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
    ASSERT_TRUE(Dm->Dados_Produto(20));
    EXPECT_EQ(Campo(Dm->CdsProdutos, "DESCRICAO"), QString(50, QLatin1Char('N')));
    EXPECT_EQ(Campo(Dm->CdsProdutos, "REFERENCIA"), QString(20, QLatin1Char('R')));
    EXPECT_EQ(Campo(Dm->CdsProdutos, "UNIDADE"), QStringLiteral("UNI"));
    EXPECT_EQ(Campo(Dm->CdsProdutos, "CODIGO_NCM"), QStringLiteral("22021000"));
    EXPECT_EQ(Scalar(QStringLiteral("select descricao from produtos where id = 22")).toString(),
              QStringLiteral("DEPOIS"));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select estoque from produtos where id = 22")).toDouble(), 0);
}

// A product the till refuses (a name its character set cannot hold; a stock row refused after the product
// row was updated) ends the pull with the engine's words and no box: the open batch goes back whole, so every
// product keeps its old row, and none is marked on the server.
TEST_F(PullProdutos, AProductTheTillRefusesEndsThePullAndItsBatchGoesBack) {
    struct Caso {
        const char *Nome;
        std::function<void()> Recusa;
    };
    const Caso casos[] = {
        {"name the till cannot hold",
         [this] { Servidor(QStringLiteral("UPDATE produto SET nome = 'Жора' WHERE contador = 3")); }},
        {"stock row refused",
         [this] {
             Exec(QStringLiteral("CREATE EXCEPTION E_ESTOQUE_RECUSADO 'estoque recusado'"));
             Exec(QStringLiteral("CREATE TRIGGER ESTOQUE_RECUSA FOR ESTOQUE ACTIVE BEFORE INSERT AS BEGIN IF "
                                 "(NEW.IDPRODUTO = 3) THEN EXCEPTION E_ESTOQUE_RECUSADO; END"));
         }},
    };
    for (int id = 1; id <= 5; ++id) {
        Exec(QStringLiteral(
                 "INSERT INTO produtos (id, descricao, ativo, edita_desc_zel, bens_consumo, "
                 "prod_componente, preco_venda, ean13) VALUES (%1, 'ANTIGO', 'T', 'N', 'N', 'N', 4, "
                 "'111')")
                 .arg(id));
        Produto(id, QStringLiteral("NOVO %1").arg(id), QStringLiteral("789100010000%1").arg(id), 2, 10);
    }
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        c.Recusa();
        EXPECT_THROW(Dm->SincronizaDadosCaixa(true, true), EDatabaseError);
        EXPECT_TRUE(Dialogs.Texts().isEmpty()) << "the caller's error box tells it, once";
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from produtos where descricao = 'ANTIGO' and "
                                        "preco_venda = 4 and ean13 = '111'"))
                      .toInt(),
                  5);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from estoque")).toInt(), 0);
        EXPECT_EQ(
            ScalarServidor(QStringLiteral("select count(*) from produto where sincronizado = 'S'")).toInt(),
            0);
        Servidor(QStringLiteral("UPDATE produto SET nome = 'NOVO 3' WHERE contador = 3"));
    }
}

// A pull that ends midway (here: the classification of a new rate refused at product falha) keeps the batches
// committed before it and loses the open one: every product is wholly old or wholly new, the new ones are the
// first codes, and exactly those are marked on the server.
void PullProdutos::ParaNoMeio(int falha, bool recusaProduto) {
    constexpr int cProdutos = 4200;
    ProdutosAntigos(cProdutos);
    Servidor(
        QStringLiteral("INSERT INTO aliquota (cod_aliquota, conteudo, porcentagem) VALUES (20, 'T25', 25);"
                       "INSERT INTO produto (contador, nome, cod_barra, cod_aliquota, cod_aliquota_pis, "
                       "cod_aliquota_cofins, preco_venda, unidade, peso_unidade, codigo_ncm, "
                       "data_alterado) SELECT g, 'PRODUTO ' || g, '789' || lpad(g::text, 10, '0'), CASE "
                       "WHEN g = %1 THEN 20 ELSE 2 END, 10, 11, 10, 'UN', 'U', '2202.10.00', current_date "
                       "FROM generate_series(1, %2) g")
            .arg(falha)
            .arg(cProdutos));
    Exec(QStringLiteral("CREATE EXCEPTION E_CLASSIFICACAO_RECUSADA 'classificação recusada'"));
    Exec(QStringLiteral(
        "CREATE TRIGGER CLASSIFICACAO_RECUSA FOR PRODUTOS_CLASSIFICACAO ACTIVE BEFORE INSERT AS "
        "BEGIN IF (NEW.ALIQUOTA = 25) THEN EXCEPTION E_CLASSIFICACAO_RECUSADA; END"));
    if (recusaProduto) {
        // The product itself refused by the till instead, with the usual rate.
        Servidor(QStringLiteral("UPDATE produto SET cod_aliquota = 2 WHERE contador = %1").arg(falha));
        Exec(QStringLiteral("CREATE TRIGGER PRODUTO_RECUSA FOR PRODUTOS ACTIVE BEFORE UPDATE AS BEGIN IF "
                            "(NEW.ID = %1) THEN EXCEPTION E_CLASSIFICACAO_RECUSADA; END")
                 .arg(falha));
    }
    EXPECT_THROW(Dm->SincronizaDadosCaixa(true, true), std::exception);

    const auto [novos, antigos] = NovosEAntigos();
    EXPECT_EQ(novos + antigos, cProdutos) << "no product is half replaced";
    EXPECT_GT(novos, 0) << "the batches before the failure stay committed";
    EXPECT_LT(novos, falha - 1) << "the open batch goes back";
    EXPECT_EQ(Scalar(QStringLiteral("select coalesce(max(id), 0) from produtos where descricao <> 'ANTIGO'"))
                  .toInt(),
              novos)
        << "the new ones are the first codes";
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select count(*) || '/' || coalesce(max(contador), 0) from produto "
                                      "where sincronizado = 'S'"))
            .toString(),
        QStringLiteral("%1/%1").arg(novos));
}

// Stopped by a product the till refuses, in the second batch: the first batch stays committed and marked.
TEST_F(PullProdutos, AProductTheTillRefusesInALaterBatchKeepsTheBatchesCommittedBefore) {
    ParaNoMeio(2600, true);
}

// Stopped in the last piece of the read (the products come in pieces of 1,000 and are committed 2,000 at a
// time).
TEST_F(PullProdutos, APullThatStopsInTheLastReadPieceLeavesEveryProductWhollyOldOrWhollyNew) {
    ParaNoMeio(4100);
}

// Stopped while the server is already sending the next piece.
TEST_F(PullProdutos, APullThatStopsWithTheNextReadPieceOnItsWayLeavesEveryProductWhollyOldOrWhollyNew) {
    ParaNoMeio(2600);
}

// The server's connection lost while it works out a piece of the read (its product table stands behind a view
// whose 3,500th row ends the connection): the pull ends telling the server was lost, the till keeps the
// batch committed before (every product wholly old or wholly new), and exactly that batch is marked on the
// server, through the connection made again after the lost one took the read's marks with it.
TEST_F(PullProdutos, AServerLostDuringTheReadLeavesTheTillWholeAndItsCommittedProductsMarked) {
    constexpr int cProdutos = 4200;
    ProdutosAntigos(cProdutos);
    Servidor(
        QStringLiteral(
            "INSERT INTO produto (contador, nome, cod_barra, cod_aliquota, cod_aliquota_pis, "
            "cod_aliquota_cofins, preco_venda, unidade, peso_unidade, codigo_ncm, data_alterado) SELECT g, "
            "'PRODUTO ' || g, '789' || lpad(g::text, 10, '0'), 2, 10, 11, 10, 'UN', 'U', '2202.10.00', "
            "current_date FROM generate_series(1, %1) g;"
            "ALTER TABLE produto RENAME TO produto_base;"
            "CREATE VIEW produto AS SELECT * FROM produto_base WHERE contador <> 3500 OR "
            "pg_terminate_backend(pg_backend_pid())")
            .arg(cProdutos));
    try {
        Dm->SincronizaDadosCaixa(true, true);
        ADD_FAILURE() << "the lost connection went unnoticed";
    } catch (const std::exception &e) {
        // The operator reads the terminal's words for a server lost on the way, never the server's English.
        EXPECT_TRUE(
            TextoErro(e).startsWith(QStringLiteral("Não foi possível conectar ao servidor de integração")))
            << TextoErro(e).toStdString();
    }
    const auto [novos, antigos] = NovosEAntigos();
    EXPECT_EQ(novos + antigos, cProdutos) << "no product is half replaced";
    EXPECT_EQ(novos, 2000) << "the first batch stays committed, the open one goes back";
    EXPECT_EQ(ScalarServidor(QStringLiteral("select count(*) || '/' || coalesce(max(contador), 0) from "
                                            "produto_base where sincronizado = 'S'"))
                  .toString(),
              QStringLiteral("2000/2000"))
        << "the committed products are marked again once the read's transaction is lost";
}

// The marks go in the read's server transaction: a server that refuses them ends the pull with its words,
// and the till keeps the products it committed, left unmarked on the server for the next pull.
TEST_F(PullProdutos, MarksTheServerRefusesEndThePullWithItsWordsAndLeaveTheProductsUnmarked) {
    for (int id = 1; id <= 3; ++id)
        Produto(id, QStringLiteral("NOVO %1").arg(id), QStringLiteral("789100010000%1").arg(id), 2, 10);
    Servidor(QStringLiteral(
        "create function recusa_marca() returns trigger language plpgsql as $$ begin raise exception "
        "'marca recusada'; end $$; create trigger recusa_marca before update on produto for each row when "
        "(new.sincronizado = 'S') execute function recusa_marca()"));
    try {
        Dm->SincronizaDadosCaixa(true, true);
        ADD_FAILURE() << "the refused marks went unnoticed";
    } catch (const std::exception &e) {
        EXPECT_TRUE(TextoErro(e).contains(QStringLiteral("marca recusada"))) << TextoErro(e).toStdString();
    }
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from produtos where descricao starting with 'NOVO'")).toInt(),
        3);
    EXPECT_EQ(ScalarServidor(QStringLiteral("select count(*) from produto where sincronizado = 'S'")).toInt(),
              0);
}

TEST_F(PullProdutos, PromotionPricesWindowsAndTheirProducts) {
    Produto(30, QStringLiteral("EM PROMOCAO"), QStringLiteral("7891000100301"), 2, 10);
    Produto(31, QStringLiteral("PROMOCAO DE ONTEM"), QStringLiteral("7891000100302"), 2, 10);
    Produto(32, QStringLiteral("PROMOCAO ANTIGA"), QStringLiteral("7891000100303"), 2, 10);
    Produto(33, QStringLiteral("PRECO ZERO"), QStringLiteral("7891000100304"), 2, 10);
    Produto(34, QStringLiteral("SEM CODIGO DE BARRAS"), QStringLiteral(""), 2, 7.25);
    Produto(35, QStringLiteral("SEM TRIBUTACAO"), QStringLiteral("7891000100306"), 3, 10);
    // Changed days ago: only the promotions road rewrites these when the pull is not general.
    Servidor(QStringLiteral("UPDATE produto SET data_alterado = current_date - 10, produto_pai = true, "
                            "cod_produto_pai = 30, margem_lucro = 25 WHERE contador <> 30"));
    Servidor(QStringLiteral("INSERT INTO promocao (cod_promocao, contador, data_inicial, data_final, "
                            "preco_promocao, cod_leva_paga, "
                            "usa_qtde_minima, qtde_minima, valor_promocao) VALUES "
                            "(1, 30, current_date - 1, current_date + 5, 8.5, NULL, true, 2, NULL),"
                            "(2, 30, current_date - 3, current_date + 1, 9.0, 7, false, NULL, 1.5),"
                            "(3, 31, current_date - 5, current_date - 1, 6.0, NULL, false, NULL, NULL),"
                            "(4, 32, current_date - 9, current_date - 3, 6.0, NULL, false, NULL, NULL),"
                            "(5, 33, current_date - 1, current_date + 1, 0, NULL, false, NULL, NULL),"
                            "(6, 34, current_date - 1, current_date + 1, 0, NULL, false, NULL, NULL),"
                            "(7, 35, current_date - 1, current_date + 1, 1, NULL, false, NULL, NULL),"
                            "(8, 999, current_date - 1, current_date + 1, 1, NULL, false, NULL, NULL)"));
    Dialogs.ExpectBox(QStringLiteral("Erro ao enviar produto: SEM TRIBUTACAO, para o caixa.\r\nErro na "
                                     "tributação: T00"));
    Dm->SincronizaDadosCaixa(false, false);
    Dialogs.VerifyAllShown();

    EXPECT_EQ(Scalar(QStringLiteral(
                         "select list(cod_promocao) from (select cod_promocao from promocao order by 1)"))
                  .toString(),
              QStringLiteral("1,2,3,5,6,7"))
        << "ended at most two days ago, of products the server has";
    EXPECT_EQ(
        Scalar(QStringLiteral("select usa_qtde_minima || coalesce(cod_leva_paga, -1) from promocao where "
                              "cod_promocao = 1"))
            .toString(),
        QStringLiteral("T-1"));
    EXPECT_EQ(
        Scalar(QStringLiteral("select usa_qtde_minima || cod_leva_paga from promocao where cod_promocao = 2"))
            .toString(),
        QStringLiteral("F7"));
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select valor_promocao from promocao where cod_promocao = 1")).toDouble(), 0);
    // Prices: the current promotion that started last, the normal price after the end, 0 leaves the price.
    struct Caso {
        int id;
        double preco;
    } casos[] = {{30, 8.5}, {31, 10}, {33, 10}, {34, 7.25}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(
            Scalar(QStringLiteral("select preco_venda from produtos where id = %1").arg(c.id)).toDouble(),
            c.preco);
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from produtos where id in (32, 35)")).toInt(), 0);
    // The promotion road's own row: name cut to 45, the weight flag as the unit, parent fields, stock date.
    ASSERT_TRUE(Dm->Dados_Produto(31));
    TClientDataSet *p = Dm->CdsProdutos;
    EXPECT_EQ(Campo(p, "UNIDADE") + Campo(p, "PRODUTO_PAI") + Campo(p, "COD_PRODUTO_PAI") +
                  Campo(p, "DUN14") + Campo(p, "CST_INTERNO") + Campo(p, "CONTROLAR_ESTOQUE") +
                  Campo(p, "IAT"),
              QStringLiteral("PT30NF"));
    EXPECT_DOUBLE_EQ(p->FieldByName(QStringLiteral("MARGEM_LUCRO"))->AsFloat(), 25);
    EXPECT_EQ(DateTimeToQDate(p->FieldByName(QStringLiteral("DATA_ESTOQUE"))->AsDateTime()),
              DateTimeToQDate(DataAtual()));
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select sincronizado from produto where contador = 31")).toString(),
        QStringLiteral("S"));
}

TEST_F(PullProdutos, TakeNPayMRulesReplacedAndKeptWhenTheServerHasNone) {
    Servidor(
        QStringLiteral("INSERT INTO leva_paga (cod_leva_paga, qtde_levada, qtde_paga, descricao, contador) "
                       "VALUES (1, 3, 2, 'LEVE 3 PAGUE 2', 30), (2, 2, 1, 'SEM PRODUTO', NULL)"));
    Exec(QStringLiteral("INSERT INTO leva_paga (cod_leva_paga, descricao) VALUES (9, 'ANTIGA')"));
    Dm->SincronizaDadosCaixa(true, true);
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select list(cod_leva_paga || ':' || coalesce(contador, 0)) from (select * from "
                         "leva_paga order by 1)"))
                  .toString(),
              QStringLiteral("1:30,2:0"));

    // Without the server's table the read fails before the local delete: the till keeps its rules, the log
    // says why and the promotions still come.
    Servidor(QStringLiteral(
        "DROP TABLE leva_paga; INSERT INTO sca_promocoes (cod_promocao, titulo) VALUES (1, 'P')"));
    Dm->SincronizaDadosCaixa(true, true);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from leva_paga")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sca_promocoes")).toInt(), 1);
    QFile log(NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                         QStringLiteral("\\ImportaPromocoes.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = FromAnsi(log.readAll());
    EXPECT_TRUE(texto.contains(QString::fromUtf8(" - Rotina: BitBtn3Click (Exporta Promoções) ")))
        << texto.toStdString();
    EXPECT_TRUE(
        texto.contains(QStringLiteral(" - Falha : Falha ao tentar consultar ou deletar tabela leva_paga. ")))
        << texto.toStdString();
}

TEST_F(PullProdutos, PromotionsServiceItemsCarryTheLocalIdOfTheirPromotion) {
    Exec(QStringLiteral("INSERT INTO sca_promocoes (id, cod_promocao, titulo) VALUES (50, 77, 'VELHA')"));
    Exec(QStringLiteral("INSERT INTO sca_det_cond_itens (id, id_sca_promocoes, cod_barra, quantidade) VALUES "
                        "(1, 50, '1', 1)"));
    Servidor(QStringLiteral(
        "INSERT INTO sca_promocoes (cod_promocao, titulo, descricao, tipo, autor, vigencia_desde, "
        "vigencia_ate, "
        "limite_promo, preco, desconto, paga, situacao) VALUES "
        "(100, 'LEVE 3 PAGUE 2', 'D1', 0, 'A', '2026-01-01', '2026-12-31', 0, 0, 0, 2, 1),"
        "(200, 'TRES POR 10', 'D2', 3, 'A', '2026-02-01', '2026-03-31', 1, 10, 0, 0, 1);"
        "INSERT INTO sca_det_cond_itens (cod_promocao, cod_barra, descricao, quantidade) VALUES "
        "(200, '7891000100301', 'C1', 3), (100, '7891000100302', 'C2', 3), (100, '7891000100303', 'C3', 3);"
        "INSERT INTO sca_det_bene_itens (cod_promocao, cod_barra, descricao) VALUES (200, '7891000100301', "
        "'B1')"));
    Dm->SincronizaDadosCaixa(true, true);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sca_promocoes where cod_promocao = 77")).toInt(),
              0);
    EXPECT_EQ(
        Scalar(QStringLiteral("select list(p.cod_promocao || ':' || i.cod_barra || ':' || i.quantidade) from "
                              "(select * from sca_det_cond_itens order by cod_barra) i join sca_promocoes p "
                              "on p.id = i.id_sca_promocoes"))
            .toString(),
        QStringLiteral("200:7891000100301:3,100:7891000100302:3,100:7891000100303:3"));
    EXPECT_EQ(Scalar(QStringLiteral("select p.cod_promocao || i.descricao from sca_det_bene_itens i join "
                                    "sca_promocoes p on p.id = i.id_sca_promocoes"))
                  .toString(),
              QStringLiteral("200B1"));
    EXPECT_EQ(
        Scalar(QStringLiteral("select cast(vigencia_ate as varchar(10)) || tipo || limite_promo || paga || "
                              "situacao from sca_promocoes where cod_promocao = 200"))
            .toString(),
        QStringLiteral("2026-03-313101"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sca_promocoes where id <> 50")).toInt(), 2)
        << "fresh local ids";
}

// The narrower entry: products and promotions, no employees; a promotion product the till refuses keeps
// its old row.
TEST_F(PullProdutos, PriceTableKeepsARefusedPromotionProductAndLeavesEmployees) {
    Exec(QStringLiteral(
        "INSERT INTO produtos (id, descricao, ativo, edita_desc_zel, bens_consumo, prod_componente, "
        "preco_venda) VALUES (40, 'ANTIGO', 'T', 'N', 'N', 'N', 4)"));
    Produto(40, QStringLiteral("Жора"), QStringLiteral("7891000100401"), 2, 10);
    Servidor(QStringLiteral(
        "UPDATE produto SET data_alterado = current_date - 10;"
        "INSERT INTO promocao (cod_promocao, contador, data_inicial, data_final, preco_promocao) "
        "VALUES (1, 40, current_date - 1, current_date + 1, 8);"
        "INSERT INTO funcionario (cod_funcionario, nome, login) VALUES (9, 'NOVO', 'novo')"));
    Dialogs.ExpectBox(QStringLiteral("Falha ao gravar no PDV. Informe ao suporte: ")).Containing();
    Dm->SincronizaTabelaPreco();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Scalar(QStringLiteral("select descricao from produtos where id = 40")).toString(),
              QStringLiteral("ANTIGO"));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select preco_venda from produtos where id = 40")).toDouble(), 4);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from promocao")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from usuarios where id = 9")).toInt(), 0);
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select sincronizado from produto where contador = 40")).toString(),
        QStringLiteral("N"));
}

} // namespace
