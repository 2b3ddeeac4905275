// The cash-closing report from a real till database: the session given by its id (never the highest one),
// the movements tied to no zelimo whether IDZELIMO is empty or 0, the cancelled zelimos only under
// "Canceladas", read back from the PDF and from the job of a named printer.
#include "CupsServer.h"
#include "Instalacao.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "DmVarnelTest.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "uRelFechamentoCaixa.h"
#include "uRelatoriosCaixa.h"
#include "ZelimoTest.h"
#include "TextoPdf.h"

#include <gtest/gtest.h>
#include <memory>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString Executa(const QString &programa, const QStringList &argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

const char *const kDados[] = {
    "INSERT INTO FUNCIONARIO (ID, NOME, ATIVO) VALUES (3, 'ANA LIMA', 'T')",
    "INSERT INTO FUNCIONARIO (ID, NOME, ATIVO) VALUES (4, 'BETO SOUZA', 'T')",
    // The session closed (till 001) and a later session of another till, which holds the highest id.
    "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, FECHADO, IDEMPRESA, CAIXA, IDOPERADOR) VALUES (5, "
    "'2026-03-07 00:00:00', 3, 'S', 1, '001', 7)",
    "INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, FECHADO, IDEMPRESA, CAIXA, IDOPERADOR) VALUES (6, "
    "'2026-03-08 00:00:00', 4, 'N', 1, '002', 8)",
    // Zelimos 1 to 5 sold in session 5 (2 cancelled afterwards), 6 in session 6.
    "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (1, 1, "
    "1, 1, "
    "1, 'N')",
    "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (2, 1, "
    "1, 1, "
    "1, 'S')",
    "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (3, 1, "
    "1, 1, "
    "1, 'N')",
    "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (4, 1, "
    "1, 1, "
    "1, NULL)",
    "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (5, 1, "
    "1, 1, "
    "1, 'N')",
    "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, CANCELADO) VALUES (6, 1, "
    "1, 1, "
    "1, 'N')",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(1, 1, 50, 5, "
    "'DINHEIRO', 'N', 0)",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(2, 1, 10.1, 0.1, "
    "'Dinheiro', 'N', 0)",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(3, 2, 99, 0, "
    "'DINHEIRO', 'N', 0)",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_TEF) VALUES (4, 3, "
    "20, "
    "0, 'CARTAO', 'S', 'credito')",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_TEF) VALUES (5, 4, "
    "15, "
    "0, 'CARTAO', 'S', 'DEBITO')",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(6, 5, 12, 0, "
    "'PIX', "
    "'N', 8)",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(7, 5, 8, 0, "
    "'TICKET', 'N', 4)",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(8, 5, 7, 0, "
    "'PICPAY', 'N', 1)",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(9, 5, 3, NULL, "
    "'OUTROS', 'N', 6)",
    "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, DESCRICAO, VINCULAR, TIPO_DOCUMENTO) VALUES "
    "(10, 6, 1000, 0, "
    "'DINHEIRO', 'N', 0)",
    // Sale movements.
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (1, 5, "
    "'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 55, 3, 1)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (2, 5, "
    "'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 99, 3, 2)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (3, 5, "
    "'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 20, 3, 3)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (4, 5, "
    "'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 15, 3, 4)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (5, 5, "
    "'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 30, 3, 5)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (6, 6, "
    "'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 1000, 4, 6)",
    // Movements tied to no zelimo: empty (as the system books them) and 0 (older rows).
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (7, 5, "
    "'SUPRIMENTO DE CAIXA', 'MOVIMENTO', 'C', 20, 3, NULL)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (8, 5, "
    "'SUPRIMENTO DE CAIXA', 'MOVIMENTO', 'C', 30, 3, 0)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (9, 5, "
    "'SANGRIA DE CAIXA', 'MOVIMENTO', 'D', 15, 3, 0)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (10, 5, "
    "'SANGRIA DE CAIXA', 'MOVIMENTO', 'D', 10, 3, NULL)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (11, 5, "
    "'CREDITO CONTA CORRENTE', 'SERVICO', 'C', 25, 3, NULL)",
    "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, IDZELIMO) VALUES (12, 6, "
    "'SUPRIMENTO DE CAIXA', 'MOVIMENTO', 'C', 70, 4, NULL)",
};

// Session 5: cash 50 - 5 + 10.1 - 0.1; entries 20 + 30 + 25; withdrawals 15 + 10;
// cash in the till 55 - (25 - 75); sales 20 + 15 + 12 + 8 + 7 + 3 + 60.1 - 5.1.
const QStringList kLinhasSessao5 = {
    "Relatório Resumo Caixa - Resumido",
    "Data: 07/03/2026",
    "Operador: ANA LIMA",
    "Caixa: 001",
    "Dinheiro: 2 R$ 55,00",
    "Crédito: 1 R$ 20,00",
    "Débito: 1 R$ 15,00",
    "PIX: 1 R$ 12,00",
    "Ticket: 1 R$ 8,00",
    "PicPay: 1 R$ 7,00",
    "Outros: 1 R$ 3,00",
    "Serviços: 1 R$ 25,00",
    "Canceladas: 1 R$ 99,00",
    "Entrada Caixa: R$ 75,00",
    "Retirada Caixa: R$ 25,00",
    "Dinheiro Caixa:  R$ 105,00",
    "Total Venda: R$ 120,00",
    "Software Orvalis - (11) 4000-1234",
};

class RelFechamentoTest : public DmVarnelTest {
protected:
    // The reports read the database; the module is made by the cases that want it.
    bool CriaModuloNoInicio() const override { return false; }
    // The session rows of the cases are written against the base schema.
    QString ModeloBanco() const override { return TillDatabase::TemplatePath(); }
    void SetUp() override {
        DmVarnelTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char *sql : kDados)
            Conexao.ExecuteDirect(QString::fromUtf8(sql));
        GravaInstalacao(QString::fromLatin1(Instalacao::TELEFONE_SUPORTE), QStringLiteral("(11) 4000-1234"));
    }
    // The central data module on the case's database, as the closing finds it.
    void CriaModulo(const QString &impressora) {
        DmVarnelTest::CriaModulo();
        DmVarnel->sImpressoraPadrao = impressora;
    }
};

TEST_F(RelFechamentoTest, QueryReadsTheGivenSessionOnly) {
    TSQLQuery q;
    AbreRelFechamento(q, Conexao, 5);
    ASSERT_FALSE(q.Eof());
    const struct {
        const char *coluna;
        double valor;
    } esperados[] = {
        {"QTD_DINHEIRO", 2}, {"VALOR_DINHEIRO", 55},  {"QTD_CREDITO", 1},    {"VALOR_CREDITO", 20},
        {"QTD_DEBITO", 1},   {"VALOR_DEBITO", 15},    {"QTD_PIX", 1},        {"VALOR_PIX", 12},
        {"QTD_TICKET", 1},   {"VALOR_TICKET", 8},     {"QTD_PICPAY", 1},     {"VALOR_PICPAY", 7},
        {"QTD_OUTROS", 1},   {"VALOR_OUTROS", 3},     {"QTD_CANCELADOS", 1}, {"VALOR_CANCELADOS", 99},
        {"TROCO", 5.1},      {"SERVICOS", 25},        {"QTD_SERVICOS", 1},   {"ENTRADA", 75},
        {"RETIRADA", 25},    {"DINHEIRO_CAIXA", 105}, {"TOTAL_VENDA", 120},  {"IDFUNC", 3},
    };
    for (const auto &e : esperados)
        EXPECT_NEAR(q.FieldByName(QLatin1String(e.coluna))->AsFloat(), e.valor, 1e-9) << e.coluna;
    EXPECT_EQ(q.FieldByName("NOME")->AsString(), "ANA LIMA");
    EXPECT_EQ(q.FieldByName("CAIXA")->AsString(), "001");
    q.Next();
    EXPECT_TRUE(q.Eof()) << "one row per session";
}

TEST_F(RelFechamentoTest, SessionWithoutMovementsReadsZeros) {
    Conexao.ExecuteDirect(QStringLiteral("INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, FECHADO, IDEMPRESA, "
                                         "CAIXA, IDOPERADOR) VALUES (9, '2026-03-09 00:00:00', 99, 'S', 1, "
                                         "'003', 7)"));
    const QStringList linhas = RelatorioFechamentoCaixa(Conexao, 9).Linhas();
    EXPECT_EQ(linhas.mid(1, 3), (QStringList{"Data: 09/03/2026", "Operador: ", "Caixa: 003"}))
        << "an employee not on file leaves the name empty";
    EXPECT_TRUE(linhas.contains("Dinheiro: 0 R$ 0,00"));
    EXPECT_TRUE(linhas.contains("Total Venda: R$ 0,00"));
}

TEST_F(RelFechamentoTest, ReportOfTheSessionHasItsLinesInOrder) {
    EXPECT_EQ(RelatorioFechamentoCaixa(Conexao, 5).Linhas(), kLinhasSessao5);
}

TEST_F(RelFechamentoTest, UnknownSessionIsAnError) {
    try {
        RelatorioFechamentoCaixa(Conexao, 99);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Caixa não encontrado: 99"));
    }
}

TEST_F(RelFechamentoTest, PdfHasTheRollPageAndTheReportText) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("fechamento.pdf"));
    GeraPDFRelatorioFechamento(Conexao, 5, arquivo);
    const QString info = Executa(QStringLiteral("pdfinfo"), {arquivo});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       204 x 595 pts"))) << info.toStdString();
    const QString texto = TextoPdfArquivo(arquivo);
    QStringList esperadas;
    for (const QString &l : kLinhasSessao5)
        esperadas << l.simplified();
    EXPECT_EQ(texto, esperadas.join(QLatin1Char(' ')));
}

TEST_F(RelFechamentoTest, ClosingPrintsOnTheDefaultPrinterAfterItsColon) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *fila = cups->AddRawQueue(QStringLiteral("Fechamento"));
    ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
    CriaModulo(QStringLiteral("RAW:Fechamento"));
    ImprimeRelatorioFechamento(5);
    const QByteArray job = fila->NextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << cups->Log().toStdString();
    const QString texto = TextoPdf(job);
    EXPECT_TRUE(texto.contains(QStringLiteral("Operador: ANA LIMA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Total Venda: R$ 120,00"))) << texto.toStdString();
}

TEST_F(RelFechamentoTest, ClosingReportErrorsAreSwallowed) {
    const char *const impressoras[] = {"RAW:NaoExiste", "Outra"};
    for (const char *impressora : impressoras) {
        CriaModulo(QString::fromLatin1(impressora));
        EXPECT_NO_THROW(ImprimeRelatorioFechamento(5)) << impressora;
        EXPECT_NO_THROW(ImprimeRelatorioFechamento(99)) << "an unknown session";
        LiberaModulo();
    }
    EXPECT_NO_THROW(ImprimeRelatorioFechamento(5)) << "without the data module";
}

// ---- Every road's payment in the card lines, and "Total Venda" the session's sales -------------------------

// One payment of a sale of session 20 as its road writes it.
struct TPagamentoRoad {
    int Zelimo;
    int Tipo;
    const char *Descricao;
    double Valor, Troco;
    const char *TipoTef; // nullptr: the column stays empty
    const char *Vincular, *Confirmado;
};

// Sales 21… of session 20: each zelimo's total is what its payments leave after the change.
const TPagamentoRoad kRoads[] = {
    {21, 0, "Dinheiro", 50, 5, nullptr, "N", "N"},  // cash with change
    {22, 2, "Cartao", 30, 0, "CREDITO", "N", "S"},  // typed on the card machine, credit
    {23, 2, "Cartao", 11, 0, "DEBITO", "N", "S"},   // typed on the card machine, debit
    {24, 2, "Cartao", 5, 0, nullptr, "N", "N"},     // typed with card transactions off
    {25, 2, "Cartao", 20, 0, "CREDITO", "S", "S"},  // linked, through the card manager
    {26, 2, "Cartao", 7, 0, nullptr, "S", "N"},     // linked, card transactions off
    {27, 8, "Pix", 15, 0, nullptr, "N", "N"},       // PIX
    {28, 4, "Ticket", 12, 2, nullptr, "N", "N"},    // ticket with change
    {29, 6, "Outros", 9, 0, nullptr, "S", "N"},     // on account
    {30, 0, "Dinheiro", 99, 0, nullptr, "N", "N"},  // cancelled below
    {31, 0, "Dinheiro", 15, 0, nullptr, "N", "N"},  // one sale paid three ways
    {31, 2, "Cartao", 5, 0, nullptr, "N", "N"},
    {31, 8, "Pix", 15, 0, nullptr, "N", "N"},
};

class RelRoadsTest : public RelFechamentoTest {
protected:
    void SetUp() override {
        RelFechamentoTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(QStringLiteral("INSERT INTO CAIXA (ID, DATA_ABERTURA, IDFUNC, FECHADO, IDEMPRESA, CAIXA, IDOPERADOR) "
                            "VALUES (20, '2026-03-10 00:00:00', 3, 'S', 1, '001', 7)"));
        int id = 100;
        QMap<int, double> totais;
        for (const TPagamentoRoad &p : kRoads) {
            totais[p.Zelimo] += p.Valor - p.Troco;
            Exec(QStringLiteral("INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, TIPO_DOCUMENTO, "
                                "DESCRICAO, TIPO_TEF, VINCULAR, CONFIRMADO) VALUES (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8)"),
                 {++id, p.Zelimo, p.Valor, p.Troco, p.Tipo, QString::fromLatin1(p.Descricao),
                  p.TipoTef ? QVariant(QString::fromLatin1(p.TipoTef)) : QVariant(QMetaType(QMetaType::QString)),
                  QString::fromLatin1(p.Vincular), QString::fromLatin1(p.Confirmado)});
        }
        for (auto it = totais.cbegin(); it != totais.cend(); ++it) {
            Exec(QStringLiteral("INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, "
                                "CANCELADO, VALOR_TOTAL, CLIENTE) VALUES (:p0, 1, 1, 1, 1, :p1, :p2, 'ANA')"),
                 {it.key(), QString::fromLatin1(it.key() == 30 ? "S" : "N"), it.value()});
            Exec(QStringLiteral("INSERT INTO CAIXA_MOV (ID, ID_CAIXA, HISTORICO, ORIGEM, DC, VALOR, IDFUNC, "
                                "IDZELIMO) VALUES (:p0, 20, 'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', :p1, "
                                "3, :p2)"),
                 {100 + it.key(), it.value(), it.key()});
        }
    }
    double Vendas() {
        return Scalar(QStringLiteral("select sum(z.valor_total) from zelimo z where z.cancelado = 'N' and z.id in "
                                     "(select m.idzelimo from caixa_mov m where m.id_caixa = 20)"))
            .toDouble();
    }
};

TEST_F(RelRoadsTest, EveryRoadsPaymentCountsOnceAndTheSalesAddUp) {
    // Credit 30 + 20; debit 11, and the cards with no type 5 + 7 + 5; cash 50 + 15 less the change of the
    // session (5 and the ticket's 2); PIX 15 + 15; ticket 12; on account 9; the cancelled 99 only under
    // "Canceladas".
    const QStringList linhas = RelatorioFechamentoCaixa(Conexao, 20).Linhas();
    for (const char *l : {"Dinheiro: 2 R$ 58,00", "Crédito: 2 R$ 50,00", "Débito: 4 R$ 28,00", "PIX: 2 R$ 30,00",
                          "Ticket: 1 R$ 12,00", "Outros: 1 R$ 9,00", "Canceladas: 1 R$ 99,00",
                          "Total Venda: R$ 187,00"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(l))) << l << "\n" << linhas.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(Vendas(), 187);

    // The summary and the movement report read the same totals.
    const QStringList resumo = RelatorioResumoCaixaResumido(Conexao, 20).Linhas();
    for (const char *l : {"Débito: 4 R$ 28,00", "Crédito: 2 R$ 50,00", "Total Venda: R$ 187,00"})
        EXPECT_TRUE(resumo.contains(QString::fromUtf8(l))) << l << "\n" << resumo.join('\n').toStdString();
    TSQLQuery qryResumo, qryCartoes, qryClientes, qrySangrias;
    AbreResumoCaixa(qryResumo, Conexao, 20);
    AbreMovimentoCaixa(qryCartoes, SQLMovimentoCartoes(false), Conexao, 20);
    AbreMovimentoCaixa(qryClientes, SQLMovimentoClientes(false), Conexao, 20);
    AbreMovimentoCaixa(qrySangrias, SQLMovimentoSangrias(false), Conexao, 20);
    const QString movimento =
        RelatorioMovimentoCaixa(qryResumo, qryCartoes, qryClientes, qrySangrias).Linhas().join(QLatin1Char('|'));
    for (const char *l : {"Total Venda: R$ 187,00", "Cartão CREDITO|50,00|Total 50,00",
                          "Cartão DEBITO|28,00|Total 28,00"})
        EXPECT_TRUE(movimento.contains(QString::fromUtf8(l))) << l << "\n" << movimento.toStdString();

    // The sales list puts the untyped cards under debit too.
    const QStringList detalhado = RelatorioResumoCaixaDetalhado(Conexao, 20).Linhas();
    EXPECT_TRUE(detalhado.contains(QStringLiteral("Total Débito R$ 28,00"))) << detalhado.join('\n').toStdString();
    EXPECT_TRUE(detalhado.contains(QStringLiteral("Total Crédito R$ 50,00")));
}

} // namespace
