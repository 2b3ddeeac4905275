// The full push of 1,000 closed sales of 10 items each to the integration server (a PostgreSQL the bench
// script starts on loopback with db/server-pg.sql loaded: its address in ZELIMO_BENCH_PG, the database in
// ZELIMO_BENCH_PG_DB), against the raw inserts of the same sale and
// item rows through one prepared statement each, in one transaction.
#include "Bancada.h"

#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <cstdio>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int cVendas = 1000;
constexpr int cItens = 10;
constexpr int cPrimeiroZelimo = 900000;

void Falhou(const QString &texto) {
    throw Exception(texto);
}

void ExecServidor(TSQLConnection &s, const QString &sql) {
    s.ExecuteDirect(sql);
}

// The session of today and 1,000 cash sales of 10 items booked into it, written straight into the till
// database.
void VendasFechadas(TSQLConnection &c, const QString &caixa) {
    const QString hoje = FormatDateTime(QStringLiteral("yyyy-mm-dd"), DataAtual());
    c.StartTransaction();
    c.ExecuteDirect(
        QStringLiteral("insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, "
                       "fechado, idempresa, caixa, idoperador) values (900000, '%1', '%1 08:00:00', 0, "
                       "1, 'N', 1, '%2', 1)")
            .arg(hoje, caixa));
    for (int v = 0; v < cVendas; ++v) {
        const int id = cPrimeiroZelimo + v;
        c.ExecuteDirect(
            QStringLiteral("insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, "
                           "idempresa, data_zelimo, hora_zelimo, valor, valor_total, valor_troco, "
                           "confirmada, cancelado, caixa, coo, numero_doc, sincronizado, id_caixa) values "
                           "(%1, '%1', 1, 1, 1, 1, '%2', '1899-12-30 10:00:00', 55, 55, 0, 'S', 'N', '%3', "
                           "%1, '%1', 'N', 900000)")
                .arg(id)
                .arg(hoje, caixa));
        for (int i = 1; i <= cItens; ++i)
            c.ExecuteDirect(
                QStringLiteral("insert into zelimo_itens (id, idzelimo, idproduto, descricao, quantidade, "
                               "valor, valor_total, cancelado, num_item, ean13, cst, cfop, aliq_icms, "
                               "sincronizado) values (%1, %2, %3, 'ITEM', 1, %3, %3, 'N', %3, '%4', "
                               "'060', '5405', 18, 'N')")
                    .arg(id * 100 + i)
                    .arg(id)
                    .arg(i)
                    .arg(TBancada::EAN(i)));
        c.ExecuteDirect(
            QStringLiteral("insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, "
                           "descricao, vincular) values (%1, %1, 55, 0, 0, 'DINHEIRO', 'N')")
                .arg(id));
    }
    c.Commit();
}

// The same sale and item rows through one prepared statement each, in one transaction.
double PisoInsercoes(TSQLConnection &s) {
    return TBancada::Mede([&] {
        QSqlDatabase &db = s.Handle();
        db.transaction();
        QSqlQuery venda(db), item(db);
        venda.prepare(QStringLiteral("INSERT INTO VENDA (COD_VENDA, COD_VENDA_ESTACAO, DATA, HORA, COO, "
                                     "DESCONTO, COD_CLIENTE, FECHADO, "
                                     "COD_FUNCIONARIO, ECF, COD_FLUXO_CAIXA, VALOR_PRODUTOS, TOTAL_VENDA, "
                                     "CANCELADO, REC_DINHEIRO) VALUES "
                                     "(?, ?, ?, ?, ?, 0, 1, true, 1, 99, 1, 55, 55, false, 55)"));
        item.prepare(
            QStringLiteral("INSERT INTO ITEM_VENDA (COD_ITEM_VENDA, COD_VENDA, CONTADOR, VALOR_PRODUTO, "
                           "QUANTIDADE, ALIQUOTA_ICMS, VALOR_TOTAL_PRODUTO, CANCELADO, ITEM, CST_ICMS, "
                           "CFOP, DEVOLUCAO) VALUES (?, ?, ?, ?, 1, 18, ?, false, ?, '60', '5405', "
                           "false)"));
        for (int v = 0; v < cVendas; ++v) {
            const int chave = 5000000 + v;
            venda.addBindValue(chave);
            venda.addBindValue(v);
            venda.addBindValue(QDate::currentDate());
            venda.addBindValue(QStringLiteral("1899-12-30 10:00:00"));
            venda.addBindValue(v);
            if (!venda.exec()) Falhou(venda.lastError().text());
            for (int i = 1; i <= cItens; ++i) {
                item.addBindValue(chave * 100 + i);
                item.addBindValue(chave);
                item.addBindValue(i);
                item.addBindValue(double(i));
                item.addBindValue(double(i));
                item.addBindValue(i);
                if (!item.exec()) Falhou(item.lastError().text());
            }
        }
        venda.finish();
        item.finish();
        db.commit();
    });
}

void EnvioServidor(TBancada &b) {
    const QString endereco = qEnvironmentVariable("ZELIMO_BENCH_PG");
    if (endereco.isEmpty()) {
        std::printf("  (no integration server: ZELIMO_BENCH_PG is not set)\n");
        return;
    }
    const QString host = endereco.section(QLatin1Char(':'), 0, 0);
    const int porta = endereco.section(QLatin1Char(':'), 1).toInt();
    TSQLConnection servidor;
    servidor.DriverName = QStringLiteral("PostgreSql");
    servidor.HostName = host;
    servidor.Port = porta;
    servidor.Database = qEnvironmentVariable("ZELIMO_BENCH_PG_DB");
    servidor.User_Name = QStringLiteral("postgres");
    ExecServidor(servidor, QStringLiteral("insert into cfop (cod_cfop, cfop) values (1, '5405')"));
    for (int i = 1; i <= cItens; ++i)
        ExecServidor(servidor, QStringLiteral("insert into produto (contador, nome, cod_cst, "
                                              "cod_natureza_pis_cofins, codigo_ncm, cod_cfop) values (%1, "
                                              "'PRODUTO', '000', '101', '21069090', 1)")
                                   .arg(i));
    TSQLConnection *anterior = gConexaoServidor;
    gConexaoServidor = &servidor;
    VendasFechadas(*b.Conexao, b.Dm->PAFECF->gCaixa);
    const double envio = TBancada::Mede([&] { b.Dm->SincronizaDadosServidor(false); });
    QSqlQuery conta(servidor.Handle());
    if (!conta.exec(QStringLiteral("select count(*) from item_venda")) || !conta.next() ||
        conta.value(0).toInt() != cVendas * cItens)
        Falhou(QStringLiteral("the full push did not send every item"));
    const double piso = PisoInsercoes(servidor);
    gConexaoServidor = anterior;
    b.Figura(QStringLiteral("floor: 1,000 sales and 10,000 items inserted raw in one transaction"), piso,
             QStringLiteral("ms"));
    b.Razao(QStringLiteral("full push of 1,000 closed sales of 10 items"), envio, piso,
            QStringLiteral("floor"), 3);
}

} // namespace

REGISTRA_SECAO("Full push to the integration server", EnvioServidor);
