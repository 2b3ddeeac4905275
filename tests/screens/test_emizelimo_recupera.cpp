// The line numbers and the earlier lines of a zelimo on the sales screen: a zelimo a stopped terminal left
// open comes back with F10 and its numbering goes on from its lines, so F6 removes the line chosen; a failed
// entry gives its number back; every entry re-posts the earlier lines as a fresh before-post gives them and
// writes only those that change.
#include "test_emizelimo.h"

#include "uFrmClientes.h"
#include "uFrmIdenticaCliente.h"
#include "uFrmImpZelimo.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include "DBCtrls.h"

namespace {

class RecuperaTest : public EmiZelimoTest {
protected:
    // Line number and product of each stored line, in line order.
    QStringList Numeros() {
        QStringList linhas;
        QSqlQuery q(Conexao.Handle());
        EXPECT_TRUE(q.exec(QStringLiteral("select num_item, idproduto from zelimo_itens where idzelimo = %1 "
                                          "order by num_item, id")
                               .arg(IDZelimo())));
        while (q.next())
            linhas << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return linhas;
    }
    // Every stored column of a line.
    QString Linha(int numItem) {
        QSqlQuery q(Conexao.Handle());
        EXPECT_TRUE(q.exec(QStringLiteral("select * from zelimo_itens where idzelimo = %1 and num_item = %2")
                               .arg(IDZelimo())
                               .arg(numItem)));
        if (!q.next()) return {};
        QStringList colunas;
        const QSqlRecord r = q.record();
        for (int c = 0; c < r.count(); ++c)
            colunas << r.fieldName(c) + QLatin1Char('=') +
                           (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
        return colunas.join(QLatin1Char('|'));
    }
    // One entry through the queue's tick.
    void Item(const char *codigo) {
        Digita(U(codigo));
        Tela->TimerItensTimer();
    }
    // Updates of earlier lines are counted by the database.
    void ContaAtualizacoes() {
        Exec(U("create table contagem_teste (n integer)"));
        Exec(U("insert into contagem_teste (n) values (0)"));
        Exec(U("create trigger conta_teste for zelimo_itens before update as begin "
               "update contagem_teste set n = n + 1; end"));
    }
    int Atualizacoes() { return Scalar(U("select n from contagem_teste")).toInt(); }
    // A refusal of the database while falha_teste holds a row: on the item update that changes its total,
    // or on any update of the zelimo.
    void FalhaQuando() {
        Exec(U("create table falha_teste (n integer)"));
        Exec(U("create exception e_falha_teste 'falha de teste'"));
        Exec(U("create trigger falha_item_teste for zelimo_itens before update as begin "
               "if (exists(select 1 from falha_teste where n = 1) and new.valor_total <> old.valor_total) "
               "then exception e_falha_teste; end"));
        Exec(U("create trigger falha_zelimo_teste for zelimo before update as begin "
               "if (exists(select 1 from falha_teste where n = 2)) then exception e_falha_teste; end"));
    }
};

} // namespace

TEST_F(RecuperaTest, AZelimoLeftOpenComesBackWithF10AndNumbersOnFromItsLines) {
    Zelimo(1);
    Item("2x7896054409988");
    const int id = IDZelimo();
    ASSERT_EQ(Numeros(), QStringList({U("1:1"), U("2:1")}));

    // The terminal stops: a new screen and a running number of 0, the zelimo unconfirmed in the database.
    Tela.reset();
    Dm->sNumItem = 0;
    Tela = std::make_unique<TFrmEmiZelimo>();
    Tela->TimerItens->stop();
    Tela->FormShow();
    Tela->TimerItens->stop();
    ASSERT_EQ(IDZelimo(), 0);

    Dialogs.ExpectForm<TFrmImpZelimo>([id](TFrmImpZelimo &f) {
        f.sIDZelimo = id;
        return int(mrOk);
    });
    Tela->MnuReimprimir->trigger();
    Dialogs.VerifyAllShown();
    ASSERT_EQ(IDZelimo(), id);
    EXPECT_EQ(Dm->sNumItem, 2);

    Item("0000000000077");
    Item("0000000000088");
    EXPECT_EQ(Numeros(), QStringList({U("1:1"), U("2:1"), U("3:2"), U("4:8")}));
    // F6 finds the line by its number: exactly line 3 goes.
    RemoveItem(3);
    EXPECT_EQ(Numeros(), QStringList({U("1:1"), U("2:1"), U("4:8")}));
}

TEST_F(RecuperaTest, AFailedEntryGivesItsNumberBack) {
    // Product 9 takes its wholesale price from two units on.
    Exec(
        U("insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, prod_componente, "
          "produto_pai, preco_venda, preco_compra, preco_atacado, quant_caixa, estoque, aliquota_icms, "
          "clasificacao_fiscal, margem_lucro, codigo_ncm, excecao_ncm, tributacao, fracionado, le_balanca) "
          "values (9, 'PRODUTO 9', '0000000000099', 'T', 'F', 'N', 'N', 'N', 5, 0.5, 4, 2, 1000, 18, 1, 30, "
          "'22021000', 0, 2, 'N', 'N')"));
    FalhaQuando();
    Zelimo(1);
    const struct {
        int Falha;          // what the database refuses
        const char *Codigo; // the entry it refuses
    } casos[] = {
        {1, "0000000000099"}, // the wholesale re-post of the earlier line, after the new line was written
        {2, "0000000000077"}, // the zelimo's tax burden, after the item entry gave the line its number
    };
    int linhas = 1;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Codigo);
        Item(c.Codigo); // the line before the one the failure undoes
        ++linhas;
        Exec(QStringLiteral("insert into falha_teste (n) values (%1)").arg(c.Falha));
        const int antes = Dm->sNumItem;
        Digita(U(c.Codigo));
        QString mensagem;
        if (c.Falha == 2) Dialogs.ExpectAnyBox(); // the save routine's report of the refused save
        EXPECT_FALSE(Entrada(mensagem));
        Dialogs.VerifyAllShown();
        EXPECT_EQ(mensagem, U("Erro ao incluir item no banco de dados. Verifique!"));
        EXPECT_EQ(Dm->sNumItem, antes);
        EXPECT_EQ(ItensGravados().size(), linhas);
        Exec(U("delete from falha_teste"));
        Item(c.Codigo);
        ++linhas;
    }
    // No number is missing nor taken twice.
    EXPECT_EQ(Numeros(), QStringList({U("1:1"), U("2:9"), U("3:9"), U("4:2"), U("5:2")}));
    // The earlier line of product 9 took the wholesale price with the entry that reached it.
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select valor from zelimo_itens where idzelimo = %1 and num_item = 2")
                   .arg(IDZelimo()))
            .toDouble(),
        4);
}

TEST_F(RecuperaTest, EveryEntryLeavesTheEarlierLinesAsAFreshBeforePostGivesThem) {
    ContaAtualizacoes();
    Exec(U("insert into contato (id, nome, tipo_contato, ativo, uf_end, cnpj_cpf) values "
           "(12, 'MARIA SOUZA', 'C', 'T', 'RJ', '11144477735')"));
    Exec(U("update or insert into uf (uf, descricao) values ('RJ', 'RIO DE JANEIRO') matching (uf)"));
    Zelimo(2);
    // The customer of another state, through F8, between two entries.
    Dialogs.ExpectForm<TFrmIdenticaCliente>([](TFrmIdenticaCliente &tela) {
        QTest::keyClick(tela.Edit(U("CLIENTE")), Qt::Key_F2);
        return int(mrNone);
    });
    Dialogs.ExpectForm<TFrmClientes>([](TFrmClientes &busca) {
        busca.RgPesquisar->button(TFrmClientes::opNome)->setChecked(true);
        busca.EdtDado->setText(U("MARIA"));
        busca.ActPesquisarExecute();
        busca.ActTransfereClienteExecute();
        return int(mrCancel);
    });
    Tela->ActIdentifica->trigger();
    Dialogs.VerifyAllShown();
    ASSERT_EQ(
        Scalar(QStringLiteral("select uf_end_entrega from zelimo where id = %1").arg(IDZelimo())).toString(),
        U("RJ"));
    Item("0000000000077");
    const int atualizacoes = Atualizacoes();
    // The same product again, its tax rate changed meanwhile: the entry reads it anew.
    Exec(U("update produtos set aliquota_icms = 12 where id = 1"));
    Item("7896054409988");
    ASSERT_EQ(ItensGravados().size(), 3);
    // Only the earlier line of that product was written again.
    EXPECT_EQ(Atualizacoes() - atualizacoes, 1);
    const QString linha1 = Linha(1), linha2 = Linha(2);
    EXPECT_TRUE(linha1.contains(U("|ALIQ_ICMS=12|"))) << linha1.toStdString();
    // A fresh before-post of every line reads each product anew: it finds nothing to change.
    Dm->RecalculaTotalTributoItens(IDZelimo());
    EXPECT_EQ(Linha(1), linha1);
    EXPECT_EQ(Linha(2), linha2);
}
