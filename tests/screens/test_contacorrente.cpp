// The on-account dialog against the test PostgreSQL (cliente, conta_corrente) and the case's till database:
// the balance search by each kind, the credit of a customer who owes (the server entry and the till's cash
// movement together), the refusals, a till that cannot save its movement, and a server out of reach. The
// receipt goes to a raw queue of the test CUPS scheduler and is read back from its PDF.
#include "CupsServer.h"
#include "DialogosTest.h"
#include "EsperaComando.h"
#include "Instalacao.h"
#include "PgServer.h"
#include "PonteMuda.h"
#include "Relatorio.h"
#include "uDmConexao.h"
#include "uFrmPesquisaContaCorrente.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "DBCtrls.h"
#include "DBGrids.h"
#include "SqlExpr.h"

namespace {

// Runs the on-account dialog by clicks and keystrokes, then checks the two stores a credit writes
// to: conta_corrente on the test PostgreSQL and caixa_mov in the till's database. SetUp seeds the
// customers and leaves one unposted row in Dm->CdsCaixaMov, which the dialog edits as its amount
// and saves with the credit. A dialog test first queues a script with Dialogs.ExpectForm, then
// AbreFormModal opens the dialog and the script acts on it; a box must be expected before the
// click that raises it. Lancamentos and ValorMovimento then read the stores without going through
// the dialog.
class ContaCorrenteTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        // A fatal failure here returns from SetUp and gtest skips the test body, but TearDown
        // still runs, so it has to cope with a Servidor that was never configured.
        ASSERT_TRUE(Pg.Create());
        // Each saldo is the running balance after its own row: Joana's 100 less 40 gives 60, so a
        // search must show the last saldo and not the first. Pedro gets no entry on purpose, for
        // the search that finds a customer without a balance. The doubled quote is SQL's escape;
        // the stored name is JOANA D'ARC SILVA.
        ASSERT_TRUE(Pg.Exec(QStringLiteral(
            "insert into cliente (cod_cliente, nome, cpf_cnpj) values (10, 'MARIA SILVA', '11144477735'), "
            "(20, 'JOANA D''ARC SILVA', '52998224725'), (30, 'PEDRO COSTA', '39053344705');"
            // Maria owes 80: her only entry. Joana was credited, then bought on account.
            "insert into conta_corrente (cod_cliente, debito_credito, valor, saldo, data) values "
            "(10, 'D', 80, -80, '2026-03-01'), (20, 'C', 100, 100, '2026-03-01'), "
            "(20, 'D', 40, 60, '2026-03-02')")));
        Pg.ConfigureConnection(Servidor);
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        gConexaoServidor = &Servidor;

        InsereFuncionario(31, QStringLiteral("ANA LIMA"));
        // The pending movement refers to session 501 and employee 31; the receipt takes its
        // "Caixa: 001" and "Operador: ANA LIMA" through those two ids.
        Exec(QStringLiteral(
            "insert into caixa (id, data_abertura, idfunc, fechado, idempresa, caixa, idoperador) "
            "values (501, '2026-03-07 00:00:00', 31, 'N', 1, '001', 7)"));
        // The server entry's date, the date inside its obs and the date on the receipt are all
        // expected to be this day.
        Clock.Set(TestClock::At(2026, 3, 7, 14, 30, 0));
        GravaInstalacao(QString::fromLatin1(Instalacao::TELEFONE_SUPORTE), QStringLiteral("(11) 4000-1234"));
        // Shorter than the employee's name on purpose: the entry's obs carries this "ANA" while
        // the receipt carries "ANA LIMA", so a mix-up of the two sources shows.
        Dm->PAFECF->gOperador = QStringLiteral("ANA");
        // The pending movement as the sales screen leaves it.
        Dm->Dados_CaixaMov(0);
        TClientDataSet *mov = Dm->CdsCaixaMov;
        // Appended but never posted here: the row stays in editing, and the tests change its VALOR
        // directly while the dialog is open.
        mov->Append();
        mov->FieldByName(QStringLiteral("ID_CAIXA"))->SetAsInteger(501);
        mov->FieldByName(QStringLiteral("IDFUNC"))->SetAsInteger(31);
        mov->FieldByName(QStringLiteral("HISTORICO"))->SetAsString(QStringLiteral("CREDITO CONTA CORRENTE"));
        mov->FieldByName(QStringLiteral("ORIGEM"))->SetAsString(QStringLiteral("SERVICO"));
        mov->FieldByName(QStringLiteral("DC"))->SetAsString(QStringLiteral("C"));
        // Zero makes an immediate click on the credit button run into the "maior que zero"
        // refusal; a test that wants a credit types or sets its own value.
        mov->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(0);
        // The appended row already has its ID before it is saved, so a test can look for that ID
        // in caixa_mov and take its absence as proof that nothing was written.
        IdMovimento = mov->FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    void TearDown() override {
        // Cleared before the connection closes, so that nothing run by the base TearDown can reach
        // the server through a connection of this fixture.
        gConexaoServidor = nullptr;
        Servidor.Close();
        DialogosTest::TearDown();
    }

    // Searches in the dialog by the option and text.
    static void Pesquisa(TfrmPesquisaContaCorrente &tela, int opcao, const QString &texto) {
        // opcao must be an id of the group, one of the dialog's op values: QButtonGroup::button
        // returns null for an unknown id, and the call on it would crash. Option and text are set
        // before the click because the search reads both.
        tela.RgPesquisar->button(opcao)->setChecked(true);
        tela.EdtDado->setText(texto);
        tela.BtnPesquisar->click();
    }
    // Reads the display text of every model column, so balances are compared as formatted for the
    // user: Maria's row reads "10|MARIA SILVA|11144477735|-80,000".
    static QStringList Linhas(TfrmPesquisaContaCorrente &tela) {
        QStringList linhas;
        QAbstractItemModel *m = tela.GrdContaCorrente->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList l;
            for (int c = 0; c < m->columnCount(); ++c)
                l << m->index(r, c).data().toString();
            linhas << l.join(QLatin1Char('|'));
        }
        return linhas;
    }
    // The customer's entries on the server, oldest first: "D/C valor saldo data obs".
    QStringList Lancamentos(int cliente) {
        // Each call uses a new connection name (conta1, conta2 and so on), since Qt keeps
        // connections by name and a test may read more than once. It goes to Pg directly and not
        // through Servidor, so it still reads the table when a test has pointed Servidor at a
        // silent port.
        QSqlDatabase db = Pg.Open(QStringLiteral("conta%1").arg(++FConsultas));
        QSqlQuery q(db);
        // Ordered by the key, because entries of the same day would tie on data. A null obs
        // becomes an empty string, which is why the seeded rows are expected with a trailing
        // space.
        q.exec(QStringLiteral("select debito_credito, valor, saldo, to_char(data, 'YYYY-MM-DD'), "
                              "coalesce(obs, '') from conta_corrente where cod_cliente = %1 "
                              "order by cod_conta_corrente")
                   .arg(cliente));
        QStringList r;
        // The arg call with five strings replaces all markers in one pass, so a percent sign
        // inside obs cannot be taken for a marker. If the query fails the loop never runs and the
        // list is empty, which the comparisons then report.
        while (q.next())
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(q.value(0).toString(), QString::number(q.value(1).toDouble(), 'f', 2),
                          QString::number(q.value(2).toDouble(), 'f', 2), q.value(3).toString(),
                          q.value(4).toString());
        return r;
    }
    // The tests take an invalid result to mean that the movement was not saved; a saved one
    // returns its number.
    QVariant ValorMovimento() {
        return Scalar(QStringLiteral("select valor from caixa_mov where id = %1").arg(IdMovimento));
    }

    PgServer Pg;
    // Declared after Pg and therefore destroyed before it, so the connection goes away before its
    // server.
    TSQLConnection Servidor;
    int IdMovimento = 0;

private:
    int FConsultas = 0;
};

TEST_F(ContaCorrenteTest, LatestBalanceOfEachCustomerByEveryKindOfSearch) {
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([](TfrmPesquisaContaCorrente &tela) {
        EXPECT_EQ(tela.RgPesquisar->checkedId(), int(TfrmPesquisaContaCorrente::opNome));
        EXPECT_EQ(tela.focusWidget(), tela.EdtValor) << "the pending movement takes the value first";
        Pesquisa(tela, TfrmPesquisaContaCorrente::opNome, QStringLiteral("SILVA"));
        // One row per customer although Joana has two entries, and hers shows 60, the later
        // balance. Pedro does not match the text.
        EXPECT_EQ(Linhas(tela), (QStringList{"10|MARIA SILVA|11144477735|-80,000",
                                             "20|JOANA D'ARC SILVA|52998224725|60,000"}));
        // A debtor in red, the others in black.
        QAbstractItemModel *m = tela.GrdContaCorrente->model();
        // Column 3 is the balance. The colour belongs to that cell alone: the name column of the
        // same debtor gives no colour at all.
        EXPECT_EQ(m->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(m->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        EXPECT_FALSE(m->index(0, 1).data(Qt::ForegroundRole).isValid());

        // The apostrophe has to reach the server as part of the text; pasted raw into the SQL it
        // would end the literal and break the search.
        Pesquisa(tela, TfrmPesquisaContaCorrente::opNome, QStringLiteral("D'ARC"));
        EXPECT_EQ(Linhas(tela), QStringList{"20|JOANA D'ARC SILVA|52998224725|60,000"});
        Pesquisa(tela, TfrmPesquisaContaCorrente::opCodigo, QStringLiteral("10"));
        EXPECT_EQ(Linhas(tela), QStringList{"10|MARIA SILVA|11144477735|-80,000"});
        Pesquisa(tela, TfrmPesquisaContaCorrente::opCPFCNPJ, QStringLiteral("52998224725"));
        EXPECT_EQ(Linhas(tela), QStringList{"20|JOANA D'ARC SILVA|52998224725|60,000"});
        Pesquisa(tela, TfrmPesquisaContaCorrente::opCPFCNPJ, QStringLiteral("39053344705"));
        EXPECT_TRUE(Linhas(tela).isEmpty()) << "a customer without entries has no balance";
        // The returned code closes the dialog. Scripts that have already closed it by a key or
        // button return mrNone instead.
        return int(mrCancel);
    });
    AbreFormModal<TfrmPesquisaContaCorrente>();
}

TEST_F(ContaCorrenteTest, CreditToADebtorWritesTheEntryTheMovementAndTheReceipt) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *fila = cups->AddRawQueue(QStringLiteral("RecConta"));
    ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
    Dm->sImpressoraPadrao = QStringLiteral("RAW:RecConta");
    // Starts at mrNone so that the check for mrOk also fails if the script never runs.
    int resultado = mrNone;
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([&resultado](TfrmPesquisaContaCorrente &tela) {
        Pesquisa(tela, TfrmPesquisaContaCorrente::opNome, QStringLiteral("MARIA"));
        tela.EdtValor->setFocus();
        // The field already shows the movement's amount; without the selection the typed keys
        // would be mixed into that text.
        tela.EdtValor->selectAll();
        QTest::keyClicks(tela.EdtValor, QStringLiteral("50,00"));
        QTest::keyClick(tela.EdtValor, Qt::Key_Return); // Enter in the value credits and closes
        resultado = tela.result();
        return int(mrNone);
    });
    AbreFormModal<TfrmPesquisaContaCorrente>();
    EXPECT_EQ(resultado, int(mrOk));
    // The new balance builds on the last one, -80 + 50 = -30, and the old entry stays untouched.
    EXPECT_EQ(
        Lancamentos(10),
        (QStringList{"D 80.00 -80.00 2026-03-01 ",
                     "C 50.00 -30.00 2026-03-07 Crédito feito no caixa. Dia: 07/03/2026 Operador: ANA"}));
    EXPECT_DOUBLE_EQ(ValorMovimento().toDouble(), 50);
    // No change left pending in the client dataset: the movement was applied to the database and
    // not merely posted in memory.
    EXPECT_EQ(Dm->CdsCaixaMov->ChangeCount(), 0);

    const QByteArray job = fila->NextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << cups->Log().toStdString();
    QFile pdf(Pasta.filePath(QStringLiteral("recibo.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(job);
    // Closed before pdftotext starts, so the buffered bytes are on disk when the other process
    // reads them.
    pdf.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf.fileName(), QStringLiteral("-")});
    // Also fails when pdftotext cannot be started, not only when it runs past the minute.
    ASSERT_TRUE(p.waitForFinished(60000));
    // simplified folds the spaces and line breaks of the layout, so the words and their order are
    // compared but not their columns.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).simplified(),
              QStringLiteral("Data: 07/03/2026 Operador: ANA LIMA Caixa: 001 PRESTAÇÃO DE CONTAS Sem Valor "
                             "Fiscal Valor Pago: R$ 50,00 Software Orvalis - (11) 4000-1234 Página 1"));
}

TEST_F(ContaCorrenteTest, NoCreditOfNothingNorToNobody) {
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([this](TfrmPesquisaContaCorrente &tela) {
        Pesquisa(tela, TfrmPesquisaContaCorrente::opNome, QStringLiteral("MARIA"));
        Dialogs.ExpectBox(QStringLiteral("O valor do crédito deve ser maior que zero!")).WithIcon(mtWarning);
        tela.BtnIncluir->click(); // the value the caller left: 0
        Dm->CdsCaixaMov->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(-10);
        Dialogs.ExpectBox(QStringLiteral("O valor do crédito deve ser maior que zero!"));
        tela.BtnIncluir->click();

        // With a valid amount the only obstacle left is the customer: the search for NINGUEM finds
        // none, so no row is selected.
        Dm->CdsCaixaMov->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(50);
        Pesquisa(tela, TfrmPesquisaContaCorrente::opNome, QStringLiteral("NINGUEM"));
        Dialogs.ExpectBox(QStringLiteral("É necessário selecionar o cliente do crédito!"))
            .WithIcon(mtWarning);
        tela.BtnIncluir->click();
        EXPECT_TRUE(tela.isVisible());
        tela.BtnSair->click();
        return int(mrNone);
    });
    AbreFormModal<TfrmPesquisaContaCorrente>();
    EXPECT_EQ(Lancamentos(10).size(), 1);
    EXPECT_FALSE(ValorMovimento().isValid());
    EXPECT_TRUE(Dm->CdsCaixaMov->IsEditing()) << "the pending movement stays as the caller left it";
}

// A credit beyond what the till's movement and the server's entry hold is refused with the dialog's own
// message before anything is written, whether typed with its thousand points or as a number; the amount as
// the cashier types it is credited.
TEST_F(ContaCorrenteTest, ACreditBeyondTheBoundIsRefusedAndNothingIsWritten) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *fila = cups->AddRawQueue(QStringLiteral("RecLimite"));
    ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
    Dm->sImpressoraPadrao = QStringLiteral("RAW:RecLimite");
    const QString alem = QString::fromUtf8(
        "Valor do crédito inválido. O crédito deve ser maior que zero e até 99.999.999,99!");
    int resultado = mrNone;
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([&](TfrmPesquisaContaCorrente &tela) {
        Pesquisa(tela, TfrmPesquisaContaCorrente::opNome, QStringLiteral("MARIA"));
        // The first text is one cent above the bound of 99.999.999,99. The next ones are larger
        // amounts without points or in exponent form, and 0,001 is above zero but under one cent;
        // all get the same message.
        for (const char *texto : {"100.000.000,00", "90000000000,00", "1e15", "1e300", "0,001"}) {
            SCOPED_TRACE(texto);
            tela.EdtValor->setFocus();
            tela.EdtValor->selectAll();
            QTest::keyClicks(tela.EdtValor, QString::fromLatin1(texto));
            Dialogs.ExpectBox(alem).WithIcon(mtWarning);
            QTest::keyClick(tela.EdtValor, Qt::Key_Return);
            // Checked inside the loop so that a box missing for one text is reported under that
            // text.
            Dialogs.VerifyAllShown();
            EXPECT_TRUE(tela.isVisible());
        }
        EXPECT_EQ(Lancamentos(10).size(), 1);
        EXPECT_FALSE(ValorMovimento().isValid());

        tela.EdtValor->setFocus();
        tela.EdtValor->selectAll();
        QTest::keyClicks(tela.EdtValor, QStringLiteral("1.250,50"));
        QTest::keyClick(tela.EdtValor, Qt::Key_Return);
        resultado = tela.result();
        return int(mrNone);
    });
    AbreFormModal<TfrmPesquisaContaCorrente>();
    EXPECT_EQ(resultado, int(mrOk));
    const QStringList lancamentos = Lancamentos(10);
    ASSERT_EQ(lancamentos.size(), 2);
    // The points are read as thousands and the comma as the decimal mark: 1.250,50 is 1250.50, and
    // -80 + 1250.50 = 1170.50.
    EXPECT_TRUE(lancamentos[1].startsWith(QStringLiteral("C 1250.50 1170.50 2026-03-07 ")))
        << lancamentos[1].toStdString();
    EXPECT_DOUBLE_EQ(ValorMovimento().toDouble(), 1250.5);
    EXPECT_TRUE(fila->NextJob().startsWith("%PDF")) << "one receipt, for the credit booked";
}

// The credit field shows the amount as the amount fields do.
TEST_F(ContaCorrenteTest, TheCreditIsShownWithItsThousandPoints) {
    // Set before the dialog opens, so the text checked comes from the field's own formatting and
    // not from typed keys.
    Dm->CdsCaixaMov->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(1234.5);
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([](TfrmPesquisaContaCorrente &tela) {
        EXPECT_EQ(tela.EdtValor->text(), QStringLiteral("1.234,50"));
        return int(mrCancel);
    });
    AbreFormModal<TfrmPesquisaContaCorrente>();
}

TEST_F(ContaCorrenteTest, AMovementTheTillCannotSaveTakesTheServerEntryBack) {
    // A movement of no session: the till refuses it (ID_CAIXA is required).
    Dm->CdsCaixaMov->FieldByName(QStringLiteral("ID_CAIXA"))->Clear();
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([this](TfrmPesquisaContaCorrente &tela) {
        Pesquisa(tela, TfrmPesquisaContaCorrente::opCodigo, QStringLiteral("10"));
        Dm->CdsCaixaMov->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(50);
        Dialogs.ExpectAnyBox(); // the save routine tells the till's refusal
        tela.BtnIncluir->click();
        EXPECT_TRUE(tela.isVisible()) << "nothing booked: the dialog stays";
        return int(mrCancel);
    });
    AbreFormModal<TfrmPesquisaContaCorrente>();
    // Had the server entry outlived the till's refusal, a second line "C 50.00 -30.00" would
    // follow the seeded one.
    EXPECT_EQ(Lancamentos(10), QStringList{"D 80.00 -80.00 2026-03-01 "});
    EXPECT_FALSE(ValorMovimento().isValid());
}

// One box, in the terminal's words: the search does not run again on a server it could not connect.
TEST_F(ContaCorrenteTest, ServerOutOfReachIsToldOnceAndNothingIsBooked) {
    // SetUp configures the connection without opening it, so the dialog's first search is what
    // meets this port.
    Servidor.Port = 1;
    Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([this](TfrmPesquisaContaCorrente &tela) {
        Dialogs.ExpectBox(
            QStringLiteral("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: ") +
            MensagemServidorInacessivel(QStringLiteral("127.0.0.1:1")));
        Pesquisa(tela, TfrmPesquisaContaCorrente::opNome, QStringLiteral("MARIA"));
        Dm->CdsCaixaMov->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(50);
        // The amount is valid here; the refusal comes from the failed search, which left no
        // customer to credit.
        Dialogs.ExpectBox(QStringLiteral("É necessário selecionar o cliente do crédito!"));
        tela.BtnIncluir->click();
        return int(mrCancel);
    });
    AbreFormModal<TfrmPesquisaContaCorrente>();
    EXPECT_FALSE(ValorMovimento().isValid());
}

// A server that answers the connection and then falls silent: the search gives up at the connection's bound
// with its message; silent at the credit's entry, the credit gives up too and nothing is booked on either side.
TEST_F(ContaCorrenteTest, ASilentServerIsGivenUpAtTheBoundAndNothingIsBooked) {
    const struct {
        const char *gatilho;
        bool pesquisa; // silent at the search, else at the credit's entry
    } casos[] = {{"FROM CONTA_CORRENTE", true}, {"insert into conta_corrente", false}};
    for (const auto &caso : casos) {
        // The bridge stands between Servidor and PostgreSQL. Each case gets its own, destroyed at
        // the end of its round.
        PonteMuda ponte(Pg.Port());
        ASSERT_TRUE(ponte.Escutando());
        ponte.SilenciaAo(caso.gatilho);
        // Closed before the port changes so that the next search connects through this round's
        // bridge; an open connection would keep its old route.
        Servidor.Close();
        Servidor.Port = ponte.Porta();
        // The 2000 must match the figure given to MensagemComandoSemResposta below, since the
        // expected text is built from it.
        DefineEsperasPostgres(&Servidor, 2000, 20);
        const QString mensagem =
            MensagemComandoSemResposta(QStringLiteral("127.0.0.1:%1").arg(ponte.Porta()), 2000);
        QElapsedTimer relogio;
        Dialogs.ExpectForm<TfrmPesquisaContaCorrente>([&](TfrmPesquisaContaCorrente &tela) {
            if (caso.pesquisa)
                Dialogs
                    .ExpectBox(QStringLiteral("Houve uma falha ao tentar conectar ao servidor, favor verificar "
                                              "\n\rse o computador esta ligado na rede corretamente e se esta "
                                              "feita a \n\rconfiguração com o servidor de retaguarda. Falha: ") +
                               mensagem)
                    .WithCaption(QStringLiteral("Atenção"));
            relogio.start();
            Pesquisa(tela, TfrmPesquisaContaCorrente::opCodigo, QStringLiteral("10"));
            if (!caso.pesquisa) {
                Dm->CdsCaixaMov->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(50);
                Dialogs.ExpectBox(mensagem).Containing();
                // Restarted so that in the second case only the credit is timed, not the search
                // before it.
                relogio.start();
                tela.BtnIncluir->click();
            }
            // Far above the 2000 ms bound: it catches a dialog that hangs without depending on the
            // speed of the machine.
            EXPECT_LT(relogio.elapsed(), 60000) << caso.gatilho;
            EXPECT_TRUE(tela.isVisible()) << caso.gatilho;
            return int(mrCancel);
        });
        AbreFormModal<TfrmPesquisaContaCorrente>();
        Dialogs.VerifyAllShown();
        // Shows that the bridge really met the trigger text, so the case did not pass for some
        // other reason.
        EXPECT_TRUE(ponte.Silenciosa()) << caso.gatilho;
        EXPECT_EQ(Lancamentos(10), QStringList{"D 80.00 -80.00 2026-03-01 "}) << caso.gatilho;
        EXPECT_FALSE(ValorMovimento().isValid()) << caso.gatilho;
    }
}

TEST_F(ContaCorrenteTest, ReceiptOfTheMovementWithItsTillAndEmployee) {
    // Inserted directly under its own id, so the receipt's layout is tested without the dialog,
    // the server or a printer.
    Exec(
        QStringLiteral("insert into caixa_mov (id, id_caixa, data_mov, historico, origem, dc, valor, idfunc) "
                       "values (900, 501, '2026-03-07 10:00:00', 'CREDITO CONTA CORRENTE', 'SERVICO', 'C', "
                       "1234.5, 31)"));
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().SetText(QStringLiteral("select m.DATA_MOV, m.VALOR, c.CAIXA, f.NOME from CAIXA_MOV m left join "
                                   "CAIXA c on c.ID = m.ID_CAIXA left join FUNCIONARIO f on f.ID = m.IDFUNC "
                                   "where m.ID = 900"));
    q.Open();
    // Prepara lays the receipt out in memory, so its page width and printed lines can be checked
    // without producing a PDF.
    const TDocumentoRenderizado doc = TfrmPesquisaContaCorrente::ModeloRecibo(q).Prepara();
    ASSERT_EQ(doc.Paginas.size(), 1);
    EXPECT_DOUBLE_EQ(doc.Paginas.first().LarguraMm, 72);
    EXPECT_EQ(doc.Linhas(), (QStringList{"Data: 07/03/2026", "Operador: ANA LIMA", "Caixa: 001",
                                         "PRESTAÇÃO DE CONTAS", "Sem Valor Fiscal", "Valor Pago: R$ 1.234,50",
                                         "Software Orvalis - (11) 4000-1234", "Página 1"}));
}

} // namespace
