// A till database as scripts/mkdb makes it: the rows it ships with and the first sale they allow before
// any integration server is reached.
#include "DmVarnelTest.h"

#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <set>

namespace {

QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

class CaixaNovaTest : public DmVarnelTest {
protected:
    void TearDown() override {
        gNumZelSeq.clear();
        gModoNFCe = 0;
        DmVarnelTest::TearDown();
    }

    int Contagem(const char *sql) { return Scalar(QString::fromLatin1(sql)).toInt(); }
};

TEST_F(CaixaNovaTest, TheCodeTablesShipWithTheOfficialCodes) {
    const struct {
        const char *Sql;
        int Esperado;
    } contagens[] = {
        {"select count(*) from cod_mun_ibge", 5570},
        {"select count(distinct cod_uf || cod_municipio) from cod_mun_ibge", 5570},
        {"select count(distinct uf_sigla) from cod_mun_ibge", 27},
        {"select count(*) from cod_mun_ibge where cod_uf = '35' and cod_municipio = '50308' and "
         "uf_sigla = 'SP'",
         1},
        {"select count(*) from cod_mun_ibge where cod_uf = '53' and cod_municipio = '00108'", 1},
        {"select count(*) from cst", 135},
        {"select count(*) from cst where codigo in ('000', '010', '020', '040', '041', '060', '090', '500', "
         "'860')",
         9},
        {"select count(*) from cst_pis_cofins", 33},
        {"select count(*) from cst_pis_cofins where cod_cst_pis_cofins in ('01', '04', '06', '49', '99')", 5},
        {"select count(*) from cfop where cfcod in ('5102', '5405', '5656', '5929', '6102', '1202')", 6},
    };
    for (const auto &c : contagens)
        EXPECT_EQ(Contagem(c.Sql), c.Esperado) << c.Sql;
    EXPECT_EQ(Scalar(S("select municipio from cod_mun_ibge where cod_uf = '35' and cod_municipio = '50308'"))
                  .toString(),
              S("São Paulo"));
    EXPECT_EQ(Scalar(S("select descricao from cst where codigo = '060'")).toString(),
              S("ICMS cobrado anteriormente por ST (nacional)"));
}

TEST_F(CaixaNovaTest, OnePaymentFormForEachKindTheClosingOffersAndTheDefaultRows) {
    std::set<int> tipos;
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().Add(S("select tipo_documento, gerar_conta, ativo from forma_pagto order by id"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        tipos.insert(q.Fields(0)->AsInteger());
        EXPECT_EQ(q.Fields(1)->AsString(), S("N")); // no form opens receivables by itself
        EXPECT_EQ(q.Fields(2)->AsString(), S("T"));
    }
    EXPECT_EQ(tipos, (std::set<int>{0, 1, 2, 4, 6, 8}));
    EXPECT_EQ(Scalar(S("select nome from contato where id = 1")).toString(), S("CONSUMIDOR FINAL"));
    EXPECT_EQ(Scalar(S("select nome from funcionario where id = 1")).toString(), S("ADMINISTRADOR"));
    EXPECT_EQ(
        Scalar(S("select cfop || '/' || cst || '/' || tipo_movimento from zelimo_classificacao where id = 1"))
            .toString(),
        S("5102/000/1"));

    // The till's own new rows take keys past the shipped ones.
    Dm->Dados_Funcionario(0);
    Dm->CdsFuncionarios->Append();
    EXPECT_EQ(Dm->CdsFuncionarios->FieldByName(S("ID"))->AsInteger(), 2);
    Dm->CdsFuncionarios->Cancel();
    Dm->Dados_FormaPagto();
    Dm->CdsFormaPag->Append();
    EXPECT_EQ(Dm->CdsFormaPag->FieldByName(S("ID"))->AsInteger(), 7);
    Dm->CdsFormaPag->Cancel();
}

// The company and its settings rows as the first start writes them, then a zelimo and its first item.
TEST_F(CaixaNovaTest, TheFirstStartsSettingsPointAtTheShippedRowsAndTheFirstItemSells) {
    Exec(S("delete from config"));
    Exec(S("delete from empresa"));
    Dm->Dados_Empresa();
    Dm->CdsEmpresa->Append();
    ASSERT_TRUE(GravaTransacao(Dm->CdsEmpresa)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    Dm->Dados_Config(gIDEmpresa);
    Dm->CdsConfig->Append();
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(Dm->Dados_Empresa(gIDEmpresa));
    ASSERT_TRUE(Dm->Dados_Config(gIDEmpresa));
    const struct {
        const char *Coluna;
        int Valor;
    } padroes[] = {{"CLIENTE_PADRAO", 1},
                   {"VENDEDOR_PADRAO", 1},
                   {"CLASSIFICA_PADRAO", 1},
                   {"FORMAPAG_PADRAO", 1},
                   {"TIPODOC_PADRAO", 0}};
    for (const auto &p : padroes)
        EXPECT_EQ(Dm->CdsConfig->FieldByName(QLatin1String(p.Coluna))->AsInteger(), p.Valor) << p.Coluna;
    Dm->CarregaDadosEmpresa();
    EXPECT_EQ(gNumZelSeq, S("S"));

    // A product as the pull brings it, on a classification the upgrade ships ("TRIBUTADO 27").
    Exec(
        S("insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, prod_componente, "
          "produto_pai, preco_venda, preco_compra, estoque, aliquota_icms, clasificacao_fiscal, codigo_ncm, "
          "tributacao) values (10, 'AGUA MINERAL', '7890000000010', 'T', 'F', 'N', 'N', 'N', 3.5, 1, 100, "
          "27, 17, '22021000', 2)"));
    gModoNFCe = 1;
    Dm->PAFECF->gCaixa = S("001");
    Dm->PAFECF->gDecimais = 2;
    QString mensagem;
    ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, false, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const int id = Dm->CdsZelimos->FieldByName(S("ID"))->AsInteger();
    ASSERT_TRUE(Dm->Dados_Produto(10));
    ASSERT_TRUE(Dm->InsereItemCupom(2, 0, 0, 0)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Dialogs.Shown().size(), 0) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        Scalar(QStringLiteral("select idcliente || '/' || id_vendedor || '/' || id_classificacao || '/' || "
                              "id_formapag || '/' || tipodoc || '/' || cliente || '/' || cfop || '/' || "
                              "zelimo_num from zelimo where id = %1")
                   .arg(id))
            .toString(),
        QStringLiteral("1/1/1/1/0/CONSUMIDOR FINAL/5102/%1").arg(StrZero(QString::number(id), 10)));
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select valor_total from zelimo_itens where idzelimo = %1").arg(id)).toDouble(),
        7);
    EXPECT_EQ(Scalar(QStringLiteral("select cfop from zelimo_itens where idzelimo = %1").arg(id)).toString(),
              S("5102"));
}
