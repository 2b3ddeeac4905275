/*
 * Shared fixture of the order-entry dialog cases: it guards a case against a hanging event loop,
 * inserts a fixed catalogue straight into the database and opens a zelimo with items through the
 * data module. SetUp prepares the base fixture and then arms the timer; TearDown takes both down
 * in reverse order. The insert helpers run only where a case or derived fixture calls them, and
 * the ids, codes and prices that the dialog cases expect come from the rows written here.
 */
#include "test_dialogos_venda_base.h"

#include "MD5.h"
#include "SysUtils.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void DialogosVendaTest::SetUp() {
    DmVarnelTest::SetUp();
    Vigia.setSingleShot(true);
    // A QTimer fires only while events are processed, so this reaches a case waiting in a dialog's
    // exec(), not a loop that never returns to Qt.
    QObject::connect(&Vigia, &QTimer::timeout, [] {
        ADD_FAILURE() << "the case's event loop did not end";
        // Closing a modal dialog ends its exec() and hands control back to the case, which then
        // finishes as failed.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
    });
    // One minute for the whole case, counted from the end of the base set-up.
    Vigia.start(60000);
}

void DialogosVendaTest::TearDown() {
    // Stopped first, so that it cannot fire while the base fixture is being taken down.
    Vigia.stop();
    DmVarnelTest::TearDown();
}

QSet<int> DialogosVendaTest::Ids(TDataSet *ds, const char *campo) {
    QSet<int> ids;
    // A dataset that is not open gives the empty set, the same result as one without rows.
    if (!ds->Active()) return ids;
    // The walk leaves the dataset at its end, so a caller that needs a certain current row must
    // select it afterwards. The set drops row order and duplicates.
    for (ds->First(); !ds->Eof(); ds->Next())
        ids.insert(ds->FieldByName(QLatin1String(campo))->AsInteger());
    return ids;
}

void DialogosVendaTest::Mostra(QWidget &form) {
    form.show();
    form.activateWindow();
    // Focus checks and key handling depend on an active window. The fatal assertion returns from
    // this helper only; the caller runs on with the failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// The rows are chosen to tell filters apart: product 2 has the EAN13 789 padded with zeros while
// another product has the id 789, product 3 is in lower case, and 4 and 6 are inactive.
void DialogosVendaTest::CadastraProdutos() {
    Exec(QStringLiteral(
        "insert into grupo (id, descricao, ativo, ativo_venda) values (1, 'MERCEARIA', 'T', 'T')"));
    Exec(QStringLiteral(
        "insert into grupo (id, descricao, ativo, ativo_venda) values (2, 'DEPOSITO', 'T', 'F')"));
    Exec(
        QStringLiteral("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
                       "(1, 'TRIBUTADO', '000', '5102')"));
    // id, description, reference, EAN13, group, kind, active, price, wholesale price
    const struct {
        int Id;
        const char *Descricao, *Referencia, *EAN13;
        int Grupo, TipoProd;
        const char *Ativo;
        // An Atacado of 0 means no wholesale price.
        double Preco, Atacado;
    } produtos[] = {
        {1, "ARROZ TIPO 1", "REF-A1", "7890000000001", 1, 0, "T", 10, 0},
        {2, "FEIJAO PRETO", "REF-B2", "0000000000789", 2, 1, "T", 8.5, 7.25},
        {3, "arroz integral", "ref-a3", "7890000000003", 1, 0, "T", 12, 0},
        {4, "ARROZ PARBOILIZADO", "REF-A4", "7890000000004", 1, 0, "F", 9, 0},
        {789, "MACARRAO", "REF-M", "7891234567895", 2, 0, "T", 4, 0},
        {6, "SAL GROSSO", "REF-S", "000000000O'1'", 1, 1, "F", 2, 0},
    };
    for (const auto &p : produtos) {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SQL().Add(QStringLiteral(
            "insert into produtos (id, descricao, referencia, ean13, grupo, tipoprod, ativo, preco_venda, "
            "preco_atacado, preco_compra, edita_desc_zel, bens_consumo, prod_componente, produto_pai, "
            "clasificacao_fiscal, aliquota_icms, unidade, codigo_ncm, tributacao) values (:id, :d, :r, :e, "
            ":g, :t, :a, :pv, :pa, 1, 'F', 'N', 'N', 'N', 1, 18, 'UN', '22021000', 2)"));
        q.ParamByName(QStringLiteral("id"))->SetAsInteger(p.Id);
        q.ParamByName(QStringLiteral("d"))->SetAsString(QString::fromUtf8(p.Descricao));
        q.ParamByName(QStringLiteral("r"))->SetAsString(QString::fromUtf8(p.Referencia));
        q.ParamByName(QStringLiteral("e"))->SetAsString(QString::fromUtf8(p.EAN13));
        q.ParamByName(QStringLiteral("g"))->SetAsInteger(p.Grupo);
        q.ParamByName(QStringLiteral("t"))->SetAsInteger(p.TipoProd);
        q.ParamByName(QStringLiteral("a"))->SetAsString(QString::fromUtf8(p.Ativo));
        q.ParamByName(QStringLiteral("pv"))->SetAsFloat(p.Preco);
        q.ParamByName(QStringLiteral("pa"))->SetAsFloat(p.Atacado);
        q.ExecSQL();
    }
    // Stock of product 1 in the session's company and in another one.
    Exec(QStringLiteral("insert into estoque (id, idempresa, idproduto, quantidade) values (1, 1, 1, 5)"));
    // A lookup that ignored the company would not show the 5,000 that the grid case expects.
    Exec(QStringLiteral("insert into estoque (id, idempresa, idproduto, quantidade) values (2, 2, 1, 99)"));
}

// Product 1 must already exist; CadastraProdutos inserts it.
int DialogosVendaTest::ZelimoComItens() {
    Exec(QStringLiteral(
        "update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values (1, 'CONSUMIDOR FINAL', "
        "'T', '12345678901234567890', 'SP')"));
    Exec(QStringLiteral(
        "update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, cst, cfop) "
        "values (1, 'VENDA', 1, 0, '000', '5102')"));
    ConfigVenda();
    AjustesVenda();
    QString mensagem;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. The dialog texts are appended to show why the data module refused.
    EXPECT_TRUE(Dm->IncluirCupomExecute(mensagem, false, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const int id = Dm->CdsZelimos->FieldByName(QStringLiteral("ID"))->AsInteger();
    for (double quantidade : {1.0, 2.0, 3.0}) {
        Dm->Dados_Produto(1);
        EXPECT_TRUE(Dm->InsereItemCupom(quantidade, 0, 0, 0))
            << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    }
    return id;
}
