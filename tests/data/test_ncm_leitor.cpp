// The reader of the IBPT tax-burden file: layout, encodings, the header line and the refusals.
#include "uDmVarnel.h"
#include "Win1252.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray cCabecalho = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                              "vigenciainicio;vigenciafim;chave;versao;fonte\r\n";

QString Grava(const QTemporaryDir &dir, const QByteArray &conteudo) {
    const QString caminho = dir.filePath(QStringLiteral("ibpt.csv"));
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    return caminho;
}

} // namespace

TEST(LeTabelaIBPT, ReadsTheEightValuesOfEachRecord) {
    QTemporaryDir dir;
    const QByteArray linhas =
        cCabecalho + "01012100;;0;Reprodutores de raça pura;4.20;6.30;18.00;0.00;01/01/2026;30/06/2026;"
                     "A1B2C3;26.1.A;IBPT\r\n"
                     "22030000;01;0;Cervejas de malte;13.45;15.45;25.00;0.50;;;;;\r\n"
                     "\r\n"
                     "0107;;2;Serviço de informática;12.5;0;0;2,5;;;;;\r\n";
    QList<TDmVarnel::TRegistroIBPT> registros;
    ASSERT_TRUE(TDmVarnel::LeTabelaIBPT(Grava(dir, ToAnsi(QString::fromUtf8(linhas))), registros));
    ASSERT_EQ(registros.size(), 3);
    EXPECT_EQ(registros[0].Codigo, QStringLiteral("01012100"));
    EXPECT_EQ(registros[0].Excecao, QString());
    EXPECT_EQ(registros[0].Tabela, 0);
    EXPECT_EQ(registros[0].Descricao, QStringLiteral("Reprodutores de raça pura"));
    EXPECT_DOUBLE_EQ(registros[0].AliqNacional, 4.2);
    EXPECT_DOUBLE_EQ(registros[0].AliqImportacao, 6.3);
    EXPECT_DOUBLE_EQ(registros[0].AliqEstadual, 18.0);
    EXPECT_DOUBLE_EQ(registros[0].AliqMunicipal, 0.0);
    EXPECT_EQ(registros[1].Excecao, QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(registros[1].AliqMunicipal, 0.5);
    EXPECT_EQ(registros[2].Tabela, 2);
    EXPECT_EQ(registros[2].Descricao, QStringLiteral("Serviço de informática"));
    EXPECT_DOUBLE_EQ(registros[2].AliqMunicipal, 2.5);
}

TEST(LeTabelaIBPT, AcceptsUtf8AndQuotedFields) {
    QTemporaryDir dir;
    const QByteArray linhas =
        "\xEF\xBB\xBF" + cCabecalho + "01012100;;0;\"Açúcar; \"\"cristal\"\"\";1;2;3;4\n";
    QList<TDmVarnel::TRegistroIBPT> registros;
    ASSERT_TRUE(TDmVarnel::LeTabelaIBPT(Grava(dir, linhas), registros));
    ASSERT_EQ(registros.size(), 1);
    EXPECT_EQ(registros[0].Descricao, QStringLiteral("Açúcar; \"cristal\""));
}

// The code is the table's key of 10 characters: one of 10 is read whole, a longer one is refused at its line.
TEST(LeTabelaIBPT, ACodeKeepsToItsColumn) {
    QTemporaryDir dir;
    QList<TDmVarnel::TRegistroIBPT> registros;
    QString falha;
    ASSERT_TRUE(TDmVarnel::LeTabelaIBPT(
        Grava(dir, cCabecalho + "  0101210012  ;;0;Reprodutores;4.20;6.30;18.00;0.00\r\n"), registros,
        &falha))
        << falha.toStdString();
    ASSERT_EQ(registros.size(), 1);
    EXPECT_EQ(registros[0].Codigo, QStringLiteral("0101210012"));
    EXPECT_FALSE(TDmVarnel::LeTabelaIBPT(Grava(dir, cCabecalho + "0101210012;;0;Reprodutores;1;1;1;1\r\n"
                                                                 "01012100123;;0;Outros;1;1;1;1\r\n"),
                                         registros, &falha));
    EXPECT_TRUE(registros.isEmpty());
    EXPECT_EQ(falha, QStringLiteral("Linha 3 do arquivo: código \"01012100123\" com mais de 10 caracteres."));
}

TEST(LeTabelaIBPT, RefusesWhatItCannotRead) {
    struct Caso {
        const char *nome;
        QByteArray conteudo;
    };
    const Caso casos[] = {
        {"too few columns", cCabecalho + "01012100;;0;Reprodutores;4.20;6.30\r\n"},
        {"a rate that is no number", cCabecalho + "01012100;;0;Reprodutores;4.2x;6.30;18;0\r\n"},
        {"a kind that is no number", cCabecalho + "01012100;;N;Reprodutores;4.20;6.30;18;0\r\n"},
        {"an empty code", cCabecalho + ";;0;Reprodutores;4.20;6.30;18;0\r\n"},
        {"a rate that is not a number", cCabecalho + "01012100;;0;Reprodutores;nan;6.30;18;0\r\n"},
        {"an infinite rate", cCabecalho + "01012100;;0;Reprodutores;4.20;inf;18;0\r\n"},
        {"a negative rate", cCabecalho + "01012100;;0;Reprodutores;4.20;6.30;-50;0\r\n"},
        {"a rate above 100", cCabecalho + "01012100;;0;Reprodutores;4.20;6.30;18;1e308\r\n"},
        {"a bad rate after good lines", cCabecalho + "01012100;;0;Reprodutores;4.20;6.30;18;0\r\n"
                                                     "01012200;;0;Outros;100.01;6.30;18;0\r\n"},
    };
    for (const Caso &c : casos) {
        QTemporaryDir dir;
        QList<TDmVarnel::TRegistroIBPT> registros;
        QString falha;
        EXPECT_FALSE(TDmVarnel::LeTabelaIBPT(Grava(dir, c.conteudo), registros, &falha)) << c.nome;
        EXPECT_TRUE(registros.isEmpty()) << c.nome;
        EXPECT_TRUE(falha.startsWith(QStringLiteral("Linha "))) << c.nome << " " << falha.toStdString();
    }
    QList<TDmVarnel::TRegistroIBPT> registros;
    EXPECT_FALSE(TDmVarnel::LeTabelaIBPT(QString(), registros));
    EXPECT_FALSE(TDmVarnel::LeTabelaIBPT(QStringLiteral("/nonexistent/ibpt.csv"), registros));
}
