// Restaurant tables and tabs on real databases: the till database and the tables database (a file of its
// own, or the till's file through a second connection), filled by the test as the programs that keep the
// tables would; the copy into a zelimo with its claim, the tab lookup, the check slip on a CUPS raw queue
// and the top-up record.
#include "CupsServer.h"
#include "DmVarnelTest.h"
#include "FbServer.h"
#include "IniFiles.h"
#include "Paths.h"

#include <QFile>
#include <QFileInfo>

#include "uFuncoesPAFECF.h"
#include "uDmVarnelPendencias.h"
#include "uLibrary.h"
#include "uMirrors.h"

namespace {

QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

class MesasTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(S("update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values "
               "(1, 'CONSUMIDOR FINAL', 'T', '12345678901', 'SP')"));
        Exec(S("update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, cst, cfop) "
               "values (1, 'VENDA', 1, 0, '000', '5102')"));
        Exec(S("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
               "(1, 'TRIBUTADO', '000', '5102')"));
        Exec(S("insert into ncm (codigo, excecao, tabela, descricao, aliq_nacional) values "
               "('22021000', 0, 0, 'AGUAS', 10)"));
        ASSERT_NO_FATAL_FAILURE(ConfigVenda());
        Produto(10, 5.5, "22021000");
        Produto(11, 8, "22021000");
        Produto(12, 3, "99999999"); // its NCM has no row
        Produto(13, 0, "22021000"); // no price: the item entry refuses it
        AjustesVenda();
        Clock.Set(TestClock::At(2025, 3, 10, 20, 15, 30));
    }
    void Produto(int id, double preco, const char *ncm) {
        Exec(
            QStringLiteral("insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, "
                           "prod_componente, produto_pai, preco_venda, preco_compra, estoque, aliquota_icms, "
                           "clasificacao_fiscal, margem_lucro, codigo_ncm, excecao_ncm, tributacao) values "
                           "(%1, 'PRODUTO %1', '78900000000%1', 'T', 'F', 'N', 'N', 'N', %2, 1, 1000, 18, 1, "
                           "30, '%3', 0, 2)")
                .arg(id)
                .arg(preco)
                .arg(QLatin1String(ncm)));
    }

    // A statement on the tables database, as the programs that keep the tables run it.
    void ExecMesas(const QString &sql) { ConexaoRetaguarda.ExecuteDirect(sql); }
    QVariant ScalarMesas(const QString &sql) {
        TSQLQuery q;
        q.SQLConnection = &ConexaoRetaguarda;
        q.SetParamCheck(false);
        q.SQL().Add(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
    }

    void MesaAberta(int id, const char *numero, double valor, int status = 0) {
        ExecMesas(
            QStringLiteral("insert into mesas_abertas (id, id_mesa, data, hora, valor, cer_conferencia, "
                           "status, id_mesa_origem, numero_mesa) values (%1, 1, '2025-03-10 19:02:00', "
                           "'2025-03-10 19:02:00', %2, 4, %3, 0, '%4')")
                .arg(id)
                .arg(valor)
                .arg(status)
                .arg(QString::fromUtf8(numero)));
    }
    void LinhaMesa(int id, int mesa, int produto, double quant, double unit, double total,
                   const char *cancelado, int origem = 0, const char *numeroOrigem = "",
                   const char *descricao = "PRODUTO") {
        ExecMesas(QStringLiteral(
                      "insert into mesas_itens (id, id_mesa, id_produto, quant, preco_unit, preco_total, "
                      "cancelado, id_mesa_origem, descricao, numero_mesa_orig) values (%1, %2, %3, %4, "
                      "%5, %6, '%7', %8, '%9', '%10')")
                      .arg(id)
                      .arg(mesa)
                      .arg(produto)
                      .arg(quant)
                      .arg(unit)
                      .arg(total)
                      .arg(QLatin1String(cancelado))
                      .arg(origem)
                      .arg(QString::fromUtf8(descricao))
                      .arg(QString::fromUtf8(numeroOrigem)));
    }
    int StatusMesa(int id) {
        return ScalarMesas(QStringLiteral("select status from mesas_abertas where id = %1").arg(id)).toInt();
    }
    QVariant Item(int idZelimo, int numItem, const char *coluna) {
        return Scalar(QStringLiteral("select %1 from zelimo_itens where idzelimo = %2 and num_item = %3")
                          .arg(QLatin1String(coluna))
                          .arg(idZelimo)
                          .arg(numItem));
    }
    QVariant Zelimo(int id, const char *coluna) {
        return Scalar(
            QStringLiteral("select %1 from zelimo where id = %2").arg(QLatin1String(coluna)).arg(id));
    }
    int Contagem(const char *tabela) {
        return Scalar(QStringLiteral("select count(*) from ") + QLatin1String(tabela)).toInt();
    }
    // The mesa with three lines of the cases: one cancelled, one transferred from table 8.
    void MesaCompleta() {
        MesaAberta(50, "12", 27);
        LinhaMesa(1, 50, 10, 2, 5.5, 11, "N");
        LinhaMesa(2, 50, 11, 1, 8, 8, "S");
        LinhaMesa(3, 50, 12, 2, 4, 8, "N", 49, "8");
    }
};

TEST_F(MesasTest, ATableBecomesAZelimoWithItsLinesValuesAndTaxBurden) {
    MesaCompleta();
    const int id = Dm->RegistraFechamentoMesa(50);
    ASSERT_GT(id, 0) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(StatusMesa(50), 3); // taken before the copy
    EXPECT_EQ(Zelimo(id, "id_mesa").toInt(), 50);
    EXPECT_EQ(Zelimo(id, "cer").toInt(), 4);
    EXPECT_DOUBLE_EQ(Zelimo(id, "valor").toDouble(), 27);
    EXPECT_DOUBLE_EQ(Zelimo(id, "valor_total").toDouble(), 27);
    // The day of the table, without the time of day the other program gave it.
    EXPECT_EQ(Zelimo(id, "cast(data_zelimo as varchar(30))").toString(), S("2025-03-10 00:00:00.0000"));
    EXPECT_EQ(Zelimo(id, "cast(hora_zelimo as varchar(30))").toString(), S("1899-12-30 19:02:00.0000"));
    EXPECT_EQ(Zelimo(id, "cliente").toString(), S("CONSUMIDOR FINAL"));
    EXPECT_EQ(Contagem("zelimo_itens"), 3);
    const struct {
        int Num, Produto;
        double Quant, Valor, Total;
        const char *Cancelado;
    } linhas[] = {{1, 10, 2, 5.5, 11, "N"}, {2, 11, 1, 8, 8, "S"}, {3, 12, 2, 4, 8, "N"}};
    for (const auto &l : linhas) {
        SCOPED_TRACE(l.Num);
        EXPECT_EQ(Item(id, l.Num, "idproduto").toInt(), l.Produto);
        EXPECT_DOUBLE_EQ(Item(id, l.Num, "quantidade").toDouble(), l.Quant);
        EXPECT_DOUBLE_EQ(Item(id, l.Num, "valor").toDouble(), l.Valor);
        EXPECT_DOUBLE_EQ(Item(id, l.Num, "valor_total").toDouble(), l.Total);
        EXPECT_EQ(Item(id, l.Num, "cancelado").toString(), QLatin1String(l.Cancelado));
        EXPECT_EQ(Item(id, l.Num, "sincronizado").toString(), S("S"));
    }
    // 10% of the lines whose NCM has a row, the cancelled one included: 11 and 8; product 12 adds nothing.
    EXPECT_NEAR(Zelimo(id, "valor_carga_trib").toDouble(), 1.9, 1e-9);
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(S("ID"))->AsInteger(), id);
}

TEST_F(MesasTest, AppendingATableKeepsTheValuesAndMarksTheLastTable) {
    MesaCompleta();
    MesaAberta(51, "13", 16);
    LinhaMesa(4, 51, 11, 2, 8, 16, "N");
    const int id = Dm->RegistraFechamentoMesa(50);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Dm->RegistraFechamentoMultiMesas(51), id);
    EXPECT_EQ(Zelimo(id, "id_mesa").toInt(), 51);
    EXPECT_DOUBLE_EQ(Zelimo(id, "valor").toDouble(), 27);
    EXPECT_EQ(Item(id, 4, "idproduto").toInt(), 11);
    EXPECT_DOUBLE_EQ(Item(id, 4, "valor_total").toDouble(), 16);
    EXPECT_NEAR(Zelimo(id, "valor_carga_trib").toDouble(), 3.5, 1e-9);
    EXPECT_EQ(StatusMesa(51), 3);
    EXPECT_EQ(Contagem("zelimo"), 1);
    // A table that does not exist: 0, nothing changes.
    EXPECT_EQ(Dm->RegistraFechamentoMesa(999), 0);
    EXPECT_EQ(Contagem("zelimo"), 1);
}

// A stop between the claim and the copy's commit leaves the table taken and noted beside the program: the
// next start or the table list gives back the noted tables no zelimo carries, and only those. A copy that
// ends, committed or undone, leaves no note.
TEST_F(MesasTest, ATableTakenAndNeverCopiedIsGivenBack) {
    const QString notas = ProgramFolder() + S("MesasReservadas.ini");
    const auto anotadas = [&notas] { return TIniFile(notas).ReadSection(S("MESAS")); };
    MesaCompleta();
    const int id = Dm->RegistraFechamentoMesa(50);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(anotadas().isEmpty());
    MesaAberta(54, "16", 10);
    LinhaMesa(541, 54, 77, 1, 9, 9, "N"); // a product not in the register: the copy is undone
    EXPECT_THROW(Dm->RegistraFechamentoMesa(54), Exception);
    EXPECT_TRUE(anotadas().isEmpty());

    // What stops leave: table 52 taken and noted, its zelimo never committed; table 50 noted after its
    // copy committed; table 53 taken by another till, not noted here.
    MesaAberta(52, "14", 10, 3);
    MesaAberta(53, "15", 10, 3);
    TIniFile ini(notas);
    ini.WriteString(S("MESAS"), S("52"), S("3"));
    ini.WriteString(S("MESAS"), S("50"), S("3"));
    DevolveMesasReservadas();
    EXPECT_EQ(StatusMesa(52), 0);
    EXPECT_EQ(StatusMesa(50), 3);
    EXPECT_EQ(StatusMesa(53), 3);
    EXPECT_TRUE(anotadas().isEmpty());
    EXPECT_EQ(Zelimo(id, "id_mesa").toInt(), 50);
}

// A line the item entry cannot take stops the copy: no later line lands on an earlier one, no zelimo
// stays, and the table is open again for the next try.
TEST_F(MesasTest, ARefusedLineUndoesTheWholeCopyAndReopensTheTable) {
    const struct {
        const char *Caso;
        int Produto;
        const char *Aviso; // what the item entry says, if anything
    } casos[] = {{"product not in the register", 77, nullptr},
                 {"product without a price", 13, "Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!"}};
    int mesa = 60;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        ++mesa;
        MesaAberta(mesa, "20", 20);
        LinhaMesa(mesa * 10 + 1, mesa, 10, 2, 5.5, 11, "N");
        LinhaMesa(mesa * 10 + 2, mesa, c.Produto, 1, 9, 9, "N");
        LinhaMesa(mesa * 10 + 3, mesa, 11, 1, 8, 8, "N");
        if (c.Aviso) Dialogs.ExpectBox(S(c.Aviso));
        EXPECT_THROW(Dm->RegistraFechamentoMesa(mesa), Exception);
        EXPECT_EQ(Contagem("zelimo"), 0);
        EXPECT_EQ(Contagem("zelimo_itens"), 0);
        EXPECT_EQ(StatusMesa(mesa), 0);
        EXPECT_TRUE(Dm->CdsZelimos->IsEmpty());
    }
}

// The claim between two tills: the other till's connection to the same tables database takes the table
// between this till's read and its claim, or holds its claim uncommitted; either way this till copies
// nothing.
TEST_F(MesasTest, TwoTillsNeverCopyTheSameTable) {
    MesaCompleta();
    TSQLConnection outroCaixa;
    outroCaixa.DriverName = S("Firebird");
    outroCaixa.Database = RetaguardaPath();
    outroCaixa.User_Name = S("SYSDBA");
    ASSERT_NO_THROW(outroCaixa.Open());

    // The other till's claim is still in its transaction: this till's claim cannot take the row.
    TTransactionDesc desc;
    desc.TransactionID = 7;
    desc.IsolationLevel = xilREADCOMMITTED;
    outroCaixa.StartTransaction(desc);
    outroCaixa.ExecuteDirect(S("update mesas_abertas set status = 3 where id = 50 and status = 0"));
    ConexaoRetaguarda.LockTimeout = 1000; // this till gives up waiting on the row
    EXPECT_THROW(Dm->RegistraFechamentoMesa(50), Exception);
    EXPECT_EQ(Contagem("zelimo"), 0);
    outroCaixa.Commit(desc);

    // Committed: the row no longer holds the status this till would read as open.
    EXPECT_FALSE(Dm->ReservaMesa(50, 0));
    try {
        Dm->RegistraFechamentoMesa(50);
        ADD_FAILURE() << "copied a table another till took";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S("Esta mesa já foi fechada por outro caixa. Verifique!"));
    }
    EXPECT_EQ(Contagem("zelimo"), 0);
    EXPECT_EQ(StatusMesa(50), 3);
    outroCaixa.Close();
}

// One till: the tables database is the till's own file, reached through a second connection.
TEST_F(MesasTest, TheTablesCanLiveInTheTillDatabase) {
    TSQLConnection mesmoArquivo;
    mesmoArquivo.DriverName = S("Firebird");
    mesmoArquivo.Database = TillDatabasePath();
    mesmoArquivo.User_Name = S("SYSDBA");
    ASSERT_NO_THROW(mesmoArquivo.Open());
    gConexaoRetaguarda = &mesmoArquivo;
    CriaModulo();
    Dm->PAFECF->gCaixa = S("001");
    Dm->PAFECF->gDecimais = 2;
    Dm->Dados_Config(1);
    Exec(S("insert into mesas_abertas (id, id_mesa, valor, status, numero_mesa) values (5, 1, 11, 0, '3')"));
    Exec(S(
        "insert into mesas_itens (id, id_mesa, id_produto, quant, preco_unit, preco_total, cancelado) values "
        "(1, 5, 10, 2, 5.5, 11, 'N')"));
    ASSERT_TRUE(Dm->Dados_MesasAbertas(S("3")));
    const int id = Dm->RegistraFechamentoMesa(5);
    ASSERT_GT(id, 0) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Scalar(S("select status from mesas_abertas where id = 5")).toInt(), 3);
    EXPECT_EQ(Item(id, 1, "idproduto").toInt(), 10);
    LiberaModulo();
    mesmoArquivo.Close();
}

TEST_F(MesasTest, TheTabLookupComparesNumbersAsText) {
    MesaAberta(70, "12", 1);
    MesaAberta(71, "007", 1);
    MesaAberta(72, "MESA A", 1); // written by another program: no number
    MesaAberta(73, "15", 1, 3);  // taken already
    const struct {
        const char *Comanda;
        int Id; // 0: none
    } casos[] = {{"12", 70}, {"7", 71}, {"007", 71}, {"15", 0}, {"99", 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Comanda);
        bool achou = false;
        ASSERT_NO_THROW(achou = Dm->Dados_MesasAbertas(S(c.Comanda)));
        EXPECT_EQ(achou, c.Id != 0);
        if (achou) {
            EXPECT_EQ(Dm->CdsMesasAbertas->FieldByName(S("ID"))->AsInteger(), c.Id);
        }
    }
    EXPECT_EQ(Dm->LocalizaIDMesa(S("MESA A")), 72);
    // The open-tables list: status 0 only; moving in it loads the table's lines with their transfer text.
    LinhaMesa(1, 71, 10, 1, 5.5, 5.5, "N", 70, "12");
    LinhaMesa(2, 71, 11, 1, 8, 8, "N");
    ASSERT_TRUE(Dm->Dados_MesasAbertas());
    EXPECT_EQ(Dm->CdsMesasAbertas->RecordCount(), 3);
    ASSERT_TRUE(Dm->CdsMesasAbertas->Locate(S("ID"), 71));
    ASSERT_EQ(Dm->CdsMesasItens->RecordCount(), 2);
    Dm->CdsMesasItens->First();
    EXPECT_EQ(Dm->CdsMesasItens->FieldByName(S("TRANSFERIDA"))->AsString(), S("Mesa Transf. 12"));
    Dm->CdsMesasItens->Next();
    EXPECT_EQ(Dm->CdsMesasItens->FieldByName(S("TRANSFERIDA"))->AsString(), QString());
}

TEST_F(MesasTest, TheCheckSlipBytes) {
    MesaAberta(80, "9\x1B", 31.5);
    LinhaMesa(1, 80, 10, 2, 5.5, 11, "N", 0, "", "AGUA MINERAL\x07\x1B COM GAS 500ML GARRAFA VIDRO");
    LinhaMesa(2, 80, 11, 1, 8, 8, "S", 0, "", "REFRIGERANTE");
    LinhaMesa(3, 80, 12, 1.5, 8.333, 12.5, "N", 79, "4", "PORÇÃO");
    MesaAberta(81, "10", 0);

    const QByteArray cabecalho = QByteArray("\x1B\x40") + "      * * * Conferencia de Mesa * * *      " +
                                 "Data: 10/03/2025 - Hora: 20:15:30\r\n";
    const QByteArray tracos = QByteArray(40, '-') + "\r\n";
    const QByteArray titulos = tracos + "Codigo   Descricao\r\nQuant.  x  Preco    =     Total\r\n" + tracos;
    const QByteArray fim = "AGUARDE A EMISS\xC3O DO CUPOM FISCAL\r\n\r\n\x0C";
    const QByteArray esperado = cabecalho + "Mesa No.: 9\r\n" + titulos +
                                "00010 - AGUA MINERAL COM GAS 500ML GARRA\r\n"
                                "2,000   x   5,500   =   11,000\r\n"
                                "00011 - REFRIGERANTE\r\n"
                                "1,000   x   8,000   =   8,000\r\n"
                                "Produto 00011 - Cancelado\r\n"
                                "00012 - POR\xC7\xC3O\r\n"
                                "1,500   x   8,333   =   12,500\r\n"
                                "Produto 00012 - Transf.da mesa: 4\r\n" +
                                tracos + "Total da Mesa: 31,50\r\n" + tracos + fim;
    EXPECT_EQ(Dm->TextoConferenciaMesa(80), esperado);
    EXPECT_EQ(Dm->TextoConferenciaMesa(81),
              cabecalho + "Mesa No.: 10\r\n" + titulos + tracos + "Total da Mesa: 0,00\r\n" + tracos + fim);
    EXPECT_TRUE(Dm->TextoConferenciaMesa(999).isEmpty());

    // The same bytes reach the default printer as one raw job.
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *padrao = cups->AddRawQueue(S("conferencia"), true);
    ASSERT_NO_THROW(Dm->EmitirConferenciaMesaNFCe(80));
    EXPECT_EQ(padrao->NextJob(), esperado);
    ASSERT_NO_THROW(Dm->EmitirConferenciaMesaNFCe(999)); // prints nothing
    EXPECT_EQ(padrao->WaitJobCount(2, 1500), 1);
}

TEST_F(MesasTest, TheTopUpRecord) {
    const struct {
        const char *Bin;
        int Tipo;
    } casos[] = {{"  ", 0}, {"411111", 2}};
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Bin);
        ++n;
        TFuncoesPAF &paf = *Dm->PAFECF;
        paf.gVrOriginalTEF = 15;
        paf.gNSU = QStringLiteral("NSU%1").arg(n);
        paf.gNomeRede = S("REDE");
        paf.gBinCartao = QLatin1String(c.Bin);
        ASSERT_TRUE(Dm->GravaDadosRecarga(S("11"), S("987654321")));
        const QString onde = QStringLiteral(" from recargas where nsu = 'NSU%1'").arg(n);
        EXPECT_EQ(Scalar(S("select tipo_documento") + onde).toInt(), c.Tipo);
        EXPECT_EQ(Scalar(S("select ddd") + onde).toString(), S("11"));
        EXPECT_EQ(Scalar(S("select trim(celular)") + onde).toString(), S("987654321"));
        EXPECT_DOUBLE_EQ(Scalar(S("select valor") + onde).toDouble(), 15);
        EXPECT_EQ(Scalar(S("select caixa") + onde).toString(), S("001"));
        EXPECT_EQ(Scalar(S("select cast(data as varchar(30))") + onde).toString(), S("2025-03-10"));
    }
    EXPECT_TRUE(Dm->Dados_Recargas(Now()));
    EXPECT_EQ(Dm->CdsRecargas->RecordCount(), 2);
    EXPECT_FALSE(Dm->Dados_Recargas(Now() + 1));
}

// Several tills and the restaurant program share the tables database through a Firebird server: two
// connections of two tills on the server's file, the other till claiming first (committed, or still in its
// transaction), and a table nobody else took copied through the server.
TEST_F(MesasTest, TwoTillsOnTheTablesServerNeverCopyTheSameTable) {
    FbServer *fb = FbServer::Shared();
    ASSERT_NE(fb, nullptr);
    MesaCompleta();
    ConexaoRetaguarda.Close();
    const QString arquivo =
        fb->Folder() + QStringLiteral("/mesas-%1.fdb").arg(QFileInfo(Pasta.path()).fileName());
    ASSERT_TRUE(QFile::copy(RetaguardaPath(), arquivo));
    const auto abre = [&](TSQLConnection &c) {
        c.DriverName = S("Firebird");
        c.Database = fb->Database(arquivo);
        c.User_Name = S("SYSDBA");
        c.Password = FbServer::Senha();
        ASSERT_NO_THROW(c.Open());
    };
    TSQLConnection esteCaixa;
    abre(esteCaixa);
    // The module binds its queries to the tables connection when it is made.
    gConexaoRetaguarda = &esteCaixa;
    CriaModulo();
    Dm->PAFECF->gCaixa = S("001");
    Dm->PAFECF->gDecimais = 2;
    Dm->sZelIncObs = S("F");
    Dm->Dados_Config(1);
    TSQLConnection outroCaixa;
    abre(outroCaixa);
    if (HasFatalFailure()) return;

    // Both tills see the table open; the other one takes it first.
    ASSERT_TRUE(Dm->Dados_MesasAbertas(S("12")));
    outroCaixa.ExecuteDirect(S("update mesas_abertas set status = 3 where id = 50 and status = 0"));
    try {
        Dm->RegistraFechamentoMesa(50);
        ADD_FAILURE() << "copied a table another till took";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S("Esta mesa já foi fechada por outro caixa. Verifique!"));
    }
    EXPECT_EQ(Contagem("zelimo"), 0);

    // The other till's claim not yet committed: this till cannot take the row either.
    outroCaixa.ExecuteDirect(S("update mesas_abertas set status = 0 where id = 50"));
    TTransactionDesc desc;
    desc.TransactionID = 9;
    desc.IsolationLevel = xilREADCOMMITTED;
    outroCaixa.StartTransaction(desc);
    TSQLQuery reserva;
    reserva.SQLConnection = &outroCaixa;
    reserva.SQL().Add(S("update mesas_abertas set status = 3 where id = 50 and status = 0"));
    ASSERT_EQ(reserva.ExecSQL(), 1);
    esteCaixa.LockTimeout = 1000; // this till gives up waiting on the row
    EXPECT_THROW(Dm->RegistraFechamentoMesa(50), Exception);
    EXPECT_EQ(Contagem("zelimo"), 0);
    outroCaixa.Rollback(desc);

    // Released: this till takes it, and the other till sees it taken.
    const int id = Dm->RegistraFechamentoMesa(50);
    EXPECT_GT(id, 0);
    EXPECT_EQ(Contagem("zelimo_itens"), 3);
    TSQLQuery status;
    status.SQLConnection = &outroCaixa;
    status.SetParamCheck(false);
    status.SQL().Add(S("select status from mesas_abertas where id = 50"));
    status.Open();
    EXPECT_EQ(status.Fields(0)->AsInteger(), 3);
    status.Close();
    LiberaModulo();
    outroCaixa.Close();
    esteCaixa.Close();
    QFile::remove(arquivo);
}
