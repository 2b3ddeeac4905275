// The table operations nothing on the sale road calls: a tab of the integration server imported as an open
// table of the tables database (the case's PostgreSQL and its own tables file), the check slip as a
// management report of the fiscal printer (the recording one, and the terminal's printer with no model), and
// the tab numbering procedure of the till database.
#include "DmVarnelTest.h"
#include "FakeFiscalPrinter.h"
#include "PgServer.h"

#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

namespace {

QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}

class ComandasTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        if (HasFatalFailure()) return;
        AjustesVenda();
        Dm->PAFECF->gDigito = S("2");
        Clock.Set(TestClock::At(2025, 3, 10, 20, 15, 30));
        // Product 10 by its full barcode, 14 by the code a weighed-item label carries.
        for (const auto &[id, ean] : {std::pair{10, "7890000000010"}, std::pair{14, "0000000000456"}})
            Exec(QStringLiteral(
                     "insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, "
                     "prod_componente, produto_pai, preco_venda, preco_compra, estoque) values "
                     "(%1, 'PRODUTO %1', '%2', 'T', 'F', 'N', 'N', 'N', 1, 1, 0)")
                     .arg(id)
                     .arg(QLatin1String(ean)));
    }
    void TearDown() override {
        gConexaoServidor = nullptr;
        Servidor.Close();
        DmVarnelTest::TearDown();
    }
    bool ComServidor() {
        if (!Pg.Create()) return false;
        Pg.ConfigureConnection(Servidor);
        gConexaoServidor = &Servidor;
        return true;
    }
    // A sale of the server for a tab, open unless said otherwise.
    void Venda(int cod, const char *comanda, double total, const char *fechado = "FALSE",
               const char *coo = "NULL") {
        ASSERT_TRUE(Pg.Exec(QStringLiteral("INSERT INTO venda (cod_venda, data, desconto, cod_cliente, "
                                           "cod_funcionario, fechado, cancelado, coo, total_venda, comanda) "
                                           "VALUES (%1, '2025-03-10', 0, 1, 1, %2, FALSE, %3, %4, '%5')")
                                .arg(cod)
                                .arg(QLatin1String(fechado), QLatin1String(coo))
                                .arg(total)
                                .arg(QLatin1String(comanda))));
    }
    void ItemVenda(int cod, int venda, const char *barra, double quant, double unit, double total) {
        ASSERT_TRUE(Pg.Exec(QStringLiteral("INSERT INTO item_venda (cod_item_venda, cod_venda, quantidade, "
                                           "valor_produto, desconto, valor_total_produto, cod_barra_item) "
                                           "VALUES (%1, %2, %3, %4, 0, %5, '%6')")
                                .arg(cod)
                                .arg(venda)
                                .arg(quant)
                                .arg(unit)
                                .arg(total)
                                .arg(QLatin1String(barra))));
    }
    // The rows of a select on the tables database, their columns joined by "|" (numbers in their shortest
    // form).
    QStringList LinhasMesas(const QString &sql) {
        TSQLQuery q;
        q.SQLConnection = &ConexaoRetaguarda;
        q.SetParamCheck(false);
        q.SQL().Add(sql);
        q.Open();
        QStringList linhas;
        for (; !q.Eof(); q.Next()) {
            QStringList colunas;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const QVariant v = q.Fields(i)->Value();
                colunas << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                            : Trim(q.Fields(i)->AsString()));
            }
            linhas << colunas.join(QLatin1Char('|'));
        }
        return linhas;
    }
    QString Mesa(int id) {
        return LinhasMesas(
                   QStringLiteral("select id_mesa, status, cer_conferencia, id_mesa_origem, numero_mesa, "
                                  "valor from mesas_abertas where id = %1")
                       .arg(id))
            .value(0);
    }
    QStringList Linhas(int idMesa) {
        return LinhasMesas(QStringLiteral("select id_produto, quant, preco_unit, preco_total, descricao, "
                                          "cancelado from mesas_itens where id_mesa = %1 order by id")
                               .arg(idMesa));
    }
    int MesasGravadas() { return LinhasMesas(S("select count(*) from mesas_abertas")).value(0).toInt(); }
    int LinhasGravadas() { return LinhasMesas(S("select count(*) from mesas_itens")).value(0).toInt(); }

    PgServer Pg;
    TSQLConnection Servidor;
};

} // namespace

TEST_F(ComandasTest, AnOpenTabOfTheServerBecomesAnOpenTable) {
    ASSERT_TRUE(ComServidor());
    // The tables database already holds rows the other programs numbered.
    ConexaoRetaguarda.ExecuteDirect(S("alter sequence mesas_abertas_id restart with 40"));
    ConexaoRetaguarda.ExecuteDirect(S("alter sequence mesas_itens_id restart with 70"));
    Venda(500, "15", 99.9);
    ItemVenda(1, 500, "7890000000010", 2, 5.5, 11);
    ItemVenda(2, 500, "2000456012345", 1.5, 3.3333, 4.99995); // a weighed-item label of product 14
    ItemVenda(3, 500, "7899999999999", 1, 7, 7);              // unknown here: no line
    ItemVenda(4, 500, "2000456x12345", 1, 1, 1);              // an "x": read as a plain code, unknown
    Dm->PAFECF->sContaCER = 6;

    const int id = Dm->ImportaDadosTabelasMesa(S("15"), true);
    ASSERT_EQ(id, 41);
    // Register table 1, open, this till's check-slip counter, the server sale as origin, the sum of the
    // lines written (not the sale's total).
    EXPECT_EQ(Mesa(id), S("1|0|6|500|15|16"));
    EXPECT_EQ(Linhas(id), QStringList({S("10|2|5.5|11|PRODUTO 10|N"), S("14|1.5|3.33|5|PRODUTO 14|N")}));
    EXPECT_EQ(LinhasMesas(S("select min(id) from mesas_itens")), QStringList{S("71")});

    // Without the check slip the counter is not taken; a tab without an open sale imports nothing.
    Venda(501, "16", 8);
    ItemVenda(5, 501, "7890000000010", 1, 8, 8);
    const int outra = Dm->ImportaDadosTabelasMesa(S("16"), false);
    EXPECT_EQ(Mesa(outra), S("1|0|0|501|16|8"));
    Venda(502, "17", 5, "TRUE");
    Venda(503, "18", 5, "FALSE", "123");
    for (const char *comanda : {"17", "18", "99"})
        EXPECT_EQ(Dm->ImportaDadosTabelasMesa(S(comanda), true), 0) << comanda;
    EXPECT_EQ(MesasGravadas(), 2);
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(S(" | ")).toStdString();
}

TEST_F(ComandasTest, ATabAlreadyIssuedOrALineRefusedLeavesNothing) {
    ASSERT_TRUE(ComServidor());
    // The tables database refuses a line of 5 units or more.
    ConexaoRetaguarda.ExecuteDirect(
        S("alter table mesas_itens add constraint quant_limite check (quant < 5)"));
    Venda(600, "20", 10);
    ItemVenda(1, 600, "7890000000010", 1, 10, 10);

    // A confirmed zelimo carries the sale: the warning and a silent abort.
    Exec(S("insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, "
           "confirmada, cancelado, id_mesa, status_conting_srv) values (1, '1', 1, 1, 1, 1, 'S', 'N', 600, "
           "'F')"));
    Dialogs.ExpectBox(S("Esta comanda já foi emitida. Verifique!")).WithCaption(S("Atenção"));
    EXPECT_THROW(Dm->ImportaDadosTabelasMesa(S("20"), false), EAbort);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(MesasGravadas(), 0);

    // Cancelled, it no longer counts; a line the tables database refuses undoes the table as well.
    Exec(S("update zelimo set cancelado = 'S' where id = 1"));
    ItemVenda(2, 600, "7890000000010", 9, 1, 9);
    Dialogs.ExpectAnyBox();
    EXPECT_THROW(Dm->ImportaDadosTabelasMesa(S("20"), false), EAbort);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(MesasGravadas(), 0);
    EXPECT_EQ(LinhasGravadas(), 0);

    // A till without the integration server cannot import.
    gConexaoServidor = nullptr;
    EXPECT_THROW(Dm->ImportaDadosTabelasMesa(S("20"), false), EDatabaseError);
}

TEST_F(ComandasTest, TheCheckSlipOnTheFiscalPrinter) {
    ConexaoRetaguarda.ExecuteDirect(
        S("insert into mesas_abertas (id, id_mesa, data, hora, valor, cer_conferencia, status, "
          "id_mesa_origem, numero_mesa) values (80, 1, '2025-03-10', '2025-03-10 19:00:00', 11, 0, 0, 0, "
          "'9')"));
    ConexaoRetaguarda.ExecuteDirect(
        S("insert into mesas_itens (id, id_mesa, id_produto, quant, preco_unit, preco_total, cancelado, "
          "id_mesa_origem, descricao, numero_mesa_orig) values (1, 80, 10, 2, 5.5, 11, 'S', 0, 'AGUA', '')"));
    TFuncoesPAF &paf = *Dm->PAFECF;
    FakeFiscalPrinter impressora;
    paf.ACBrECF1 = &impressora;
    paf.sContaCER = 2;

    Dm->EmitirConferenciaMesa(80);
    // The raw slip's title and lines, one report line each.
    const QString tracos(40, QLatin1Char('-'));
    QStringList esperadas = {S("      * * * Conferencia de Mesa * * *      "),
                             S("Data: 10/03/2025 - Hora: 20:15:30"),
                             S("Mesa No.: 9"),
                             tracos,
                             S("Codigo   Descricao"),
                             S("Quant.  x  Preco    =     Total"),
                             tracos,
                             S("00010 - AGUA"),
                             S("2,000   x   5,500   =   11,000"),
                             S("Produto 00010 - Cancelado"),
                             tracos,
                             S("Total da Mesa: 11,00"),
                             tracos,
                             S("AGUARDE A EMISSÃO DO CUPOM FISCAL"),
                             QString()};
    for (QString &l : esperadas)
        l += S("\r\n");
    EXPECT_EQ(impressora.Relatorio, esperadas);
    EXPECT_EQ(impressora.Conta(S("AbreRelatorioGerencial")), 1);
    EXPECT_EQ(impressora.Conta(S("FechaRelatorio")), 1);
    EXPECT_EQ(paf.sContaCER, 3);

    // A table that does not exist prints nothing.
    impressora.Chamadas.clear();
    Dm->EmitirConferenciaMesa(999);
    EXPECT_TRUE(impressora.Chamadas.isEmpty());

    // The terminal's printer with no model: its error, no report line, the counter unchanged.
    NullFiscalPrinter semModelo;
    paf.ACBrECF1 = &semModelo;
    Dialogs.ExpectBox(S("Erro ao comunicar com a impressora!!!"));
    Dm->EmitirConferenciaMesa(80);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(paf.sContaCER, 3);
    paf.ACBrECF1 = nullptr;
}

TEST_F(ComandasTest, TheTabNumberingProcedure) {
    // The back office's body of the procedure, as a shop installs it.
    Exec(
        S("alter procedure registra_comandas (quantidade integer, numero_inicial integer) as "
          "declare variable i integer = 0; begin "
          "if (quantidade < 0) then insert into mesas (id) values (null); "
          "while (i < quantidade) do begin "
          "insert into mesas (id, numero_mesa, descricao) values (gen_id(mesas_id, 1), :numero_inicial + :i, "
          "'COMANDA'); i = i + 1; end end"));
    Dm->RegistraSequenciaComandas(3, 100);
    EXPECT_EQ(Scalar(S("select list(trim(numero_mesa), ',') from (select numero_mesa from mesas order by 1)"))
                  .toString(),
              S("100,101,102"));
    EXPECT_EQ(Dm->RetornaUltimaSeqComanda(), 103);
    // The procedure's failure reaches the caller.
    EXPECT_THROW(Dm->RegistraSequenciaComandas(-1, 1), std::exception);
    EXPECT_EQ(Scalar(S("select count(*) from mesas")).toInt(), 3);
}
