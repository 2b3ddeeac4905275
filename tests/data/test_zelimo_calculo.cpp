// Money and tax rules of one zelimo line: total, margin, base, PIS, COFINS, ICMS and ICMS-ST with their
// roundings.
#include "uDmVarnelZelimoCalculo.h"

#include <gtest/gtest.h>

namespace {

struct TCasoItem {
    const char *Nome;
    // line
    double Quant, Valor, Desc, Acres;
    const char *CST;
    // product
    double ReducaoBase, MVA, AliqICMS;
    const char *CstPis;
    double AliqPis;
    const char *CstCofins;
    double AliqCofins;
    // expected
    double Total, Base, BaseICMS, ValorICMS, BaseST, ValorST;
    bool Pis;
    double ValorPis;
    bool Cofins;
    double ValorCofins;
};

// clang-format off
const TCasoItem cCasos[] = {
    // name                                  Q      V     D     A   CST    red.   MVA  ICMS  PIS        COFINS
    //                                       total  base  bICMS vICMS bST   vST   PIS?  vPIS   COFINS? vCOFINS
    {"3 x 1,99 - 0,10",                      3,     1.99, 0.10, 0,  "000", 0,     0,   18,   "",  0,    "",   0,
                                             5.87,  5.87, 5.87, 1.06, 0,    0,    false, 0,    false, 0},
    {"base reduzida 33,33",                  3,     1.99, 0.10, 0,  "000", 33.33, 0,   18,   "",  0,    "",   0,
                                             5.87,  3.91, 3.91, 0.70, 0,    0,    false, 0,    false, 0},
    {"substituicao 060",                     1,     100,  0,    0,  "060", 0,     40,  18,   "",  0,    "",   0,
                                             100,   100,  0,    0,    140,  25.20, false, 0,   false, 0},
    {"proprio e substituicao 010",           1,     100,  0,    0,  "010", 0,     40,  18,   "",  0,    "",   0,
                                             100,   100,  100,  18.00, 140, 25.20, false, 0,   false, 0},
    {"substituicao 070 com reducao",         2,     50,   0,    0,  "070", 50,    30,  12,   "",  0,    "",   0,
                                             100,   50,   0,    0,    65,   7.80, false, 0,    false, 0},
    {"reducao 020",                          2,     10,   0,    0,  "020", 50,    0,   12,   "",  0,    "",   0,
                                             20,    10,   10,   1.20, 0,    0,    false, 0,    false, 0},
    {"isento 040",                           1,     10,   0,    0,  "040", 0,     0,   18,   "",  0,    "",   0,
                                             10,    10,   0,    0,    0,    0,    false, 0,    false, 0},
    {"acrescimo de 100%",                    2,     10,   0,    20, "000", 0,     0,   0,    "",  0,    "",   0,
                                             40,    40,   40,   0,    0,    0,    false, 0,    false, 0},
    {"PIS com o codigo preenchido a largura", 1,    100,  0,    0,  "040", 0,     0,   0,    "1 ", 1.65, "01", 7.6,
                                             100,   100,  0,    0,    0,    0,    true,  1.65, false, 0},
    {"PIS 5 e COFINS 3 arredondados",        3,     1.99, 0.10, 0,  "000", 0,     0,   0,    "5", 0.65, "3",  7.6,
                                             5.87,  5.87, 5.87, 0,    0,    0,    true,  0.04, true,  0.45},
    {"PIS 2 e COFINS 2 na base reduzida",    3,     1.99, 0.10, 0,  "000", 33.33, 0,   0,    "2", 1.65, "2 ", 7.6,
                                             5.87,  3.91, 3.91, 0,    0,    0,    true,  0.06, true,  0.30},
    {"codigo 4 sem contribuicao",            1,     10,   0,    0,  "000", 0,     0,   0,    "4", 1.65, "49", 7.6,
                                             10,    10,   10,   0,    0,    0,    false, 0,    false, 0},
    {"empate ABNT fica par",                 1,     0.125, 0,   0,  "000", 0,     0,   0,    "",  0,    "",   0,
                                             0.12,  0.12, 0.12, 0,    0,    0,    false, 0,    false, 0},
    {"empate ABNT sobe do impar",            1,     0.135, 0,   0,  "000", 0,     0,   0,    "",  0,    "",   0,
                                             0.14,  0.14, 0.14, 0,    0,    0,    false, 0,    false, 0},
    {"fracionado",                           0.755, 12.90, 0,   0,  "000", 0,     0,   7,    "",  0,    "",   0,
                                             9.74,  9.74, 9.74, 0.68, 0,    0,    false, 0,    false, 0},
};
// clang-format on

} // namespace

TEST(ZelimoCalculo, ItemTotalsBasesAndTaxes) {
    for (const TCasoItem &c : cCasos) {
        SCOPED_TRACE(c.Nome);
        TLinhaZelimo linha;
        linha.Quantidade = c.Quant;
        linha.Valor = c.Valor;
        linha.Desconto = c.Desc;
        linha.Acrescimo = c.Acres;
        linha.CST = QString::fromLatin1(c.CST);
        TProdutoTributos produto;
        produto.ReducaoBase = c.ReducaoBase;
        produto.MVA = c.MVA;
        produto.AliquotaICMS = c.AliqICMS;
        produto.CstPis = QString::fromLatin1(c.CstPis);
        produto.AliquotaPis = c.AliqPis;
        produto.CstCofins = QString::fromLatin1(c.CstCofins);
        produto.AliquotaCofins = c.AliqCofins;

        const TCalculoItemZelimo r = CalculaItemZelimo(linha, produto);
        EXPECT_DOUBLE_EQ(r.ValorTotal, c.Total);
        EXPECT_DOUBLE_EQ(r.Base, c.Base);
        EXPECT_DOUBLE_EQ(r.BaseICMS, c.BaseICMS);
        EXPECT_DOUBLE_EQ(r.ValorICMS, c.ValorICMS);
        EXPECT_DOUBLE_EQ(r.AliqICMS, c.BaseICMS != 0 ? c.AliqICMS : 0);
        EXPECT_NEAR(r.BaseICMSST, c.BaseST, 1e-9);
        EXPECT_DOUBLE_EQ(r.ValorICMSST, c.ValorST);
        EXPECT_DOUBLE_EQ(r.AliqICMSST, c.BaseST != 0 ? c.AliqICMS : 0);
        EXPECT_EQ(r.PIS.Aplica, c.Pis);
        EXPECT_DOUBLE_EQ(r.PIS.Valor, c.ValorPis);
        EXPECT_EQ(r.COFINS.Aplica, c.Cofins);
        EXPECT_DOUBLE_EQ(r.COFINS.Valor, c.ValorCofins);
        if (c.Pis) {
            EXPECT_DOUBLE_EQ(r.PIS.Base, c.Base);
            EXPECT_EQ(r.PIS.CST, QString::fromLatin1(c.CstPis)); // kept as stored
        }
        if (c.Cofins) {
            EXPECT_DOUBLE_EQ(r.COFINS.Base, c.Base);
        }
    }
}

TEST(ZelimoCalculo, MarginFromPricesOrFromTheProduct) {
    struct {
        const char *Nome;
        double Valor, ValorReal, Compra, MargemLucro, Margem;
    } const casos[] = {
        {"preco digitado", 10, 0, 7, 50, 30},
        {"dizima", 3, 0, 1, 0, 66.67},
        {"abaixo da compra", 8, 0, 10, 0, -25},
        {"preco de tabela: margem do produto", 10, 10, 7, 33.333, 33.33},
        {"preco de tabela: margem com empate", 10, 10, 7, 12.345, 12.34},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        TLinhaZelimo linha;
        linha.Quantidade = 1;
        linha.Valor = c.Valor;
        linha.ValorReal = c.ValorReal;
        TProdutoTributos produto;
        produto.PrecoCompra = c.Compra;
        produto.MargemLucro = c.MargemLucro;
        EXPECT_DOUBLE_EQ(CalculaItemZelimo(linha, produto).Margem, c.Margem);
    }
}

TEST(ZelimoCalculo, CodesComparedTrimmed) {
    for (const char *sim : {"1", "2", "3", "5", "1 ", " 5"})
        EXPECT_TRUE(CstContribuicaoTributada(QString::fromLatin1(sim))) << sim;
    for (const char *nao : {"01", "4", "", "  ", "49", "10"})
        EXPECT_FALSE(CstContribuicaoTributada(QString::fromLatin1(nao))) << nao;
    EXPECT_EQ(SituacaoTributaria(QStringLiteral("060")), QStringLiteral("60"));
    EXPECT_EQ(SituacaoTributaria(QStringLiteral("0")), QString());
}

TEST(ZelimoCalculo, ItemLineTextsForTheFiscalPrinter) {
    struct {
        const char *Nome;
        int Tributacao, Modelo;
        double Aliquota;
        bool Fracionado;
        double Quant, Valor, Desconto, Acrescimo;
        const char *Formato;
        const char *Codigo, *Tipo, *Quantidade, *ValorTexto, *DescAcre, *TipoDescAcre;
    } const casos[] = {
        {"tributado", 2, 2, 18, false, 3, 1.99, 0.10, 0, "0.00", "18,00", "I", "0003", "00001,99", "0,10",
         "D"},
        {"tributado 4, aliquota de um digito", 4, 2, 7, false, 1, 1250, 0, 0, "0.00", "07,00", "I", "0001",
         "01250,00", "0,00", "D"},
        {"fracionado", 2, 2, 12, true, 1.5, 10, 0, 0.555, "0.000", "12,00", "F", "001,500", "00010,00",
         "0,560", "A"},
        {"substituicao", 1, 2, 18, false, 2, 5, 0, 0, "0.00", "FF", "I", "0002", "00005,00", "0,00", "D"},
        {"nao tributado", 3, 2, 0, false, 2, 5, 0, 0, "0.00", "NN", "I", "0002", "00005,00", "0,00", "D"},
        {"isento", 0, 2, 0, false, 2, 5, 0, 0, "0.00", "II", "I", "0002", "00005,00", "0,00", "D"},
        {"modelo 1: uma letra", 1, 1, 0, false, 2, 5, 0, 0, "0.00", "F", "I", "0002", "00005,00", "0,00",
         "D"},
        {"modelo 1 isento", 0, 1, 0, false, 2, 5, 0, 0, "0.00", "I", "I", "0002", "00005,00", "0,00", "D"},
        {"modelo 1 tributado", 2, 1, 17, false, 2, 5, 0, 0, "0.00", "17,00", "I", "0002", "00005,00", "0,00",
         "D"},
        {"desconto e acrescimo: vai o desconto", 2, 2, 18, false, 1, 5, 1, 2, "0.00", "18,00", "I", "0001",
         "00005,00", "1,00", "D"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        TProdutoECF produto;
        produto.Tributacao = c.Tributacao;
        produto.AliquotaICMS = c.Aliquota;
        produto.Fracionado = c.Fracionado;
        produto.Unidade = QStringLiteral("UN");
        produto.EAN13 = QStringLiteral("7891234567895");
        produto.Descricao = QStringLiteral(" REFRIGERANTE DE COLA GARRAFA PET 2 LITROS");
        const auto item = MontaItemECF(produto, c.Modelo, c.Quant, c.Valor, c.Desconto, c.Acrescimo,
                                       QString::fromLatin1(c.Formato));
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->Aliquota, QString::fromLatin1(c.Codigo));
        EXPECT_EQ(item->Tipo, QString::fromLatin1(c.Tipo));
        EXPECT_EQ(item->Quantidade, QString::fromLatin1(c.Quantidade));
        EXPECT_EQ(item->Valor, QString::fromLatin1(c.ValorTexto));
        EXPECT_EQ(item->Desconto, QString::fromLatin1(c.DescAcre));
        EXPECT_EQ(item->TipoDescAcre, QString::fromLatin1(c.TipoDescAcre));
        // The first 29 characters, trimmed.
        EXPECT_EQ(item->Descricao, QStringLiteral("REFRIGERANTE DE COLA GARRAFA"));
        EXPECT_EQ(item->Unidade, QStringLiteral("UN"));
        EXPECT_EQ(item->EAN, QStringLiteral("7891234567895"));
    }
    // A tax code with no rate code gives no item.
    TProdutoECF semCodigo;
    semCodigo.Tributacao = 5;
    EXPECT_FALSE(MontaItemECF(semCodigo, 2, 1, 1, 0, 0, QStringLiteral("0.00")).has_value());
}
