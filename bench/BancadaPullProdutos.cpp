// The full pull of 20,000 products (with their tax rates) from a PostgreSQL on loopback into the till
// database, against the raw read of the same rows plus their raw writes in one till transaction; the
// pull's peak memory and the longest pause of the wait dialog while it runs.
#include "Bancada.h"

#include "uDmVarnel.h"
#include "uLibrary.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

// The integration server of the benchmark: the PostgreSQL scripts/bench starts on loopback with
// db/server-pg.sql loaded (its address in ZELIMO_BENCH_PG, the database in ZELIMO_BENCH_PG_DB, user
// postgres).
struct TServidorBancada {
    QString Host, Banco;
    int Porta = 0;
    static bool Existe() { return !qEnvironmentVariable("ZELIMO_BENCH_PG").isEmpty(); }
    static TServidorBancada Le() {
        const QString endereco = qEnvironmentVariable("ZELIMO_BENCH_PG");
        return {endereco.section(QLatin1Char(':'), 0, 0), qEnvironmentVariable("ZELIMO_BENCH_PG_DB"),
                endereco.section(QLatin1Char(':'), 1).toInt()};
    }
    void Configura(TSQLConnection &c) const {
        c.DriverName = QStringLiteral("PostgreSql");
        c.HostName = Host;
        c.Port = Porta;
        c.Database = Banco;
        c.User_Name = QStringLiteral("postgres");
    }
};

const QString cLeituraProdutos = QStringLiteral(
    "select p.*, a.conteudo, a.porcentagem as icms, aa.porcentagem as pis, aaa.porcentagem as cofins from "
    "produto "
    "p left join aliquota a on p.cod_aliquota = a.cod_aliquota left join aliquota aa on p.cod_aliquota_pis = "
    "aa.cod_aliquota left join aliquota aaa on p.cod_aliquota_cofins = aaa.cod_aliquota where p.inativo = "
    "false");

void PreencheServidor(TSQLConnection &s) {
    QSqlQuery q(s.Handle());
    for (const char *sql :
         {"truncate produto, aliquota, promocao, leva_paga, sca_promocoes, sca_det_bene_itens, "
          "sca_det_cond_itens, "
          "funcionario, cartao, cliente cascade",
          "insert into aliquota (cod_aliquota, conteudo, porcentagem) values (1, 'T18', 18), (2, 'PIS', "
          "1.65), "
          "(3, 'COFINS', 7.6)",
          "insert into produto (contador, nome, referencia, cod_barra, cod_setor, unidade, peso_unidade, "
          "qtd_atacado, valor_custo, comissao, margem_lucro, codigo_ncm, base_calculo_st, preco_venda, "
          "preco_atacado, cod_benef, perc_fcp, cod_cest, cod_cst_pis_cofins_saida, cod_aliquota, "
          "cod_aliquota_pis, "
          "cod_aliquota_cofins) select g, 'PRODUTO SERVIDOR ' || g, 'REF' || g, '789' || lpad(g::text, 10, "
          "'0'), "
          "1, 'UN', 'U', 1, 2.5, 0, 30, '2202.10.00', 0, 5 + g % 100, 4, '', 0, '0300100', '01', 1, 2, 3 "
          "from "
          "generate_series(1, 20000) g"})
        if (!q.exec(QString::fromLatin1(sql)))
            throw Exception(QStringLiteral("server fill failed: ") + QString::fromLatin1(sql));
}

// The floor: the same rows read raw from the server, written raw into PRODUTOS in one till transaction.
double Crua(TSQLConnection &caixa, TSQLConnection &servidor) {
    return TBancada::Mede([&] {
        QSqlQuery le(servidor.Handle());
        le.setForwardOnly(true);
        if (!le.exec(cLeituraProdutos)) throw Exception(QStringLiteral("raw read failed"));
        QSqlDatabase &db = caixa.Handle();
        db.transaction();
        QSqlQuery grava(db);
        grava.prepare(QStringLiteral(
            "UPDATE OR INSERT INTO PRODUTOS (ID, DESCRICAO, REFERENCIA, EAN13, DUN14, GRUPO, UNIDADE, "
            "QUANT_CAIXA, "
            "ALIQUOTA_ICMS, CLASIFICACAO_FISCAL, ESTOQUE, PRECO_COMPRA, PRECO_VENDA, PERC_COM, ATIVO, "
            "TRIBUTACAO, "
            "FRACIONADO, CODIGO_NCM, BASE_ST, EDITA_DESC_ZEL, ALIQUOTA_PIS, ALIQUOTA_COFINS, CST_INTERNO, "
            "CFOP_INTERNO, BENS_CONSUMO, PROD_COMPONENTE, COD_CEST, CST_PIS, CST_COFINS, PRECO_ATACADO, "
            "COD_BENEF, "
            "PERC_FCP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, ?, ?, ?, 'T', 2, 'N', ?, ?, 'N', ?, ?, "
            "'000', "
            "'5102', 'N', 'N', ?, ?, ?, ?, ?, ?) MATCHING (ID)"));
        const QSqlRecord r = le.record();
        const auto c = [&r](const char *n) { return r.indexOf(QLatin1String(n)); };
        const int colunas[] = {c("contador"),
                               c("nome"),
                               c("referencia"),
                               c("cod_barra"),
                               c("cod_barra"),
                               c("cod_setor"),
                               c("unidade"),
                               c("qtd_atacado"),
                               c("icms"),
                               c("valor_custo"),
                               c("preco_venda"),
                               c("comissao"),
                               c("codigo_ncm"),
                               c("base_calculo_st"),
                               c("pis"),
                               c("cofins"),
                               c("cod_cest"),
                               c("cod_cst_pis_cofins_saida"),
                               c("cod_cst_pis_cofins_saida"),
                               c("preco_atacado"),
                               c("cod_benef"),
                               c("perc_fcp")};
        const int ncm = c("codigo_ncm");
        while (le.next()) {
            int i = 0;
            for (const int coluna : colunas) {
                QVariant v = le.value(coluna);
                if (coluna == ncm) v = v.toString().remove(QLatin1Char('.'));
                grava.bindValue(i++, v);
            }
            if (!grava.exec()) throw Exception(QStringLiteral("raw write failed"));
        }
        db.commit();
    });
}

// A fresh copy of the section's database, as seeded: the floor and the pull each start from the same rows
// (an update leaves the row's earlier version behind for the engine to collect, which the next writer of
// that row would pay).
QString Copia(const QString &banco, const QString &sufixo) {
    const QString copia = TBancada::Copia(banco, sufixo);
    if (copia.isEmpty()) throw Exception(QStringLiteral("database copy failed: ") + banco + sufixo);
    return copia;
}

// Runs of the floor and of the pull, alternated so that both meet the machine in the same moods; the
// figures are their medians (the worst for memory and pauses).
constexpr int cRodadas = 3;

void Sincronizacao(TBancada &b) {
    if (!TServidorBancada::Existe()) {
        std::printf("  (no integration server: ZELIMO_BENCH_PG is not set)\n");
        return;
    }
    const TServidorBancada servidor = TServidorBancada::Le();
    TSQLConnection conexao;
    servidor.Configura(conexao);
    PreencheServidor(conexao);
    const QString semeado = b.Conexao->Database;
    b.Conexao->Close();
    std::vector<double> crus, puxadas;
    double memoria = 0, pausa = 0;
    QString produtos;
    for (int rodada = 0; rodada < cRodadas; ++rodada) {
        {
            TSQLConnection caixa;
            TBancada::ConfiguraCaixa(caixa, Copia(semeado, QStringLiteral(".crua.fdb")));
            caixa.Open();
            crus.push_back(Crua(caixa, conexao));
            caixa.Close();
        }
        const QString copia = Copia(semeado, QStringLiteral(".puxa.fdb"));
        const QStringList saida =
            b.ExecutaFilho({QStringLiteral("puxa")}, copia).trimmed().split(QLatin1Char(' '));
        if (saida.size() != 4) throw Exception(QStringLiteral("pull step answered: ") + saida.join(u' '));
        puxadas.push_back(saida[0].toDouble());
        memoria = std::max(memoria, saida[1].toDouble());
        pausa = std::max(pausa, saida[2].toDouble());
        produtos = saida[3];
    }
    conexao.Close();
    for (const char *nome : {".crua.fdb", ".puxa.fdb"})
        QFile::remove(semeado + QLatin1String(nome));
    b.Conexao->Open();
    b.Razao(QStringLiteral("full pull of %1 products (median of %2)").arg(produtos).arg(cRodadas),
            TBancada::Mediana(puxadas), TBancada::Mediana(crus), QStringLiteral("raw read + raw writes"),
            2.0);
    std::printf("    runs: pull");
    for (const double t : puxadas)
        std::printf(" %.0f", t);
    std::printf(" ms; floor");
    for (const double t : crus)
        std::printf(" %.0f", t);
    std::printf(" ms\n");
    b.Limite(QStringLiteral("peak memory during the pull"), memoria, QStringLiteral("MB"), 150);
    b.Limite(QStringLiteral("longest pause of the wait dialog"), pausa, QStringLiteral("ms"), 250);
}

// In a process of its own: the terminal's pull, timed, with its peak resident size and the longest time
// the message loop went without turning (the wait dialog's repaints).
int Puxa(const QString &banco) {
    TAmbienteDm ambiente(banco);
    const TServidorBancada servidor = TServidorBancada::Le();
    TSQLConnection conexao;
    servidor.Configura(conexao);
    gConexaoServidor = &conexao;
    QElapsedTimer relogio, volta;
    double maiorPausa = 0;
    QTimer batida;
    batida.setInterval(20);
    QObject::connect(&batida, &QTimer::timeout, [&] {
        maiorPausa = std::max(maiorPausa, double(volta.elapsed()));
        volta.restart();
    });
    batida.start();
    relogio.start();
    volta.start();
    ambiente.Dm->SincronizaDadosCaixa(true, true);
    const double ms = double(relogio.elapsed());
    maiorPausa = std::max(maiorPausa, double(volta.elapsed()));
    gConexaoServidor = nullptr;
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    QSqlQuery conta(ambiente.Conexao.Handle());
    conta.exec(
        QStringLiteral("select count(*) from produtos where descricao starting with 'PRODUTO SERVIDOR'"));
    conta.next();
    std::printf("%.1f %.1f %.1f %d\n", ms, double(uso.ru_maxrss) / 1024.0, maiorPausa,
                conta.value(0).toInt());
    return 0;
}

} // namespace

REGISTRA_SECAO("Pull from the integration server", Sincronizacao);
REGISTRA_FILHO("puxa", Puxa);
