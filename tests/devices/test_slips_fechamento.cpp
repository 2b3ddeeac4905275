// The cash-closing report's data from a real till database.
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

} // namespace
