// The module comes up as the start-up road expects: terminal object, datasets, control and technical rows.
#include "DmVarnelTest.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

// Drives the data module through its datasets and checks what it has open after creation, which
// loaders run on the schema, how state codes get names, how municipalities are found and what a
// new control row is given. The loaders tested for a result answer whether a row was found and
// leave it in their dataset, so a load comes before a field is read. Stored values are read back
// with Scalar, which goes to the table and not to the dataset the test has just filled.
TEST_F(DmVarnelTest, CreationLeavesTheTerminalObjectAndTheDatasetsReady) {
    ASSERT_NE(Dm->PAFECF, nullptr);
    // Pointers are compared, not contents: the terminal object works on the module's own dataset,
    // so a row appended through either is the same row.
    EXPECT_EQ(Dm->PAFECF->sCdsControleDoc, Dm->CdsControleDoc);
    EXPECT_EQ(Dm->PAFECF->sCdsDadosTecnico, Dm->CdsDadosTecnicos);
    EXPECT_EQ(Dm->PAFECF->sConexaoLocal, gConexaoPrincipal); // the cash reports' till database
    EXPECT_TRUE(Dm->CdsControleDoc->Active());
    EXPECT_TRUE(Dm->CdsControleDoc->IsEmpty()); // Dados_DocECF(0)
    EXPECT_TRUE(Dm->CdsDadosTecnicos->Active());
    // These sets are open from creation, while CdsProdutos below stays closed until a product load
    // opens it.
    for (TClientDataSet *memoria :
         {Dm->CdsRegistros, Dm->CdsClienteAux, Dm->ControleLinhaBloco, Dm->CdsListaEstoque, Dm->CdsReg60A}) {
        EXPECT_TRUE(memoria->Active()) << memoria->Name().toStdString();
        EXPECT_TRUE(memoria->IsEmpty()) << memoria->Name().toStdString();
    }
    EXPECT_EQ(Dm->CdsProdutos->Name(), QStringLiteral("CdsProdutos"));
    EXPECT_EQ(Dm->QryProdutos->Name(), QStringLiteral("QryProdutos"));
    EXPECT_FALSE(Dm->CdsProdutos->Active());
    EXPECT_EQ(Dm->sNumItem, 0);
}

TEST_F(DmVarnelTest, EveryDeclaredDatasetOpensOnTheUpgradedSchema) {
    // Each declared field list matches its table: a load by an id that does not exist opens empty.
    EXPECT_FALSE(Dm->Dados_Contato(-1));
    EXPECT_FALSE(Dm->Dados_ContatoADC(-1));
    EXPECT_FALSE(Dm->Dados_Endereco(QStringLiteral("x")));
    // Where no answer is checked, rows may or may not exist. An exception still fails the case,
    // and the dialog count at the end catches a failure told in a box.
    Dm->Dados_UF();
    EXPECT_FALSE(Dm->Dados_CodCidade(QStringLiteral("XX"), false));
    EXPECT_FALSE(Dm->Dados_Agenda(0, 0, 1, QStringLiteral("n")));
    EXPECT_FALSE(Dm->Dados_Funcionario(-1));
    EXPECT_FALSE(Dm->Dados_Usuarios(QStringLiteral("-")));
    Dm->Dados_Grupo();
    EXPECT_FALSE(Dm->Dados_SubGrupo(-1));
    EXPECT_FALSE(Dm->Dados_Produto(-1));
    Dm->Dados_Produto2();
    Dm->Dados_ProdutoAux();
    Dm->Dados_ProdClassificacao();
    EXPECT_FALSE(Dm->Dados_ProdComposto(-1));
    EXPECT_FALSE(Dm->Dados_ProdFornecedor(-1));
    EXPECT_FALSE(Dm->Dados_TabelaComissao(-1));
    Dm->Dados_ZelimoClassificacao(0, 0);
    Dm->Dados_FormaPagto();
    Dm->Dados_Contador();
    // Either answer is accepted; what fails is false with rows in the dataset.
    EXPECT_TRUE(Dm->Dados_Empresa() || Dm->CdsEmpresa->IsEmpty());
    EXPECT_FALSE(Dm->Dados_Config(-1));
    Dm->Dados_Bandeiras(QStringLiteral("C"));
    EXPECT_FALSE(Dm->Dados_Estoque(-1, 1));
    EXPECT_FALSE(Dm->Dados_NCM(QStringLiteral("x"), 0));
    EXPECT_FALSE(Dm->Dados_Produto_Aliquota(-1, QStringLiteral("SP")));
    Dm->Dados_CST();
    Dm->Dados_CFOP();
    Dm->Dados_CSTPISCOFINS();
    Dm->Dados_Cest(QStringLiteral("0101"));
    Dm->Dados_ContatoAux();
    Dm->Dados_CliFor(QStringLiteral("C"));
    EXPECT_FALSE(Dm->Dados_DocECF(0, 1, QStringLiteral("001")));
    EXPECT_EQ(Dialogs.Shown().size(), 0);
}

TEST_F(DmVarnelTest, StateNames) {
    // The match is exact: an unknown code, an empty one and lower-case "sp" give an empty name,
    // not an error.
    const std::pair<const char *, const char *> casos[] = {
        {"RO", "RONDONIA"}, {"TO", "TOCANTIS"}, {"SP", "SAO PAULO"}, {"DF", "DISTRITO FEDERAL"},
        {"XX", ""},         {"", ""},           {"sp", ""}};
    for (const auto &[uf, nome] : casos)
        EXPECT_EQ(TDmVarnel::retorna_Descricao(QLatin1String(uf)), QLatin1String(nome)) << uf;
}

TEST_F(DmVarnelTest, GeraUFStoresEachCodeWithItsName) {
    Dm->Gera_UF({QStringLiteral("RO"), QStringLiteral("ZZ")});
    EXPECT_EQ(Scalar(QStringLiteral("select descricao from uf where uf = 'RO'")).toString(),
              QStringLiteral("RONDONIA"));
    // The count comes first because a missing row would also read as an empty string in the next
    // check.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from uf where uf = 'ZZ'")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select coalesce(descricao, '') from uf where uf = 'ZZ'")).toString(),
              QString());
}

// Over the municipality list the till ships.
TEST_F(DmVarnelTest, CodCidadeByMunicipalityCodeUsesItsLastFiveDigits) {
    // The flag picks the key: true takes a municipality code, here 3550308 cut to 50308, and false
    // a state abbreviation.
    EXPECT_TRUE(Dm->Dados_CodCidade(QStringLiteral("3550308"), true));
    EXPECT_EQ(Dm->CdsCodCidade->FieldByName(QStringLiteral("MUNICIPIO"))->AsString(),
              QStringLiteral("São Paulo"));
    EXPECT_EQ(Dm->CdsCodCidade->FieldByName(QStringLiteral("UF_SIGLA"))->AsString(), QStringLiteral("SP"));
    EXPECT_TRUE(Dm->Dados_CodCidade(QStringLiteral("SP"), false));
    EXPECT_EQ(Dm->CdsCodCidade->RecordCount(), 645);
    EXPECT_FALSE(Dm->Dados_CodCidade(QStringLiteral("3550309"), true));
}

TEST_F(DmVarnelTest, AControlRowTakesTheTerminalCountersAndItsDigest) {
    // Set before Append, because the new row copies the terminal's values at that moment.
    Dm->PAFECF->gCOO = 12;
    Dm->PAFECF->gGNF = 3;
    Dm->PAFECF->gCaixa = QStringLiteral("002");
    Clock.Set(EncodeDate(2026, 12, 16) + EncodeTime(10, 30, 0, 0));
    Dm->CdsControleDoc->Append();
    TClientDataSet *c = Dm->CdsControleDoc;
    EXPECT_EQ(c->FieldByName(QStringLiteral("COO"))->AsInteger(), 12);
    EXPECT_EQ(c->FieldByName(QStringLiteral("CAIXA"))->AsString(), QStringLiteral("002"));
    EXPECT_EQ(c->FieldByName(QStringLiteral("IDEMPRESA"))->AsInteger(), 1);
    // The clock stands at 10:30, but DATA holds the bare day, which lets the one-day period below
    // match it.
    EXPECT_DOUBLE_EQ(c->FieldByName(QStringLiteral("DATA"))->AsDateTime(), EncodeDate(2026, 12, 16));
    c->FieldByName(QStringLiteral("SIGLA"))->SetAsString(QStringLiteral("RG"));
    ASSERT_TRUE(GravaTransacao(c)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const int id = c->FieldByName(QStringLiteral("ID"))->AsInteger();
    const QString esperado = DigestoEsperado(c);
    EXPECT_EQ(
        Scalar(QStringLiteral("select md5registro from controledocecf where id = %1").arg(id)).toString(),
        esperado);
    ASSERT_TRUE(Dm->Dados_DocECF(id));
    EXPECT_TRUE(Dm->Dados_DocECF(EncodeDate(2026, 12, 16), EncodeDate(2026, 12, 16), QStringLiteral("002")));
    // Same day, other terminal: the period search also filters by CAIXA.
    EXPECT_FALSE(Dm->Dados_DocECF(EncodeDate(2026, 12, 16), EncodeDate(2026, 12, 16), QStringLiteral("001")));
}
