// The order sources of the sales screen on real databases: tabs and tables from the tables database (the
// case's own file, filled as the programs that keep the tables would), the open-tables list, local pre-sale
// documents, fuel deliveries and the order import file, each becoming the zelimo on the screen.
#include "test_emizelimo.h"

#include "CupsServer.h"
#include "FbServer.h"

#include "uFrmAbreComanda.h"
#include "uFrmAltItemZelimo.h"
#include "uFrmCupomAbastecimento.h"
#include "uFrmCupomDAVPV.h"
#include "uFrmFechaMesa.h"
#include "uFrmPesquisaContaCorrente.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

class OrigensTest : public EmiZelimoTest {
protected:
    // A point of the screen where no control lies, only its background picture.
    static QPoint PontoDaSuperficie(TFrmEmiZelimo &tela) {
        for (int y = tela.height() - 1; y > 0; y -= 3)
            for (int x = tela.width() - 1; x > 0; x -= 3)
                if (tela.childAt(x, y) == tela.Image) return {x, y};
        ADD_FAILURE() << "the screen has no bare surface";
        return {};
    }
    // A left click there, as the mouse gives it (to the picture, which passes it to the screen).
    static void ClicaNaSuperficie(TFrmEmiZelimo &tela) {
        QTest::mouseClick(tela.Image, Qt::LeftButton, {}, PontoDaSuperficie(tela));
    }
    void SetUp() override {
        EmiZelimoTest::SetUp();
        if (HasFatalFailure()) return;
        Dm->PAFECF->gRestaurante = true;
        Tela->HabilitaAcoes(true);
    }
    void ExecMesas(const QString &sql) { ConexaoRetaguarda.ExecuteDirect(sql); }
    int StatusMesa(int id) {
        TSQLQuery q;
        q.SQLConnection = &ConexaoRetaguarda;
        q.SetParamCheck(false);
        q.SQL().Add(QStringLiteral("select status from mesas_abertas where id = %1").arg(id));
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    // An open table with one line of each product given (quantity 1, the product's price 5).
    void Mesa(int id, const char *numero, std::initializer_list<int> produtos) {
        ExecMesas(QStringLiteral("insert into mesas_abertas (id, id_mesa, valor, status, numero_mesa) values "
                                 "(%1, 1, %2, 0, '%3')")
                      .arg(id)
                      .arg(5 * int(produtos.size()))
                      .arg(QLatin1String(numero)));
        int linha = id * 10;
        for (int p : produtos)
            ExecMesas(QStringLiteral("insert into mesas_itens (id, id_mesa, id_produto, quant, preco_unit, "
                                     "preco_total, cancelado) values (%1, %2, %3, 1, 5, 5, 'N')")
                          .arg(++linha)
                          .arg(id)
                          .arg(p));
    }
    int ZelimoMesa() const { return Dm->CdsZelimos->FieldByName(U("ID_MESA"))->AsInteger(); }
};

TEST_F(OrigensTest, ATabBecomesTheZelimoOnTheScreenAndAnotherTabJoinsIt) {
    Mesa(40, "12", {1, 8});
    Mesa(41, "13", {5});
    Dialogs.ExpectForm<TFrmAbreComanda>([this](TFrmAbreComanda &f) {
        f.EdtComanda->setText(U("12a"));
        f.BtnConfirmar->click(); // "Valor informádo inválido!": the dialog stays
        EXPECT_FALSE(f.sOk);
        f.EdtComanda->setText(U("12"));
        f.BtnConfirmar->click();
        return f.result();
    });
    Dialogs.ExpectBox(U("Valor informádo inválido!"));
    Tela->ActFecharMesa->trigger();
    Dialogs.VerifyAllShown();
    ASSERT_GT(IDZelimo(), 0);
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:1,000"), U("8:1,000")}));
    EXPECT_EQ(ZelimoMesa(), 40);
    EXPECT_EQ(StatusMesa(40), 3);
    EXPECT_EQ(Tela->PnInforma->text(), U("PRODUTO 8"));

    // With the zelimo open: the second tab is added to it.
    Dialogs.ExpectBox(U("Deseja incluir comanda na mesma nota?"), mrYes);
    Dialogs.ExpectInput(U("Fechamento de Comanda"), U("13"));
    Tela->ActFecharMesa->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:1,000"), U("8:1,000"), U("5:1,000")}));
    EXPECT_EQ(ZelimoMesa(), 41);
    EXPECT_EQ(StatusMesa(41), 3);

    // A typed tab that is no number finds nothing and raises nothing.
    Dialogs.ExpectBox(U("Deseja incluir comanda na mesma nota?"), mrYes);
    Dialogs.ExpectInput(U("Fechamento de Comanda"), U("1x"));
    Tela->ActFecharMesa->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(ItensGravados().size(), 3);

    // Cancelling the zelimo opens the last table again.
    Tela->CancelaZelimo(1);
    EXPECT_EQ(StatusMesa(41), 0);
    EXPECT_EQ(IDZelimo(), 0);
}

TEST_F(OrigensTest, TheOpenTablesList) {
    Mesa(50, "7", {1});
    Mesa(51, "8", {});
    ExecMesas(
        U("insert into mesas_abertas (id, id_mesa, valor, status, numero_mesa) values (52, 1, 5, 3, '9')"));
    Dialogs.ExpectForm<TFrmFechaMesa>([this](TFrmFechaMesa &f) {
        TClientDataSet *mesas = Dm->CdsMesasAbertas;
        EXPECT_EQ(mesas->RecordCount(), 2); // the table taken already is not listed
        f.GrdMesas->setCurrentIndex(f.GrdMesas->model()->index(1, 0));
        EXPECT_EQ(mesas->FieldByName(U("ID"))->AsInteger(), 51);
        f.ActFecharMesa->trigger(); // no lines: refused
        f.GrdMesas->setCurrentIndex(f.GrdMesas->model()->index(0, 0));
        EXPECT_EQ(Dm->CdsMesasItens->RecordCount(), 1);
        f.ActFecharMesa->trigger();
        EXPECT_GT(f.sIDZelimo, 0);
        return f.result();
    });
    Dialogs.ExpectBox(U("Não itens para conferencia!!!"));
    Tela->ActListaComandas->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(ItensGravados(), QStringList{U("1:1,000")});
    EXPECT_EQ(ZelimoMesa(), 50);
    EXPECT_EQ(StatusMesa(50), 3);
}

// F2 of the open tables list prints the current table's check slip on the default printer; a table without lines
// and a slip the printer refuses are told, and the list stays open on its table.
TEST_F(OrigensTest, TheOpenTablesListPrintsTheCheckSlipOrTellsWhyNot) {
    Mesa(60, "7", {1});
    Mesa(61, "8", {});
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *padrao = cups->AddRawQueue(U("ConferenciaMesa"), true);
    ASSERT_NE(padrao, nullptr) << cups->Error().toStdString();
    const int antes = padrao->JobCount();
    Dialogs.ExpectForm<TFrmFechaMesa>([&](TFrmFechaMesa &f) {
        f.GrdMesas->setCurrentIndex(f.GrdMesas->model()->index(0, 0));
        EXPECT_EQ(Dm->CdsMesasAbertas->FieldByName(U("ID"))->AsInteger(), 60);
        f.ActConferencia->trigger();
        const QByteArray slip = padrao->NextJob();
        EXPECT_TRUE(slip.contains("* * * Conferencia de Mesa * * *")) << slip.constData();
        EXPECT_TRUE(slip.contains("Mesa No.: 7")) << slip.constData();

        f.GrdMesas->setCurrentIndex(f.GrdMesas->model()->index(1, 0));
        f.ActConferencia->trigger(); // no lines

        f.GrdMesas->setCurrentIndex(f.GrdMesas->model()->index(0, 0));
        EXPECT_TRUE(cups->Admin(U("cupsreject"), {U("ConferenciaMesa")})) << cups->Error().toStdString();
        f.ActConferencia->trigger(); // refused by the printer
        EXPECT_TRUE(cups->Admin(U("cupsaccept"), {U("ConferenciaMesa")})) << cups->Error().toStdString();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.sIDZelimo, 0);
        return int(mrCancel);
    });
    Dialogs.ExpectBox(U("Não itens para conferencia!!!"));
    Dialogs.ExpectBox(U("Erro ao emitir conferencia. Tente novamente!"));
    Tela->ActListaComandas->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(padrao->JobCount(), antes + 1);
    EXPECT_EQ(StatusMesa(60), 0) << "a check slip leaves the table open";
    EXPECT_EQ(IDZelimo(), 0);
}

// A pre-sale zelimo of the till: only one not yet issued, confirmed by the pre-sale road and not cancelled
// is taken; the others are refused and leave the screen empty.
TEST_F(OrigensTest, LocalPreSaleDocuments) {
    const struct {
        const char *Caso;
        int COO;
        const char *Confirmada, *Cancelado;
        bool Aceito;
    } casos[] = {{"pending", 0, "S", "N", true},
                 {"issued", 12, "S", "N", false},
                 {"not confirmed", 0, "N", "N", false},
                 {"cancelled", 0, "S", "S", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        QString mensagem;
        ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, true, false));
        const int id = IDZelimo();
        Dm->Dados_Produto(1);
        ASSERT_TRUE(Dm->InsereItemCupom(2, 0, 0, 0));
        Exec(QStringLiteral("update zelimo set coo = %1, confirmada = '%2', cancelado = '%3' where id = %4")
                 .arg(c.COO)
                 .arg(QLatin1String(c.Confirmada))
                 .arg(QLatin1String(c.Cancelado))
                 .arg(id));
        Dm->Dados_Zelimo(0, 0);
        Tela->sDAV = false;
        Dialogs.ExpectForm<TFrmCupomDAVPV>([id](TFrmCupomDAVPV &f) {
            f.sIDZelimo = id;
            return int(mrOk);
        });
        if (!c.Aceito) Dialogs.ExpectBox(U("Este zelimo não pode ser impresso!!!"));
        Tela->MnuFecharZelimoDAV->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Tela->sDAV, c.Aceito);
        EXPECT_EQ(IDZelimo(), c.Aceito ? id : 0);
        Dm->Dados_Zelimo(0, 0);
    }
}

TEST_F(OrigensTest, ThePreSaleListRefusesToCancelADAV) {
    QString mensagem;
    ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, true, false));
    const int id = IDZelimo();
    Exec(QStringLiteral("update zelimo set confirmada = 'S', numpv = '' where id = %1").arg(id));
    Dm->Dados_Zelimo(0, 0);
    Dialogs.ExpectForm<TFrmCupomDAVPV>([this, id](TFrmCupomDAVPV &f) {
        EXPECT_EQ(Dm->CdsDavPV->RecordCount(), 1);
        f.BtnCancelar->click();
        EXPECT_EQ(f.sIDZelimo, 0);
        f.BtnImprimir->click();
        EXPECT_EQ(f.sIDZelimo, id);
        EXPECT_FALSE(f.sCancelado);
        return f.result();
    });
    Dialogs.ExpectBox(U("O registro selecionado não é uma Pré-venda!!!"));
    Dialogs.ExpectBox(U("Confirma a emissão do cupom deste registro?"), mrYes);
    Tela->MnuFecharZelimoDAV->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
}

TEST_F(OrigensTest, APendingFuelDelivery) {
    QString mensagem;
    ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, false, false));
    const int id = IDZelimo();
    Dm->Dados_Produto(2);
    ASSERT_TRUE(Dm->InsereItemCupom(10.5, 0, 0, 0));
    Exec(QStringLiteral("update zelimo set abastecimento = 'S', status_abastec = 1 where id = %1").arg(id));
    Dm->Dados_Zelimo(0, 0);
    Dialogs.ExpectForm<TFrmCupomAbastecimento>([this, id](TFrmCupomAbastecimento &f) {
        EXPECT_EQ(Dm->CdsAbastecimentos->RecordCount(), 1);
        f.BtnEmitir->click();
        EXPECT_EQ(f.sIDZelimo, id);
        return f.result();
    });
    Dialogs.ExpectBox(U("Confirma a emissão do cupom deste abastecimento?"), mrYes);
    // The list is reached by a click on the screen's bare surface.
    Tela->show();
    ClicaNaSuperficie(*Tela);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(ItensGravados(), QStringList{U("2:10,500")});
}

TEST_F(OrigensTest, OnlyALeftClickOnTheBareSurfaceOpensTheFuelDeliveries) {
    Tela->show();
    // A click on a label, or with the right button, opens nothing (no form expected).
    QTest::mouseClick(Tela->PnInforma, Qt::LeftButton, {}, Tela->PnInforma->rect().center());
    QTest::mouseClick(Tela->Image, Qt::RightButton, {}, PontoDaSuperficie(*Tela));
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(U(" | ")).toStdString();

    // The touch variant has the same surface.
    TFrmEmiZelimoTouch touch;
    touch.TimerItens->stop();
    touch.FormShow();
    touch.TimerItens->stop();
    touch.HabilitaAcoes(true);
    touch.show();
    int listas = 0;
    Dialogs.ExpectForm<TFrmCupomAbastecimento>([&listas](TFrmCupomAbastecimento &f) {
        ++listas;
        return f.result();
    });
    ClicaNaSuperficie(touch);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(listas, 1);
}

// Lines of the order import file, fixed positions in Windows-1252: the header (document, customer) and an
// item (product, quantity, unit value and total without a decimal point).
QByteArray CabecalhoImportacao(const char *doc, const char *cliente) {
    return QByteArray("0        ") + doc + cliente;
}

QByteArray ItemImportacao(const char *produto, const char *quant, const char *unit, const char *total) {
    QByteArray l = QByteArray("1   ") + produto;
    l += QByteArray(67 - l.size(), ' ') + quant + unit;
    l += QByteArray(96 - l.size(), ' ') + total;
    return l;
}

// The file's lines as it is chosen, each case on its own: what the zelimo on the screen holds, how many
// zelimos the import wrote, what the operator is told and whether the file is gone. A line that does not
// read ends the import before anything of the file is written, and the file stays.
TEST_F(OrigensTest, TheOrderImportFile) {
    const auto cabecalho = CabecalhoImportacao;
    const auto item = ItemImportacao;
    const QByteArray bom = item("001", "002", "00000001250", "00000002500");
    struct TCaso {
        const char *Caso;
        QList<QByteArray> Linhas;
        bool Apagado;
        QStringList Itens;
        int Zelimos;
        const char *Aviso;
    };
    const TCaso casos[] = {
        {"taken, an unknown product skipped, an item before the header ignored",
         {item("001", "001", "00000000500", "00000000500"), cabecalho("DOC0001", "0000000001"), bom,
          item("099", "001", "00000000100", "00000000100"), QByteArray("9 ignored line")},
         true,
         {U("1:2,000")},
         1,
         nullptr},
        {"digits among other characters are the field's number",
         {cabecalho("DOC0001", "  cli   01"), item("1 x", "a2b", "00000012x50", "00000002500")},
         true,
         {U("1:2,000")},
         1,
         nullptr},
        {"an item before the header that does not read is left out with it",
         {item("   ", "   ", "", ""), QByteArray("1"), cabecalho("DOC0001", "0000000001"), bom},
         true,
         {U("1:2,000")},
         1,
         nullptr},
        {"the customer is not in the register",
         {cabecalho("DOC0002", "0000000077"), item("001", "001", "00000000500", "00000000500")},
         false,
         {},
         0,
         "Cliente não localizado no cadastro. Verifique!"},
        {"a second header's customer is missing: the first one's zelimo stands, the rest is not read",
         {cabecalho("DOC0001", "0000000001"), bom, cabecalho("DOC0002", "0000000077"), QByteArray("1   ABC")},
         true,
         {U("1:2,000")},
         1,
         "Cliente não localizado no cadastro. Verifique!"},
        {"a blank customer field",
         {cabecalho("DOC0003", "          "), bom},
         false,
         {},
         0,
         "'' não é um valor inteiro válido"},
        {"a customer id beyond what an id holds",
         {cabecalho("DOC0003", "9999999999"), bom},
         false,
         {},
         0,
         "'9999999999' não é um valor inteiro válido"},
        {"a short header: the customer field cut off",
         {QByteArray("0        DOC0003"), bom},
         false,
         {},
         0,
         "'' não é um valor inteiro válido"},
        {"a blank quantity after a good line",
         {cabecalho("DOC0003", "0000000001"), bom, item("001", "   ", "00000001250", "00000001250")},
         false,
         {},
         0,
         "'' não é um valor inteiro válido"},
        {"a non-numeric product",
         {cabecalho("DOC0003", "0000000001"), bom, item("ABC", "001", "00000001250", "00000001250")},
         false,
         {},
         0,
         "'' não é um valor inteiro válido"},
        {"a short item line: the total cut off",
         {cabecalho("DOC0003", "0000000001"), bom, item("001", "001", "00000001250", "").left(90)},
         false,
         {},
         0,
         "'' não é um valor inteiro válido"},
        {"a blank unit value",
         {cabecalho("DOC0003", "0000000001"), bom, item("001", "001", "           ", "00000001250")},
         false,
         {},
         0,
         "'' não é um valor inteiro válido"},
        {"a quantity of zero",
         {cabecalho("DOC0003", "0000000001"), bom, item("001", "000", "00000001250", "00000000000")},
         false,
         {},
         0,
         "Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!"},
    };
    int n = 0;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Caso);
        const int antes = Scalar(U("select count(*) from zelimo")).toInt();
        const int itensAntes = Scalar(U("select count(*) from zelimo_itens")).toInt();
        const QString arquivo = Pasta.filePath(QStringLiteral("pedido%1.txt").arg(++n));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Linhas.join("\r\n"));
        f.close();
        Tela->OpenDialog1 = [arquivo] { return arquivo; };
        if (c.Aviso) Dialogs.ExpectBox(U(c.Aviso));
        Tela->MnuImportarZelimo->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(QFile::exists(arquivo), !c.Apagado);
        EXPECT_EQ(Scalar(U("select count(*) from zelimo")).toInt() - antes, c.Zelimos);
        if (c.Itens.isEmpty()) {
            EXPECT_EQ(Scalar(U("select count(*) from zelimo_itens")).toInt(), itensAntes);
            EXPECT_EQ(IDZelimo(), 0);
            continue;
        }
        EXPECT_EQ(ItensGravados(), c.Itens);
        // The unit value as the file holds it, without a decimal point.
        EXPECT_EQ(Scalar(QStringLiteral("select valor from zelimo_itens where idzelimo = %1").arg(IDZelimo()))
                      .toDouble(),
                  1250);
        EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("NUMERO_DOC"))->AsString(), U("DOC0001"));
        Dm->Dados_Zelimo(0, 0);
    }
}

// A line whose tax burden the till refuses is left out whole: its item goes back with it, and the lines
// before and after it stand with their burdens.
TEST_F(OrigensTest, AnImportLineWhoseTaxBurdenIsRefusedIsLeftOutWhole) {
    Exec(U("CREATE EXCEPTION E_CARGA_RECUSADA 'carga recusada'"));
    // The burden is refused while the zelimo holds a line of two units (the file's second line).
    Exec(U("CREATE TRIGGER ZELIMO_RECUSA_CARGA FOR ZELIMO ACTIVE BEFORE UPDATE AS BEGIN IF "
           "(NEW.VALOR_CARGA_TRIB "
           "<> OLD.VALOR_CARGA_TRIB AND EXISTS (SELECT 1 FROM ZELIMO_ITENS I WHERE I.IDZELIMO = NEW.ID AND "
           "I.QUANTIDADE = 2)) THEN EXCEPTION E_CARGA_RECUSADA; END"));
    const QString arquivo = Pasta.filePath(QStringLiteral("pedido_carga.txt"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QList<QByteArray>{CabecalhoImportacao("DOC0004", "0000000001"),
                              ItemImportacao("001", "001", "00000001000", "00000001000"),
                              ItemImportacao("001", "002", "00000001000", "00000002000"),
                              ItemImportacao("001", "003", "00000001000", "00000003000")}
                .join("\r\n"));
    f.close();
    Tela->OpenDialog1 = [arquivo] { return arquivo; };
    Dialogs.ExpectAnyBox();
    Tela->MnuImportarZelimo->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:1,000"), U("1:3,000")}));
    // The burden of the two lines kept: 10 % of 1,000.00 and of 3,000.00.
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select valor_carga_trib from zelimo where id = %1").arg(IDZelimo()))
            .toDouble(),
        400);
}

// A file of two orders: each header its own zelimo with the lines that follow it, values as the file gives
// them, each with its own tax burden; the last one stays on the screen and the file goes.
TEST_F(OrigensTest, AnImportFileOfTwoOrdersMakesTwoZelimos) {
    const QString arquivo = Pasta.filePath(QStringLiteral("pedidos.txt"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QList<QByteArray>{CabecalhoImportacao("DOC0011", "0000000001"),
                              ItemImportacao("001", "002", "00000001000", "00000002000"),
                              CabecalhoImportacao("DOC0012", "0000000001"),
                              ItemImportacao("001", "003", "00000000500", "00000001500"),
                              ItemImportacao("001", "001", "00000000700", "00000000700")}
                .join("\r\n"));
    f.close();
    Tela->OpenDialog1 = [arquivo] { return arquivo; };
    Tela->MnuImportarZelimo->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(Scalar(U("select list(numero_doc || ' ' || cast(valor_carga_trib as integer) || ' ' || (select "
                       "list(cast(i.quantidade as integer) || 'x' || cast(i.valor as integer) || '=' || "
                       "cast(i.valor_total as integer), ',') from zelimo_itens i where i.idzelimo = z.id), "
                       "' | ') from (select * from zelimo order by id) z"))
                  .toString(),
              U("DOC0011 200 2x1000=2000 | DOC0012 220 3x500=1500,1x700=700"));
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("NUMERO_DOC"))->AsString(), U("DOC0012"));
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:3,000"), U("1:1,000")}));
}

// The order file imported into a till on a Firebird server that goes away at one of its lines: the import
// stops there. The lines before it stand whole with their tax burden, nothing of the refused line nor of the
// lines after it is written, the operator is told in our words, and the file stays for another import.
class OrigensServidorTest : public OrigensTest {
protected:
    void SetUp() override {
        OrigensTest::SetUp();
        if (HasFatalFailure()) return;
        Servidor = FbServer::Shared();
        ASSERT_NE(Servidor, nullptr);
        Arquivo = ServeBancoNoServidor(*Servidor, QStringLiteral("origens"));
        Conexao.ConnectTimeout = 5;
        ASSERT_NO_THROW(Conexao.Open());
    }
    void TearDown() override {
        Dm->CdsZelimoItens->AfterPost = nullptr;
        OrigensTest::TearDown();
        QFile::remove(Arquivo);
    }

    FbServer *Servidor = nullptr;
    QString Arquivo;
};

TEST_F(OrigensServidorTest, AnImportStopsAtTheLineALostServerRefuses) {
    const QString arquivo = Pasta.filePath(QStringLiteral("pedido_servidor.txt"));
    const QByteArray conteudo = QList<QByteArray>{CabecalhoImportacao("DOC0005", "0000000001"),
                                                  ItemImportacao("001", "001", "00000001000", "00000001000"),
                                                  ItemImportacao("001", "002", "00000001000", "00000002000"),
                                                  ItemImportacao("001", "003", "00000001000", "00000003000")}
                                    .join("\r\n");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();
    // The server stops while the file's second line (two units) is being written.
    bool parado = false;
    Dm->CdsZelimoItens->AfterPost = [this, &parado](TDataSet *itens) {
        if (parado || itens->FieldByName(U("QUANTIDADE"))->AsFloat() != 2) return;
        parado = true;
        Servidor->Para();
    };
    Tela->OpenDialog1 = [arquivo] { return arquivo; };
    Dialogs.ExpectBox(EConexaoPerdida::Texto()).Containing();
    Tela->MnuImportarZelimo->trigger();
    Dialogs.VerifyAllShown();
    Dm->CdsZelimoItens->AfterPost = nullptr;
    EXPECT_TRUE(parado);
    ASSERT_TRUE(Servidor->Retoma());

    EXPECT_TRUE(QFile::exists(arquivo));
    {
        QFile lido(arquivo);
        ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
        EXPECT_EQ(lido.readAll(), conteudo);
    }
    EXPECT_EQ(Scalar(U("select count(*) from zelimo")).toInt(), 1);
    EXPECT_EQ(Scalar(U("select numero_doc from zelimo")).toString(), U("DOC0005"));
    // The first line as the file gives it, with its burden (10 % of 1.000,00) alone.
    EXPECT_EQ(Scalar(U("select list(cast(quantidade as integer) || '/' || cast(valor as integer) || '/' || "
                       "cast(valor_total as integer), ' ') from zelimo_itens"))
                  .toString(),
              U("1/1000/1000"));
    EXPECT_DOUBLE_EQ(Scalar(U("select valor_carga_trib from zelimo")).toDouble(), 100);
}

// Alt+F8: only with no sale in progress; the dialog gets the pending credit movement to fill.
TEST_F(OrigensTest, TheAccountCreditDialogGetsItsPendingMovement) {
    QString mensagem;
    ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, false, false));
    Dialogs.ExpectBox(U("É necessário concluir a venda atual."));
    Tela->ActConsultaContaCorrente->trigger();
    Dialogs.VerifyAllShown();

    Dm->Dados_Zelimo(0, 0);
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([this](TfrmPesquisaContaCorrente &) {
        TClientDataSet *mov = Dm->CdsCaixaMov;
        EXPECT_TRUE(mov->IsEditing());
        EXPECT_EQ(mov->FieldByName(U("HISTORICO"))->AsString(), U("CREDITO CONTA CORRENTE"));
        EXPECT_EQ(mov->FieldByName(U("ORIGEM"))->AsString(), U("SERVICO"));
        EXPECT_EQ(mov->FieldByName(U("DC"))->AsString(), U("C"));
        EXPECT_EQ(mov->FieldByName(U("VALOR"))->AsFloat(), 0);
        return int(mrCancel);
    });
    Tela->ActConsultaContaCorrente->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_FALSE(Dm->CdsCaixaMov->IsEditing());
    EXPECT_EQ(IDZelimo(), 0);
}

// F3: the item values change, then the zelimo is replayed and the item numbering goes on from its lines.
TEST_F(OrigensTest, TheItemValueChangeReplaysTheZelimo) {
    QString mensagem;
    ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, false, false));
    const int id = IDZelimo();
    for (int produto : {1, 8}) {
        Dm->Dados_Produto(produto);
        ASSERT_TRUE(Dm->InsereItemCupom(1, 0, 0, 0));
    }
    Dm->sNumItem = 0;
    Dialogs.ExpectForm<TFrmAltItemZelimo>([id](TFrmAltItemZelimo &f) {
        EXPECT_EQ(f.sIDZelimo, id);
        return int(mrOk);
    });
    Tela->MnuAlterarValorItens->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(Dm->sNumItem, 2);
    EXPECT_EQ(Tela->PnInforma->text(), U("PRODUTO 8"));
}

// The pending pre-sale list: the picked date only, or every date with the box unticked.
TEST_F(OrigensTest, ThePreSaleListByDateOrEveryDate) {
    QString mensagem;
    int ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, true, false));
        ids[i] = IDZelimo();
        Dm->Dados_Zelimo(0, 0);
    }
    Exec(QStringLiteral("update zelimo set confirmada = 'S', numpv = '7'"));
    Exec(QStringLiteral("update zelimo set data_zelimo = data_zelimo - 3 where id = %1").arg(ids[1]));
    Dialogs.ExpectForm<TFrmCupomDAVPV>([this](TFrmCupomDAVPV &f) {
        EXPECT_EQ(Dm->CdsDavPV->RecordCount(), 1);
        f.ChkData->setChecked(false);
        f.BtnPesquisar->click();
        EXPECT_EQ(Dm->CdsDavPV->RecordCount(), 2);
        return int(mrCancel);
    });
    Tela->MnuFecharZelimoDAV->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), 0);
}
