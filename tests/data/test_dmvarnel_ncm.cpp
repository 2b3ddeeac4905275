// The tax-burden import and the taxes of a zelimo by its delivery state.
#include "DmVarnelTest.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>

namespace {

// Runs two jobs of the data module on the test database. The import reads a semicolon-separated
// rate file, chosen through OpenDialog1, into ncm while that table is empty, and either takes the
// file or refuses it whole with one message. The tax calculation looks up the product's rate for
// the zelimo's delivery state, writes the taxes on its item and carries the totals to the zelimo.
// The cases seed a file or rows, make the call and read the columns back, so the expected amounts
// follow from the seeded figures.
const QByteArray cCabecalho = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                              "vigenciainicio;vigenciafim;chave;versao;fonte\r\n";

} // namespace

class ImportaNCMTest : public DmVarnelTest {
protected:
    // The chooser answers this file and counts its calls.
    void Arquivo(const QByteArray &conteudo) {
        ASSERT_TRUE(Folder.Write(QStringLiteral("ibpt.csv"), conteudo));
        const QString caminho = Folder.Path(QStringLiteral("ibpt.csv"));
        // The path is captured by value because the module calls this after the helper has
        // returned; the count goes to the fixture through this.
        Dm->OpenDialog1 = [this, caminho] {
            ++Escolhas;
            return caminho;
        };
    }
    int Linhas() { return Scalar(QStringLiteral("select count(*) from ncm")).toInt(); }
    // Tells an import that never asked for a file from one that asked and imported nothing.
    int Escolhas = 0;
};

TEST_F(ImportaNCMTest, AnEmptyTableIsFilledFromTheChosenFile) {
    // Longer than the 512 characters expected back in DESCRICAO, so the cut can be seen.
    const QString longa = QString(600, QLatin1Char('x'));
    // ToAnsi writes the ç of "raça" as a single Windows-1252 byte, so the description read back
    // also proves the decoding.
    Arquivo(ToAnsi(QString::fromUtf8(cCabecalho) +
                   QStringLiteral("01012100;;0;Reprodutores de raça pura;4.20;6.30;18.00;0.00;;;;;\r\n"
                                  "22030000;01;0;Cervejas de malte;13.45;15.45;25.00;0.50;;;;;\r\n"
                                  "22030000;01;0;Repetida;1;1;1;1;;;;;\r\n"
                                  "0107;;2;%1;12.5;0;0;2.5;;;;;\r\n")
                       .arg(longa)));
    // The operator is told how many classifications came in (the repeated one is not among them).
    Dialogs.ExpectBox(QStringLiteral("Tabela do IBPT importada: 3 classificações fiscais (NCM)."))
        .WithIcon(mtInformation);
    Dm->ImportaDadosTabelaNCM();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Escolhas, 1);
    // Four data lines give three rows: code 22030000 with exception 01 comes twice and counts
    // once.
    EXPECT_EQ(Linhas(), 3);
    // An empty exception column is stored as 0, which is the key to ask for.
    ASSERT_TRUE(Dm->Dados_NCM(QStringLiteral("01012100"), 0));
    EXPECT_EQ(Dm->CdsNCM->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
              QStringLiteral("Reprodutores de raça pura"));
    EXPECT_DOUBLE_EQ(Dm->CdsNCM->FieldByName(QStringLiteral("ALIQ_NACIONAL"))->AsFloat(), 4.2);
    EXPECT_DOUBLE_EQ(Dm->CdsNCM->FieldByName(QStringLiteral("ALIQ_ESTADUAL"))->AsFloat(), 18);
    // Exception "01" becomes the number 1. The description and the 0.50 rate show that the first
    // of the repeated lines is kept, not "Repetida" with its 1.
    ASSERT_TRUE(Dm->Dados_NCM(QStringLiteral("22030000"), 1));
    EXPECT_EQ(Dm->CdsNCM->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
              QStringLiteral("Cervejas de malte"));
    EXPECT_DOUBLE_EQ(Dm->CdsNCM->FieldByName(QStringLiteral("ALIQ_MUNICIPAL"))->AsFloat(), 0.5);
    // The code is text: the short 0107 keeps its leading zero. Its tipo, 2, lands in TABELA.
    ASSERT_TRUE(Dm->Dados_NCM(QStringLiteral("0107"), 0));
    EXPECT_EQ(Dm->CdsNCM->FieldByName(QStringLiteral("TABELA"))->AsInteger(), 2);
    EXPECT_EQ(Dm->CdsNCM->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), longa.left(512));

    // The next start finds the table filled and shows no dialog.
    Dm->ImportaDadosTabelaNCM();
    EXPECT_EQ(Escolhas, 1);
    EXPECT_EQ(Dialogs.Shown().size(), 1);
}

// A file the import cannot read is refused whole, with the line and the reason; nothing is imported, and the
// next login offers the import again. No file chosen says nothing.
TEST_F(ImportaNCMTest, AFileItCannotReadIsRefusedWithTheLineAndTheReason) {
    const struct {
        const char *Nome;
        QByteArray Conteudo;
        // The middle of the message, between the fixed opening and the closing sentence. It holds
        // accents, hence fromUtf8 below.
        const char *Motivo;
    } casos[] = {
        {"exception",
         cCabecalho + "01012100;;0;Reprodutores;4.20;6.30;18.00;0.00\r\n"
                      "01012900;1A;0;Outros;4.20;6.30;18.00;0.00\r\n",
         "Linha 3 do arquivo: exceção \"1A\" inválida."},
        {"rate", cCabecalho + "01012100;;0;Reprodutores;4,2x;6.30;18.00;0.00\r\n",
         "Linha 2 do arquivo: alíquota inválida."},
        {"columns", cCabecalho + "01012100;;0;Reprodutores;4.20\r\n", "Linha 2 do arquivo: faltam colunas."},
        // Two codes alike in their first ten characters would be one key once cut to the column.
        {"code longer than its column",
         cCabecalho + "0101210000;;0;Reprodutores;4.20;6.30;18.00;0.00\r\n"
                      "01012100001;;0;Outros;4.20;6.30;18.00;0.00\r\n"
                      "01012100002;;0;Mais outros;4.20;6.30;18.00;0.00\r\n",
         "Linha 3 do arquivo: código \"01012100001\" com mais de 10 caracteres."},
        {"not a table", QByteArray("%PDF-1.4 binary\r\n"), "Linha 1 do arquivo: faltam colunas."},
        {"header only", cCabecalho, "o arquivo não traz nenhuma classificação."},
    };
    // The cases share one database: each refusal must leave ncm empty, or the next call would not
    // ask for a file.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        Arquivo(c.Conteudo);
        Dialogs
            .ExpectBox(QStringLiteral("A tabela do IBPT não foi importada: ") + QString::fromUtf8(c.Motivo) +
                       QStringLiteral(" Nenhuma classificação foi importada."))
            .WithIcon(mtWarning);
        Dm->ImportaDadosTabelaNCM();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Linhas(), 0);
        EXPECT_FALSE(Dm->CdsNCM->Active());
    }
    // Checked before OpenDialog1 is replaced, since the later choosers do not count their calls.
    EXPECT_EQ(Escolhas, int(std::size(casos)));
    // A file that went away between the choice and the reading.
    Dm->OpenDialog1 = [this] { return Folder.Path(QStringLiteral("sumiu.csv")); };
    Dialogs.ExpectBox(QStringLiteral("A tabela do IBPT não foi importada: não foi possível abrir o arquivo "))
        .Containing();
    Dm->ImportaDadosTabelaNCM();
    Dialogs.VerifyAllShown();
    // An empty path stands for a chooser closed without a file.
    Dm->OpenDialog1 = [] { return QString(); };
    const auto vistos = Dialogs.Shown().size();
    Dm->ImportaDadosTabelaNCM();
    EXPECT_EQ(Linhas(), 0);
    EXPECT_EQ(Dialogs.Shown().size(), vistos);
}

// ---- Taxes by delivery state -----------------------------------------------------------------------------

class TributoZelimoTest : public DmVarnelTest {
protected:
    // The base set-up runs first, since the inserts need its database. Every case then starts with
    // product 10 on one open item worth 100, delivered to SP, and adds the rate rows it needs.
    void SetUp() override {
        DmVarnelTest::SetUp();
        // On an item of 100 each of these rates equals its amount, and the third decimal of 3.333
        // shows whether IPI gets rounded.
        Exec(QStringLiteral("insert into produtos (id, descricao, ativo, edita_desc_zel, bens_consumo, "
                            "prod_componente, produto_pai, mva, aliquota_pis, aliquota_cofins, aliquota_ipi) "
                            "values (10, 'REFRIGERANTE', 'T', 'F', 'N', 'N', 'F', 40, 1.65, 7.6, 3.333)"));
        Exec(QStringLiteral(
            "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, "
            "status_conting_srv, uf_end_entrega) values (1, '0000000001', 0, 0, 0, 1, 'P', 'SP')"));
        Exec(QStringLiteral(
            "insert into zelimo_itens (id, idzelimo, idproduto, num_item, valor_total, cancelado) "
            "values (1, 1, 10, 1, 100, 'N')"));
    }
    double Item(const char *coluna) {
        return Scalar(QStringLiteral("select %1 from zelimo_itens where id = 1").arg(QLatin1String(coluna)))
            .toDouble();
    }
    double Zelimo(const char *coluna) {
        return Scalar(QStringLiteral("select %1 from zelimo where id = 1").arg(QLatin1String(coluna)))
            .toDouble();
    }
    QString Texto(const char *sql) { return Scalar(QLatin1String(sql)).toString().trimmed(); }
};

TEST_F(TributoZelimoTest, TaxSubstitutionMovesTheRateToTheSTBase) {
    Exec(QStringLiteral("insert into produto_aliquota (id, idproduto, uf, cst, cfop, aliquota, reducao_base) "
                        "values (1, 10, 'SP', '060', '5405', 18, 0)"));
    ASSERT_TRUE(Dm->CalcularTributoZelimo(1, QStringLiteral("060"), QStringLiteral("5405")));
    EXPECT_DOUBLE_EQ(Item("valor_icms"), 0);
    EXPECT_DOUBLE_EQ(Item("aliq_icms"), 0);
    EXPECT_DOUBLE_EQ(Item("aliq_icms_st"), 18);
    // The margin is added to the item's value: 100 + 40 % = 140. The 18 % is then taken on that,
    // giving 25.2, while the item's own ICMS stays at 0.
    EXPECT_DOUBLE_EQ(Item("base_icms_st"), 140);
    EXPECT_NEAR(Item("valor_icms_st"), 25.2, 1e-9);
    EXPECT_DOUBLE_EQ(Item("mva"), 40);
    EXPECT_NEAR(Item("valor_pis"), 1.65, 1e-9);
    EXPECT_NEAR(Item("valor_cofins"), 7.6, 1e-9);
    // Two decimals would give 3.33, which this tolerance rejects.
    EXPECT_NEAR(Item("valor_ipi"), 3.333, 1e-12); // not rounded
    EXPECT_EQ(Texto("select cst from zelimo_itens where id = 1"), QStringLiteral("060"));
    EXPECT_EQ(Texto("select cfop from zelimo_itens where id = 1"), QStringLiteral("5405"));
    EXPECT_NEAR(Zelimo("valor_icms_st"), 25.2, 1e-9);
    EXPECT_DOUBLE_EQ(Zelimo("base_icms_st"), 140);
    EXPECT_EQ(Texto("select cfop from zelimo where id = 1"), QStringLiteral("5405"));
}

TEST_F(TributoZelimoTest, ATaxedLineAndTheZelimoTotalsLeaveCancelledLinesOut) {
    Exec(QStringLiteral("insert into produto_aliquota (id, idproduto, uf, cst, cfop, aliquota, reducao_base) "
                        "values (1, 10, 'SP', '000', '5102', 18, 10)"));
    // A cancelled line of 50: were it counted, the zelimo would show a base of 150 and a tax of
    // 27.
    Exec(
        QStringLiteral("insert into zelimo_itens (id, idzelimo, idproduto, num_item, valor_total, cancelado) "
                       "values (2, 1, 10, 2, 50, 'S')"));
    ASSERT_TRUE(Dm->CalcularTributoZelimo(1, QStringLiteral("000"), QStringLiteral("5102")));
    EXPECT_DOUBLE_EQ(Item("aliq_icms"), 18);
    EXPECT_DOUBLE_EQ(Item("base_icms"), 100);
    EXPECT_DOUBLE_EQ(Item("valor_icms"), 18);
    EXPECT_DOUBLE_EQ(Item("reducao_base"), 10);
    // The product still has its mva of 40, but CST 000 leaves the substitution at zero.
    EXPECT_DOUBLE_EQ(Item("valor_icms_st"), 0);
    EXPECT_DOUBLE_EQ(Zelimo("valor_icms"), 18);
    EXPECT_DOUBLE_EQ(Zelimo("base_icms"), 100);
}

TEST_F(TributoZelimoTest, NoRowForTheStateGivesZerosAndEmptyCodes) {
    // Three ways to find no rate: a state without a row, no state at all (stored as null), and a
    // value with a quote, cut to S' to fit two characters.
    for (const char *estado : {"SP", "", "S'P"}) {
        // The row goes in again with id 1 on each round, so the earlier one has to go first.
        Exec(QStringLiteral("delete from produto_aliquota"));
        Exec(QStringLiteral(
            "insert into produto_aliquota (id, idproduto, uf, cst, cfop, aliquota, reducao_base) "
            "values (1, 10, 'RJ', '000', '5102', 18, 0)"));
        Exec(QStringLiteral("update zelimo set uf_end_entrega = %1 where id = 1")
                 .arg(*estado ? QuotedStr(QString::fromLatin1(estado).left(2)) : QStringLiteral("null")));
        // A missing rate is not a failure: the call succeeds and writes zeros.
        ASSERT_TRUE(Dm->CalcularTributoZelimo(1, QString(), QString())) << estado;
        EXPECT_DOUBLE_EQ(Item("valor_icms"), 0) << estado;
        EXPECT_DOUBLE_EQ(Item("aliq_icms"), 0) << estado;
        EXPECT_DOUBLE_EQ(Item("valor_icms_st"), 0) << estado;
        EXPECT_EQ(Texto("select coalesce(cst, '') from zelimo_itens where id = 1"), QString()) << estado;
        EXPECT_EQ(Texto("select coalesce(cfop, '') from zelimo_itens where id = 1"), QString()) << estado;
        // PIS comes from the product, so it does not depend on the state's row.
        EXPECT_NEAR(Item("valor_pis"), 1.65, 1e-9) << estado;
    }
    // A state value is a parameter, quotes included.
    EXPECT_FALSE(Dm->Dados_Produto_Aliquota(10, QStringLiteral("'")));
    // Asked with an empty state, the lookup does find the RJ row, although the calculation for a
    // zelimo without a state gave zeros above.
    EXPECT_TRUE(Dm->Dados_Produto_Aliquota(10, QString()));
}
