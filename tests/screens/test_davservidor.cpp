// The server's pre-sale documents against the test PostgreSQL (dav, dav_item, dav_fp) and the case's till
// database: the list and its searches, the copy into a local zelimo with its items and payments, the mark
// that keeps a second till from copying it again, and the sales screen's Alt+F9.
#include "PgServer.h"
#include "test_emizelimo.h"

#include "uDmConexao.h"
#include "uFrmCupomDAVSRV.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

class DAVServidorTest : public EmiZelimoTest {
protected:
    void SetUp() override {
        EmiZelimoTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Pg.Create());
        // Document 1: two items, two card payments and one in cash; document 2 of another day; 3 still open;
        // 4 printed already.
        ASSERT_TRUE(Pg.Exec(
            U("insert into dav (cod_dav, data, cod_cliente, cliente, valor, desconto, valor_total, fechado, "
              "impresso, endereco, numero, bairro, cidade, uf, cep, cod_funcionario) values "
              "(1, '2026-03-07', 1, 'CONSUMIDOR FINAL', 14, 1, 13, true, false, 'RUA A', '10', 'CENTRO', "
              "'SAO PAULO', 'SP', '01001000', 1), "
              "(2, '2026-03-06', 1, 'CONSUMIDOR FINAL', 5, 0, 5, true, false, '', '', '', '', '', '', 1), "
              "(3, '2026-03-07', 1, 'CONSUMIDOR FINAL', 5, 0, 5, false, false, '', '', '', '', '', '', 1), "
              "(4, '2026-03-07', 1, 'CONSUMIDOR FINAL', 5, 0, 5, true, true, '', '', '', '', '', '', 1);"
              "insert into dav_item (cod_dav, contador, quantidade, valor, desconto, valor_total) values "
              "(1, 1, 2, 4.5, 1, 8), (1, 8, 1, 5, 0, 5), (2, 1, 1, 5, 0, 5);"
              "insert into dav_fp (cod_dav, valor, troco, tipo_documento, descricao) values "
              "(1, 5, 0, 2, 'CREDITO'), (1, 4, 0, 2, 'DEBITO'), (1, 4, 0, 0, 'DINHEIRO')")));
        Servidor.DriverName = U("PostgreSql");
        Servidor.HostName = Pg.Host();
        Servidor.Port = Pg.Port();
        Servidor.Database = Pg.DatabaseName();
        Servidor.User_Name = Pg.User();
        gConexaoServidor = &Servidor;
        Clock.Set(TestClock::At(2026, 3, 7, 11, 0, 0));
    }
    void TearDown() override {
        Servidor.Close();
        EmiZelimoTest::TearDown();
    }
    QVariant ScalarPg(const QString &sql) {
        QSqlQuery q(Pg.Open(U("consulta")));
        if (!q.exec(sql) || !q.next()) return {};
        return q.value(0);
    }
    QList<int> Listados(TFrmCupomDAVSRV &f) {
        QList<int> ids;
        for (f.CdsDAV->First(); !f.CdsDAV->Eof(); f.CdsDAV->Next())
            ids << f.CdsDAV->FieldByName(U("cod_dav"))->AsInteger();
        return ids;
    }
    PgServer Pg;
    TSQLConnection Servidor;
};

TEST_F(DAVServidorTest, TheListAndItsSearches) {
    TFrmCupomDAVSRV f;
    f.show();
    EXPECT_EQ(f.EdtLocalizar->text(), U("07/03/2026"));
    EXPECT_EQ(Listados(f), (QList<int>{1, 2}));
    f.BtnLocalizar->click(); // today's
    EXPECT_EQ(Listados(f), QList<int>{1});
    f.EdtLocalizar->clear();
    Dialogs.ExpectBox(U("É necessário informar uma data!"));
    f.BtnLocalizar->click();
    Dialogs.VerifyAllShown();
    f.CbxTipoPesq->setCurrentIndex(TFrmCupomDAVSRV::tpNumero);
    const struct {
        const char *Digitado;
        QList<int> Esperado;
    } numeros[] = {{"2", {2}}, {"4", {}}, {"9", {}}, {"1; drop table dav", {}}, {"abc", {}}};
    for (const auto &c : numeros) {
        SCOPED_TRACE(c.Digitado);
        f.EdtLocalizar->setText(U(c.Digitado));
        f.BtnLocalizar->click();
        EXPECT_EQ(Listados(f), c.Esperado);
    }
    f.CbxTipoPesq->setCurrentIndex(TFrmCupomDAVSRV::tpSemFiltro);
    EXPECT_FALSE(f.EdtLocalizar->isVisible());
    f.BtnLocalizar->click();
    EXPECT_EQ(Listados(f), (QList<int>{1, 2}));
}

// The server out of reach, or none: the list says so once, in the connection's words, stays empty, and each
// search first tries the server again; once it answers, the search lists.
TEST_F(DAVServidorTest, WithoutTheServerTheListSaysSoOnceAndStaysEmpty) {
    const QString falha = U("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: ");
    Servidor.Port = 1;
    Dialogs.ExpectBox(falha).Containing();
    TFrmCupomDAVSRV f;
    f.show();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Dialogs.Shown().size(), 1) << Dialogs.Texts().join(U(" | ")).toStdString();
    EXPECT_FALSE(f.CdsDAV->Active() && !f.CdsDAV->IsEmpty());
    Dialogs.ExpectBox(falha).Containing();
    f.BtnLocalizar->click();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Dialogs.Shown().size(), 2) << Dialogs.Texts().join(U(" | ")).toStdString();
    Servidor.Port = Pg.Port();
    f.BtnLocalizar->click();
    EXPECT_EQ(Listados(f), QList<int>{1});
    f.hide();

    gConexaoServidor = nullptr;
    Dialogs.ExpectBox(falha + cServidorNaoConfigurado);
    TFrmCupomDAVSRV semServidor;
    semServidor.show();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Dialogs.Shown().size(), 3) << Dialogs.Texts().join(U(" | ")).toStdString();
}

TEST_F(DAVServidorTest, ADocumentBecomesTheZelimoOnTheScreenWithItsPayments) {
    Dialogs.ExpectForm<TFrmCupomDAVSRV>([](TFrmCupomDAVSRV &f) {
        f.BtnImprimir->click(); // the first row: document 1
        EXPECT_GT(f.sIDZelimo, 0);
        return f.result();
    });
    Tela->MnuImprimirDAVServidor->trigger();
    Dialogs.VerifyAllShown();
    const int id = IDZelimo();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Tela->sDAV);
    EXPECT_TRUE(Tela->sDAVSRV);
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:2,000"), U("8:1,000")}));
    const auto zelimo = [&](const char *coluna) {
        return Scalar(
            QStringLiteral("select %1 from zelimo where id = %2").arg(QLatin1String(coluna)).arg(id));
    };
    EXPECT_EQ(zelimo("trim(numdav)").toString(), U("1"));
    EXPECT_EQ(zelimo("id_mesa").toInt(), 0);
    EXPECT_EQ(zelimo("confirmada").toString(), U("S"));
    EXPECT_EQ(zelimo("end_entrega").toString(), U("RUA A"));
    EXPECT_DOUBLE_EQ(zelimo("valor_total").toDouble(), 13);
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select valor from zelimo_itens where idzelimo = %1 and num_item = 1").arg(id))
            .toDouble(),
        4.5);
    EXPECT_EQ(
        Scalar(QStringLiteral("select sincronizado from zelimo_itens where idzelimo = %1 and num_item = 2")
                   .arg(id))
            .toString(),
        U("S"));
    EXPECT_EQ(
        Scalar(QStringLiteral("select list(vincular, '') from (select vincular from zelimo_formapag where "
                              "idzelimo = %1 order by id)")
                   .arg(id))
            .toString(),
        U("SSN"));
    EXPECT_EQ(ScalarPg(U("select impresso from dav where cod_dav = 1")).toBool(), true);
    TFrmCupomDAVSRV lista;
    lista.show();
    EXPECT_EQ(Listados(lista), QList<int>{2});
}

// Another till marked the document between this till's list and its choice, or a line cannot become an
// item: nothing is written and the document stays (or is again) unprinted for the till that took it.
TEST_F(DAVServidorTest, NoDocumentIsSoldTwiceNorHalfCopied) {
    ASSERT_TRUE(Pg.Exec(U("update dav set impresso = true where cod_dav = 1")));
    try {
        TFrmCupomDAVSRV::CopiaDAVServidor(1);
        ADD_FAILURE() << "copied a document another till took";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), U("Este DAV já foi impresso por outro caixa. Verifique!"));
    }
    EXPECT_EQ(Scalar(U("select count(*) from zelimo")).toInt(), 0);

    ASSERT_TRUE(
        Pg.Exec(U("update dav set impresso = false where cod_dav = 1; "
                  "insert into dav_item (cod_dav, contador, quantidade, valor, desconto, valor_total) "
                  "values (1, 99, 1, 1, 0, 1)")));
    EXPECT_THROW(TFrmCupomDAVSRV::CopiaDAVServidor(1), Exception);
    EXPECT_EQ(Scalar(U("select count(*) from zelimo")).toInt(), 0);
    EXPECT_EQ(Scalar(U("select count(*) from zelimo_itens")).toInt(), 0);
    EXPECT_EQ(Scalar(U("select count(*) from zelimo_formapag")).toInt(), 0);
    EXPECT_EQ(ScalarPg(U("select impresso from dav where cod_dav = 1")).toBool(), false);

    // A number the server does not hold: 0 and nothing written.
    EXPECT_EQ(TFrmCupomDAVSRV::CopiaDAVServidor(77), 0);
    EXPECT_EQ(Scalar(U("select count(*) from zelimo")).toInt(), 0);
}
