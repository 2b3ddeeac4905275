// The cash-closing report's and the cash summary's data from a real till database.
#include "QtPrinters.h"
#include "TestClock.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECFSlips.h"

#include <gtest/gtest.h>

namespace {

class SlipFechamento : public TillDatabaseTest {};

TEST_F(SlipFechamento, ReadsPaymentsMovementsAndTopUpsOfTheSession) {
    const char *const dados[] = {
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (1, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (2, "
        "1, 1, 1, 1, 'S')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (3, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR) VALUES (1, 1, 50, 5, "
        "'DINHEIRO', 'N')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR) VALUES (2, 2, 99, 0, "
        "'DINHEIRO', 'N')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR) VALUES (3, 3, 20, 0, "
        "'CARTAO', 'N')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR) VALUES (4, 3, 10.1, "
        "0.1, 'DINHEIRO', 'N')",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (1, 7, 'VENDA', "
        "'C', 50, 1, 1)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (2, 7, 'VENDA', "
        "'C', 99, 1, 2)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (3, 7, 'VENDA', "
        "'C', 30, 1, 3)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (4, 7, "
        "'SUPRIMENTO DE CAIXA', 'C', 20, 1, 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (5, 7, 'SANGRIA "
        "DE CAIXA', 'D', 15, 1, 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (6, 8, "
        "'SUPRIMENTO DE CAIXA', 'C', 70, 1, 0)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (1, '2026-03-07', '10:00:00', '11', '999999999', 15, '1', 'R', '001', 0)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (2, '2026-03-06', '10:00:00', '11', '999999999', 40, '2', 'R', '001', 0)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (3, '2026-03-07', '10:00:00', '11', '999999999', 10, '3', 'R', '002', 2)",
        "INSERT INTO RECARGAS (ID, DATA, HORA, DDD, CELULAR, VALOR, NSU, NOME_REDE, CAIXA, TIPO_DOCUMENTO) "
        "VALUES (4, '2026-03-07', '11:00:00', '11', '999999999', 12, '4', 'R', '001', 2)",
    };
    for (const char *sql : dados)
        Exec(QString::fromLatin1(sql));
    const auto d =
        Slips::LeDadosFechamento(TillConnection, 7, QStringLiteral("001"), TestClock::At(2026, 3, 7));
    ASSERT_EQ(d.Formas.size(), 2);
    EXPECT_EQ(d.Formas[0].Descricao, "CARTAO");
    EXPECT_DOUBLE_EQ(d.Formas[0].Valor, 20);
    EXPECT_EQ(d.Formas[1].Descricao, "DINHEIRO");
    EXPECT_DOUBLE_EQ(d.Formas[1].Valor, 55); // 50 - 5 + 10.1 - 0.1; the cancelled zelimo stays out
    ASSERT_EQ(d.Registros.size(), 2);
    EXPECT_EQ(d.Registros[0].Descricao, "SANGRIA DE CAIXA");
    EXPECT_DOUBLE_EQ(d.Registros[0].Valor, 15);
    EXPECT_EQ(d.Registros[1].Descricao, "SUPRIMENTO DE CAIXA");
    EXPECT_DOUBLE_EQ(d.Registros[1].Valor, 20);
    ASSERT_EQ(d.Recargas.size(), 2);
    EXPECT_EQ(d.Recargas[0].Tipo, 0);
    EXPECT_DOUBLE_EQ(d.Recargas[0].Valor, 15);
    EXPECT_EQ(d.Recargas[1].Tipo, 2);
    EXPECT_DOUBLE_EQ(d.Recargas[1].Valor, 12);
}

// The operator's day: sessions 7 and 9 are his (9 opened the day before), 8 another operator's. Supplies and
// withdrawals are tied to no zelimo, with 0 or nothing in the column.
TEST_F(SlipFechamento, CashSummaryReadsTheDayOfTheOperator) {
    const char *const dados[] = {
        "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, IDEMPRESA, CAIXA, IDOPERADOR, FECHADO) VALUES (7, "
        "'2026-03-07', 3, 1, '001', 1, 'N')",
        "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, IDEMPRESA, CAIXA, IDOPERADOR, FECHADO) VALUES (8, "
        "'2026-03-07', 4, 1, '002', 1, 'N')",
        "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, IDEMPRESA, CAIXA, IDOPERADOR, FECHADO) VALUES (9, "
        "'2026-03-06', 3, 1, '001', 1, 'S')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (1, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (2, "
        "1, 1, 1, 1, 'S')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (3, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (4, "
        "1, 1, 1, 1, 'N')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (1, 1, 50, 5, 'Dinheiro', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO, "
        "NSU_DOC) VALUES (2, 1, 20, 0, 'CARTAO', 'N', 2, '123')",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (3, 2, 99, 0, 'DINHEIRO', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (4, 3, 40, 0, 'DINHEIRO', 'N', 0)",
        "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) "
        "VALUES (5, 4, 7, 0, 'DINHEIRO', 'N', 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (1, 7, 'VENDA', "
        "'C', 65, 3, 1)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (2, 7, 'VENDA', "
        "'C', 99, 3, 2)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (3, 8, 'VENDA', "
        "'C', 40, 4, 3)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (4, 9, 'VENDA', "
        "'C', 7, 3, 4)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (5, 7, "
        "'SUPRIMENTO DE CAIXA', 'C', 20, 3, NULL)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (6, 7, "
        "'SUPRIMENTO DE CAIXA', 'C', 10, 3, 0)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (7, 7, "
        "'SANGRIA DE CAIXA', 'D', 15, 3, NULL)",
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, DC, VALOR, IDFUNC, IDZELIMO) VALUES (8, 8, "
        "'SUPRIMENTO DE CAIXA', 'C', 70, 4, NULL)",
    };
    for (const char *sql : dados)
        Exec(QString::fromLatin1(sql));
    const TDateTime dia = TestClock::At(2026, 3, 7);
    const auto d = Slips::LeDadosResumo(TillConnection, dia, 3);
    ASSERT_EQ(d.Resumo.size(), 4);
    const struct {
        const char *descricao;
        double valor;
        const char *referente;
    } esperado[] = {{"CARTAO", 20, "VENDAS"},
                    {"DINHEIRO", 45, "VENDAS"},
                    {"ENTRADAS DE CAIXA", 30, "SUPRIMENTOS"},
                    {"SAIDAS DE CAIXA", 15, "SANGRIAS"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.Resumo[i].Descricao, QLatin1String(esperado[i].descricao));
        EXPECT_DOUBLE_EQ(d.Resumo[i].Valor, esperado[i].valor);
        EXPECT_EQ(d.Resumo[i].Referente, QLatin1String(esperado[i].referente));
    }
    ASSERT_EQ(d.Cartoes.size(), 1);
    EXPECT_EQ(d.Cartoes[0].NsuDoc, "123");
    EXPECT_DOUBLE_EQ(d.Cartoes[0].Valor, 20);
    const QByteArray texto = Slips::ResumoCaixa(0, dia, "MARIA", "MARIA", d.Resumo, d.Cartoes);
    EXPECT_TRUE(texto.contains("TOTAL DE DINHEIRO EM CAIXA:    60,00\r\n")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("ENTRADAS DE CAI    30,00  SUPRIMENTOS\r\n")) << texto.toStdString();

    // An operator with no session that day: no rows, so the summary has neither table.
    EXPECT_TRUE(Slips::LeDadosResumo(TillConnection, dia, 5).Resumo.isEmpty());
    // The closing report of session 7 lists supplies with 0 or nothing as their zelimo.
    const auto f = Slips::LeDadosFechamento(TillConnection, 7, QStringLiteral("001"), dia);
    ASSERT_EQ(f.Registros.size(), 2);
    EXPECT_EQ(f.Registros[1].Descricao, "SUPRIMENTO DE CAIXA");
    EXPECT_DOUBLE_EQ(f.Registros[1].Valor, 30);
}

} // namespace
