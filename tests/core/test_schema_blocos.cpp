#include "uConstantes.h"
#include "uLayoutTabelas.h"

#include <gtest/gtest.h>
#include <QSet>

// Blocks 5 to 63 and 72 to 82 as the system numbers them, then the terminal's own; no 64 to 71.
TEST(SchemaBlocos, NumberedInOrderWithoutTheGap) {
    QList<int> numeros;
    for (const auto &bloco : BlocosAtualizacao())
        numeros << bloco.Numero;
    QList<int> esperados;
    for (int n = 5; n <= 63; ++n)
        esperados << n;
    for (int n = 72; n <= UltimoBlocoAtualizacao(); ++n)
        esperados << n;
    EXPECT_EQ(numeros, esperados);
    EXPECT_EQ(UltimoBlocoAtualizacao(), 92);
}

// A block interrupted before its last statement runs again, so each block ends by storing its own number.
TEST(SchemaBlocos, EveryBlockEndsWithItsVersionStatement) {
    for (const auto &bloco : BlocosAtualizacao()) {
        ASSERT_FALSE(bloco.Comandos.empty()) << bloco.Numero;
        EXPECT_EQ(QString::fromUtf8(bloco.Comandos.back()),
                  QStringLiteral("UPDATE VERSAO SET ID = %1;").arg(bloco.Numero));
        for (const char *comando : bloco.Comandos)
            EXPECT_FALSE(QString::fromUtf8(comando).contains(QLatin1String("SET TERM"), Qt::CaseInsensitive))
                << bloco.Numero;
    }
}

TEST(SchemaBlocos, TechnicalContactBecomesQuotedLiteralsCutToTheirColumns) {
    TResponsavelTecnico resp{QStringLiteral("123456789012345678"), QStringLiteral("Suporte D'Ávila"),
                             QStringLiteral("a@b.c"), QStringLiteral("11 5555-0000"),
                             QStringLiteral("{RESPTEC_CNPJ}'sealed")};
    const QString texto = MontaComandoAtualizacao(
        "UPDATE CONFIG SET RESPTEC_CNPJ = {RESPTEC_CNPJ}, RESPTEC_CONTATO = {RESPTEC_CONTATO}, "
        "RESPTEC_EMAIL = {RESPTEC_EMAIL}, RESPTEC_FONE = {RESPTEC_FONE}, RESPTEC_HASHCSRT = "
        "{RESPTEC_HASHCSRT};",
        resp);
    EXPECT_EQ(texto,
              QStringLiteral("UPDATE CONFIG SET RESPTEC_CNPJ = '12345678901234', "
                             "RESPTEC_CONTATO = 'Suporte D''Ávila', RESPTEC_EMAIL = 'a@b.c', "
                             "RESPTEC_FONE = '11 5555-0000', RESPTEC_HASHCSRT = '{RESPTEC_CNPJ}''sealed';"));
    EXPECT_EQ(MontaComandoAtualizacao("UPDATE VERSAO SET ID = 5;", {}),
              QStringLiteral("UPDATE VERSAO SET ID = 5;"));
}

// The datasets' field lists: the counts the record layouts are known by, names unique within a table.
TEST(SchemaLayouts, DatasetFieldCountsAndUniqueNames) {
    const struct {
        const char *tabela;
        int campos;
    } casos[] = {{"ZELIMO", 108},     {"ZELIMO_ITENS", 54},   {"ZELIMO_FORMAPAG", 17}, {"PRODUTOS", 59},
                 {"CONFIG", 134},     {"DADOS_TECNICOS", 21}, {"CONTATO", 39},         {"EMPRESA", 35},
                 {"REGISTRO60M", 15}, {"REGISTRO60A", 12},    {"CONTROLEDOCECF", 11},  {"CAIXA", 13},
                 {"CAIXA_MOV", 11}};
    for (const auto &caso : casos) {
        const TLayoutTabela *layout = LayoutTabela(QString::fromLatin1(caso.tabela));
        ASSERT_NE(layout, nullptr) << caso.tabela;
        int doDataset = 0;
        for (const auto &c : layout->Campos)
            doDataset += c.Dataset() ? 1 : 0;
        EXPECT_EQ(doDataset, caso.campos) << caso.tabela;
    }
    for (const auto &layout : LayoutsTabelas()) {
        QSet<QString> nomes;
        for (const auto &c : layout.Campos)
            nomes.insert(QString::fromLatin1(c.Nome));
        EXPECT_EQ(qsizetype(nomes.size()), qsizetype(layout.Campos.size())) << layout.Tabela;
    }
    EXPECT_EQ(LayoutTabela(QStringLiteral("zelimo_itens")), LayoutTabela(QStringLiteral("ZELIMO_ITENS")));
    EXPECT_EQ(LayoutTabela(QStringLiteral("NAO_EXISTE")), nullptr);
    const TCampoTabela *status =
        CampoTabela(*LayoutTabela(QStringLiteral("ZELIMO")), QStringLiteral("status_conting_srv"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->Obrigatorio());
    EXPECT_EQ(status->Tamanho, 1);
}

// The dataset declaration of a table from its layout: order, kinds, widths and flags.
TEST(SchemaLayouts, DatasetFieldsFromTheLayout) {
    const TFieldDefs zelimo = CamposDataset(QStringLiteral("ZELIMO"));
    ASSERT_EQ(zelimo.size(), 108u);
    EXPECT_EQ(zelimo.front().Name, QStringLiteral("ID"));
    EXPECT_EQ(zelimo.front().Flags, unsigned(fdRequired | fdKey));
    // The dataset order, not the table's: the contingency status comes after the three session columns.
    EXPECT_EQ(zelimo[100].Name, QStringLiteral("STATUS_CONTING_SRV"));
    EXPECT_EQ(zelimo[100].DataType, ftString); // CHAR counts in the record digest as text
    EXPECT_EQ(zelimo[100].Size, 1);
    EXPECT_EQ(zelimo[100].Flags, unsigned(fdRequired));
    EXPECT_EQ(zelimo[104].Name, QStringLiteral("ID_PROMOCAO"));
    EXPECT_EQ(zelimo[104].DataType, ftLargeint);
    const TFieldDefs produtos = CamposDataset(QStringLiteral("PRODUTOS"));
    ASSERT_EQ(produtos.size(), 59u);
    EXPECT_EQ(produtos[57].Name, QStringLiteral("PERC_FCP"));
    EXPECT_EQ(produtos[57].DataType, ftSingle);
    const TFieldDefs usuarios = CamposDataset(QStringLiteral("USUARIOS"));
    EXPECT_EQ(usuarios[2].Size, 256);                              // room for the salted hash
    EXPECT_EQ(CamposDataset(QStringLiteral("CAIXA")).size(), 13u); // SINCRONIZADO is not a dataset field
    EXPECT_EQ(CamposDataset(QStringLiteral("CONTATO"))[28].DataType, ftMemo);
    EXPECT_TRUE(CamposDataset(QStringLiteral("NAO_EXISTE")).empty());
}
