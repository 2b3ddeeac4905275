// Closing a cash sale of ten items as the closing road does it (the payment through the closing screen, the
// booking in one transaction with the digest, the order document rendered into a PDF file, the slips built;
// printing itself left out), against one plain INSERT + COMMIT of a cash-movement row.
#include "Bancada.h"
#include "ContagemFirebird.h"
#include "VendaBancada.h"

#include "DBClient.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <cstdio>
#include <map>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

namespace {

constexpr int cItensVenda = 10;
constexpr int cVendas = 9;

int Conta(TSQLConnection &c, const QString &sql) {
    QSqlQuery q(c.Handle());
    if (!q.exec(sql) || !q.next()) throw Exception(QStringLiteral("count failed: ") + sql);
    return q.value(0).toInt();
}

} // namespace

void TBancada::PreparaVendas(TBancada &b) {
    TBancada::ConfiguraVenda(b.Dm);
    TSQLConnection &con = *b.Conexao;
    con.ExecuteDirect(QStringLiteral("update zelimo_classificacao set baixar_estoque = 'S'"));
    con.ExecuteDirect(QStringLiteral("update produtos set controlar_estoque = 'S' where id <= 1000"));
    if (Conta(con, QStringLiteral("select count(*) from forma_pagto where id = 1")) == 0)
        con.ExecuteDirect(
            QStringLiteral("insert into forma_pagto (id, descricao, tipo_pagto, tipo_documento, "
                           "gerar_conta, movimeno_caixa, ativo, forma_pagto, quant_pagtos) values "
                           "(1, 'A VISTA', 0, 0, 'N', 'S', 'T', 'A VISTA', 1)"));
    if (Conta(con, QStringLiteral("select count(*) from empresa where id = 1")) == 0)
        con.ExecuteDirect(
            QStringLiteral("insert into empresa (id, razao_social, cnpj_cpf, crt, cod_assin) values "
                           "(1, 'LOJA', '11222333000181', 0, 0)"));
}

namespace {

void Prepara(TBancada &b) {
    TBancada::PreparaVendas(b);
    VendaBancada::AbreSessao(*b.Conexao, b.Dm->PAFECF->gCaixa);
}

// A zelimo of ten items, as the sales screen enters them.
void VendaAberta(TDmVarnel *dm, int primeiro) {
    std::vector<int> produtos;
    for (int i = primeiro; i < primeiro + cItensVenda; ++i)
        produtos.push_back(i);
    VendaBancada::Abre(dm, produtos);
}

double PisoMovimento(TSQLConnection &c, int vezes) {
    std::vector<double> tempos;
    const QString texto =
        QStringLiteral("insert into caixa_mov (id, id_caixa, data_mov, historico, origem, dc, valor, "
                       "idfunc, idzelimo) values (?, 1, current_timestamp, 'PISO', 'MOVIMENTO', "
                       "'C', 1, 1, 0)");
    for (int k = 0; k < vezes; ++k) {
        const int id = RetornaProximoID(QStringLiteral("CAIXA_MOV"));
        tempos.push_back(TBancada::Mede([&] {
            QSqlDatabase &db = c.Handle();
            db.transaction();
            QSqlQuery q(db);
            q.prepare(texto);
            q.addBindValue(id);
            if (!q.exec()) throw Exception(QStringLiteral("floor insert failed"));
            q.finish();
            db.commit();
        }));
    }
    return TBancada::Mediana(tempos);
}

void FechamentoVenda(TBancada &b) {
    TDmVarnel *dm = b.Dm;
    Prepara(b);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("zelimo.pdf"));
    // The first closing after start pays for the first statements of each dataset.
    VendaAberta(dm, 1);
    VendaBancada::Fecha(dm, pdf);
    std::vector<double> tempos;
    TContagemFirebird contagem;
    std::map<std::string, long> textos;
    for (int k = 1; k <= cVendas; ++k) {
        VendaAberta(dm, 1 + k * cItensVenda);
        TextosFirebird();
        const TContagemFirebird antes = ContagemFirebird();
        tempos.push_back(TBancada::Mede([&] { VendaBancada::Fecha(dm, pdf); }));
        contagem += ContagemFirebird() - antes;
        for (const auto &[texto, vezes] : TextosFirebird())
            textos[texto] += vezes;
    }
    // Where the statements go, with ZELIMO_BENCH_TEXTOS set: each text with its runs a sale.
    for (const auto &[texto, vezes] : textos)
        std::printf("    %5.1f  %s\n", double(vezes) / cVendas,
                    QString::fromStdString(texto).simplified().left(150).toUtf8().constData());
    const double piso = PisoMovimento(*b.Conexao, 21);
    b.Figura(QStringLiteral("floor: one INSERT + COMMIT of a cash-movement row"), piso, QStringLiteral("ms"));
    b.Razao(QStringLiteral("closing a cash sale of 10 items (median of 9)"), TBancada::Mediana(tempos), piso,
            QStringLiteral("floor"), 15);
    b.Contagem(QStringLiteral("closing a cash sale of 10 items, per sale"), contagem, cVendas);
}

} // namespace

REGISTRA_SECAO("Closing a sale", FechamentoVenda);
