// The closing screen on a real till database: a zelimo entered through the sales screen, payments taken
// through the screen's actions, the rows, change and messages read back; the static PIX payload and its QR
// code; the discount; the on-account limit on the integration server; the card-machine dialog.
#include "test_emizelimo.h"
#include "uDmConexao.h"

#include "EsperaComando.h"
#include "EventGuard.h"
#include "PgServer.h"
#include "PonteMuda.h"
#include "uFrmDadosPOS.h"
#include "uFrmFecharCupom.h"
#include "uFrmLiberacao.h"
#include "uFrmPixOnline.h"
#include "uFrmQrCode.h"
#include "uFrmValorFormaPag.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Reading standard output empties it, so with `saida` given the raw bytes go there and the
// returned text holds just the error stream. Without it the text has both. The wait is bounded at
// 30 seconds, and a program that cannot start yields empty output, which the callers' comparisons
// then catch.
QString Executa(const QString &programa, const QStringList &argumentos, QByteArray *saida = nullptr) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(30000);
    if (saida) *saida = p.readAllStandardOutput();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// The bytes a QR image carries, read back by zbarimg.
QByteArray DecodificaQR(const QString &arquivo) {
    QByteArray saida;
    // The raw option drops the symbol-type prefix and the binary one turns off character
    // conversion. Both are needed because the result is compared byte by byte, including three
    // leading bytes that are not text.
    Executa(QStringLiteral("zbarimg"),
            {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), arquivo}, &saida);
    return saida;
}

} // namespace

// Common ground of the closing cases. A case enters a zelimo with Zelimo(n), n items of 5,00,
// opens the screen with Abre, pays with Paga and reads the result from the database with Linhas
// and ZelimoGravado. Boxes and dialogs open inside the call that causes them, so their
// expectations must be queued on Dialogs before that call.
class FecharCupomTest : public EmiZelimoTest {
protected:
    // The baseline the cases depart from: no cap on linked cards, cards linked through the
    // manager, no online PIX and no PIX key. A case that needs another setting changes it before
    // it opens the screen. The mask is what gives the amounts their thousand points, as in
    // 1.100,00.
    void SetUp() override {
        EmiZelimoTest::SetUp();
        TFuncoesPAF *paf = Dm->PAFECF.get();
        paf->gCartoes = 0;
        paf->gUsarPOS = 0;
        paf->gMascaraDec = U("###,###,###,##0.00");
        Dm->vPIXONLINE = U("N");
        Dm->sChavePix.clear();
    }
    // The screen goes first, before the base fixture takes down what it set up. The server pointer
    // aims at a connection that is a local variable of the test body, already destroyed when this
    // runs, so it has to be cleared before anything else can follow it.
    void TearDown() override {
        Fechamento.reset();
        gConexaoServidor = nullptr;
        EmiZelimoTest::TearDown();
    }

    // The closing screen made and shown to its first state, the 500 ms check held back.
    void Abre(bool davServidor = false) {
        // FormShow is called directly, so the screen reaches its first state without a window;
        // cases that press keys show it afterwards. The document flag must be set before that
        // call, since it decides whether unconfirmed payments survive the opening. The new screen
        // is built before the assignment destroys an old one, which is why cases that reopen reset
        // Fechamento first.
        Fechamento = std::make_unique<TFrmFecharCupom>();
        Fechamento->Timer1->stop();
        Fechamento->xDAVSRV = davServidor;
        Fechamento->FormShow();
    }
    // The amount typed and the action's key pressed (through its guard, as the key does).
    void Paga(QAction *acao, const QString &valor) {
        // The text must be in place before the trigger, because the action reads the amount from
        // this field. Trigger does nothing on a disabled action, so a payment on one would pass
        // silently and show up just as a missing row.
        Fechamento->DbRecebido->setText(valor);
        acao->trigger();
    }
    // ZELIMO_FORMAPAG of the zelimo in creation order: "kind:VALOR:TROCO:VINCULAR:CONFIRMADO".
    QStringList Linhas() {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SetParamCheck(false);
        q.SQL().Add(
            QStringLiteral("select tipo_documento, valor, troco, vincular, confirmado, descricao from "
                           "zelimo_formapag where idzelimo = %1 order by id")
                .arg(IDZelimo()));
        q.Open();
        QStringList linhas;
        // The rows are formatted without thousand points, unlike the screen's labels. A sale of
        // 50,00 paid with 100,00 in cash reads "0:100,00:50,00:N:N": kind 0, the full amount
        // received, the change, not linked, not confirmed.
        for (q.First(); !q.Eof(); q.Next())
            linhas << QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(q.Fields(0)->AsInteger())
                          .arg(FormatFloat(U("0.00"), q.Fields(1)->AsFloat()))
                          .arg(FormatFloat(U("0.00"), q.Fields(2)->AsFloat()))
                          .arg(q.Fields(3)->AsString())
                          .arg(q.Fields(4)->AsString());
        return linhas;
    }
    // Reads the stored row and not the dataset, so an edit the screen has not saved yet does not
    // show here. The cases rely on that to tell what is in memory from what was written. The
    // column name goes into the SQL as it is.
    double ZelimoGravado(const char *campo) {
        return Scalar(QStringLiteral("select %1 from zelimo where id = %2")
                          .arg(QLatin1String(campo))
                          .arg(IDZelimo()))
            .toDouble();
    }
    // The key's digit is not the stored kind. In the expected rows key 1 gives kind 0, key 2 gives
    // 2, key 3 gives 8, key 4 gives 4, key 5 gives 1, and the default, on account, gives 6. The
    // screen must be open, and the action returned belongs to that screen alone.
    QAction *Acao(char tecla) {
        switch (tecla) {
        case '1':
            return Fechamento->ActDinheiro;
        case '2':
            return Fechamento->ActCredito;
        case '3':
            return Fechamento->ActPix;
        case '4':
            return Fechamento->ActTichet;
        case '5':
            return Fechamento->ActPicPay;
        default:
            return Fechamento->ActOutros;
        }
    }
    // The server's customer 2 with its limit and current account, and the zelimo made his.
    void ClienteNoServidor(PgServer &pg, TSQLConnection &servidor) {
        // Customer 2 gets a limit of 100 with 30 in debits and 10 in credits, customer 3 a limit
        // of 50 with 500 in debits. The zelimo's own customer is set apart, by ClienteDoZelimo or
        // PoeCliente. A failed assertion here leaves this helper but not the calling test.
        ASSERT_TRUE(pg.Create());
        ASSERT_TRUE(pg.Exec(QStringLiteral(
            "INSERT INTO cliente (cod_cliente, nome, limite_credito) VALUES (2, 'JOAO', 100), (3, 'ANA', 50);"
            "INSERT INTO conta_corrente (cod_cliente, debito_credito, valor) VALUES (2, 'D', 30), (2, 'C', "
            "10), "
            "(3, 'D', 500)")));
        pg.ConfigureConnection(servidor);
        // The address is borrowed: the caller's connection has to live as long as the screen may
        // consult the server. TearDown clears the pointer.
        gConexaoServidor = &servidor;
    }
    void ClienteDoZelimo(int id) {
        // The till's contact is number 2 whatever id is passed. Passing 99 therefore leaves the
        // zelimo pointing at a customer the till does not have, which is how the missing-customer
        // refusal is reached. To change the customer later a case calls PoeCliente, so the contact
        // is not inserted a second time.
        Exec(QStringLiteral("insert into contato (id, nome, ativo, uf_end) values (2, 'JOAO', 'T', 'SP')"));
        PoeCliente(id);
    }
    // The zelimo's customer set and saved on the screen's dataset, as the identification dialog does (with
    // what the screen posted).
    void PoeCliente(int id) {
        TClientDataSet *z = Dm->CdsZelimos;
        // The screen may have left the dataset in edit, with totals not yet saved. Joining that
        // edit keeps those values, and the save below then writes them together with the customer.
        if (!z->IsEditing()) z->Edit();
        z->FieldByName(U("IDCLIENTE"))->SetAsInteger(id);
        ASSERT_TRUE(GravaTransacao(z));
    }

    // A payment row of the zelimo on the screen, as a document brought from the server leaves it.
    void PagamentoGravado(int id, double valor, int tipo, const char *descricao, const char *confirmado,
                          const char *vincular) {
        // The ids come from the caller and set the order in which Linhas returns the rows. The
        // amount is turned into text with a decimal point whatever the locale, as SQL needs it,
        // and the change is fixed at zero.
        Exec(QStringLiteral(
                 "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, "
                 "confirmado, vincular) values (%1, %2, %3, 0, %4, '%5', '%6', '%7')")
                 .arg(id)
                 .arg(IDZelimo())
                 .arg(valor)
                 .arg(tipo)
                 .arg(QLatin1String(descricao), QLatin1String(confirmado), QLatin1String(vincular)));
    }
    // A hang of the running dialog fails the case instead of blocking the run: after ten seconds `travou`
    // is set and the dialog ends with mrAbort.
    static void VigiaTravamento(QTimer &vigia, TFrmFecharCupom &tela, bool &travou) {
        // The timer can fire because exec runs an event loop. The callback holds references to the
        // screen and the flag, so both must outlive the timer; the cases declare the timer after
        // them, and it is destroyed first.
        vigia.setSingleShot(true);
        QObject::connect(&vigia, &QTimer::timeout, &tela, [&tela, &travou] {
            travou = true;
            tela.done(mrAbort);
        });
        vigia.start(10000);
    }
    // The supervisor's release granted.
    static int Autoriza(TFrmLiberacao &f) {
        // Both the flag and the result are set as for a granted release. The case that refuses a
        // release sets the flag to false and returns mrCancel instead.
        f.sOk = true;
        return int(mrOk);
    }
    // The discount dialog confirmed with the value typed.
    static auto Desconto(const char *valor) {
        // The returned handler keeps the pointer and not a copy of the text, so the value must
        // still exist when the dialog opens later; string literals do. It returns mrNone because
        // the dialog's own confirm handler decides whether it closes, which it does not do for a
        // refused value.
        return [valor](TFrmValorFormaPag &f) {
            f.EdtDesconto->setText(U(valor));
            f.BtnConfirmarClick();
            return int(mrNone);
        };
    }

    // The company's name is what the static PIX case looks for in the text beside the QR code.
    void InsereEmpresa() {
        Exec(QStringLiteral(
            "insert into empresa (id, razao_social, crt, cod_assin) values (1, 'LOJA TESTE', 0, 0)"));
    }
    // A widget receives the keyboard focus only in an active window, so this has to come before
    // setFocus and the key clicks. The outcome of the wait is deliberately dropped: the checks
    // that follow the key press decide the case.
    static void Ativa(QWidget &janela) {
        janela.show();
        janela.activateWindow();
        QApplication::setActiveWindow(&janela);
        (void)QTest::qWaitForWindowActive(&janela);
    }

    // Empty until Abre and owned by the fixture. Cases reset it to stand for leaving the screen
    // and coming back, as the payments stay in the database in between.
    std::unique_ptr<TFrmFecharCupom> Fechamento;
};

// ---- Payment sequences ------------------------------------------------------------------------------------

TEST_F(FecharCupomTest, PaymentSequences) {
    struct TPasso {
        char Tecla;           // '1' F1 cash … '5' F5 PicPay
        const char *Valor;    // typed
        const char *Mensagem; // the box it shows, "" for none
    };
    // Ten items make 50,00. Paying 300,00 would give 250,00 of change and is refused, while 250,00
    // gives exactly 200,00 and passes. A ticket of 20,00 leaves 30,00, so 40,00 in cash gives
    // 10,00 of change, stored on the cash row and on the zelimo. An amount of 100000000,00 is one
    // cent over the accepted maximum, and -1e20 gets the range message where -5,00 gets the one
    // for negatives.
    const struct {
        const char *Nome;
        int Itens; // of 5,00
        int Cartoes, UsarPOS;
        QList<TPasso> Passos;
        QStringList Linhas;
        const char *Troco; // VALOR_TROCO saved
        bool Pago;
    } casos[] = {
        {"cash with change", 10, 0, 0, {{'1', "100,00", ""}}, {U("0:100,00:50,00:N:N")}, "50,00", true},
        {"change above 200 refused, exactly 200 passes",
         10,
         0,
         0,
         {{'1', "300,00", "Valor de troco não pode exceder a R$200,00!"}, {'1', "250,00", ""}},
         {U("0:250,00:200,00:N:N")},
         "200,00",
         true},
        {"no change but in cash or ticket",
         10,
         0,
         0,
         {{'2', "60,00", "Apenas é permitido troco em dinheiro!"},
          {'3', "60,00", "Apenas é permitido troco em dinheiro!"},
          {'5', "60,00", "Apenas é permitido troco em dinheiro!"},
          {'4', "60,00", ""}},
         {U("4:60,00:10,00:N:N")},
         "10,00",
         true},
        {"cash merges into one row",
         10,
         0,
         0,
         {{'1', "20,00", ""}, {'1', "10,00", ""}},
         {U("0:30,00:0,00:N:N")},
         "0,00",
         false},
        {"card rows stay apart, linked through the manager",
         10,
         0,
         0,
         {{'2', "20,00", ""}, {'2', "10,00", ""}},
         {U("2:20,00:0,00:S:N"), U("2:10,00:0,00:S:N")},
         "0,00",
         false},
        {"card cap of linked payments",
         10,
         1,
         0,
         {{'2', "20,00", ""}, {'2', "10,00", "Numero de transações permitidas já atingido!"}},
         {U("2:20,00:0,00:S:N")},
         "0,00",
         false},
        {"stand-alone machine cards are not linked, so no cap",
         10,
         1,
         1,
         {{'2', "20,00", ""}, {'2', "10,00", ""}},
         {U("2:20,00:0,00:N:N"), U("2:10,00:0,00:N:N")},
         "0,00",
         false},
        {"a card over the rest with a card row already there",
         20,
         0,
         0,
         {{'2', "50,00", ""}, {'2', "60,00", "Apenas é permitido troco em dinheiro!"}},
         {U("2:50,00:0,00:S:N")},
         "0,00",
         false},
        {"PicPay rows stay apart",
         10,
         0,
         0,
         {{'5', "20,00", ""}, {'5', "30,00", ""}},
         {U("1:20,00:0,00:N:N"), U("1:30,00:0,00:N:N")},
         "0,00",
         true},
        {"ticket then cash change",
         10,
         0,
         0,
         {{'4', "20,00", ""}, {'1', "40,00", ""}},
         {U("4:20,00:0,00:N:N"), U("0:40,00:10,00:N:N")},
         "10,00",
         true},
        {"PIX without a key is taken without a QR code",
         10,
         0,
         0,
         {{'3', "20,00", "Chave PIX não configurada!"}, {'3', "10,00", "Chave PIX não configurada!"}},
         {U("8:30,00:0,00:N:N")},
         "0,00",
         false},
        {"zero and negative amounts",
         10,
         0,
         0,
         {{'1', "0,00", "Não é permitido valores zerados ou negativos!"},
          {'4', "-5,00", "Não é permitido valores zerados ou negativos!"}},
         {},
         "0,00",
         false},
        {"amounts the money type and the payment rows cannot hold, of every kind",
         10,
         0,
         0,
         {{'1', "1e300", "Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!"},
          {'1', "1000000000000", "Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!"},
          {'4', "92233720368547,58", "Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!"},
          {'3', "-1e20", "Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!"},
          {'1', "100000000,00", "Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!"},
          {'1', "50,00", ""}},
         {U("0:50,00:0,00:N:N")},
         "0,00",
         true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        // Payments and items go before the zelimo they refer to, so no row is left pointing at a
        // deleted sale.
        for (const char *tabela : {"zelimo_formapag", "zelimo_itens", "zelimo"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        // The deletes above went around the datasets, which still hold the previous sale. Loading
        // id 0 empties them, so that the next items start a zelimo of their own.
        Dm->Dados_Zelimo(0, 0);
        Dm->Dados_ZelimoItens(0);
        Zelimo(c.Itens);
        Dm->PAFECF->gCartoes = c.Cartoes;
        Dm->PAFECF->gUsarPOS = c.UsarPOS;
        Abre();
        for (const TPasso &p : c.Passos) {
            // An empty message means that the step must show no box. The expectation is queued
            // first because the box opens while the payment is being processed, and it is verified
            // after the step so that a missing box is reported at the step that lacked it.
            if (*p.Mensagem) Dialogs.ExpectBox(U(p.Mensagem));
            Paga(Acao(p.Tecla), U(p.Valor));
            Dialogs.VerifyAllShown();
        }
        EXPECT_EQ(Linhas(), c.Linhas);
        EXPECT_EQ(FormatFloat(U("0.00"), ZelimoGravado("valor_troco")), U(c.Troco));
        EXPECT_EQ(Fechamento->sOK, c.Pago);
        // The screen's change is compared just for a completed sale; for the others the stored
        // change is what counts.
        if (c.Pago) {
            EXPECT_EQ(FormatFloat(U("0.00"), Fechamento->sTroco), U(c.Troco));
        }
        // The next round deletes the rows and reloads the datasets this screen works on, so it
        // must be gone by then.
        Fechamento.reset();
    }
}

// Of 100,00, payments of 30,00, 15,50 and 4,50 leave 50,00, and that rest becomes the next
// suggested amount. The ticket is typed as "15,5" to show that one decimal is enough. The PicPay
// total appears in the label named LbCheque.
TEST_F(FecharCupomTest, TotalsByKindAndWhatIsLeft) {
    Zelimo(20); // 100,00
    Abre();
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("100,00"));
    EXPECT_EQ(Fechamento->LbValorTotal->text(), U("100,00"));
    Paga(Fechamento->ActCredito, U("30,00"));
    Paga(Fechamento->ActTichet, U("15,5"));
    Paga(Fechamento->ActPicPay, U("4,50"));
    EXPECT_EQ(Fechamento->LbCredito->text(), U("30,00"));
    EXPECT_EQ(Fechamento->LbTicket->text(), U("15,50"));
    EXPECT_EQ(Fechamento->LbCheque->text(), U("4,50"));
    EXPECT_EQ(Fechamento->LbPago->text(), U("50,00"));
    EXPECT_EQ(Fechamento->LbFalta->text(), U("50,00"));
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("50,00"));
    EXPECT_FALSE(Fechamento->sOK);
    // Enter on what is left does not close: only a payment pays.
    Fechamento->VerificaPagamentoTotal();
    EXPECT_FALSE(Fechamento->sOK);
    Paga(Fechamento->ActDinheiro, U("50,00"));
    EXPECT_TRUE(Fechamento->sOK);
    EXPECT_EQ(ZelimoGravado("valor_total"), 100.0);
}

// The wording of the box is left open here and just its error icon is required. What matters is
// that the text never becomes a payment row.
TEST_F(FecharCupomTest, ANonNumberIsTheConversionError) {
    Zelimo(10);
    Abre();
    Dialogs.ExpectAnyBox().WithIcon(mtError);
    Paga(Fechamento->ActDinheiro, U("abc"));
    EXPECT_TRUE(Linhas().isEmpty());
}

// The amount received is read as the cashier types it and shown with its thousand points; points that group
// nothing are no amount.
TEST_F(FecharCupomTest, TheAmountReceivedIsReadAsTyped) {
    // 220 items of 5,00 make 1.100,00, enough for a thousand point to appear. In "1.00,00" the
    // point is followed by two digits, not three, so the text is refused as typed. "1.200,00"
    // reads as 1200 and gives 100,00 of change.
    Zelimo(220); // 1.100,00
    Abre();
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("1.100,00"));
    Dialogs.ExpectBox(U("'1.00,00' não é um valor de ponto flutuante válido")).WithIcon(mtError);
    Paga(Fechamento->ActDinheiro, U("1.00,00"));
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(Linhas().isEmpty());
    Paga(Fechamento->ActDinheiro, U("1.200,00"));
    EXPECT_TRUE(Fechamento->sOK);
    EXPECT_EQ(FormatFloat(U("0.00"), ZelimoGravado("valor_troco")), U("100,00"));
}

TEST_F(FecharCupomTest, OpeningClearsUnconfirmedPaymentsUnlessFromServerDocument) {
    // Row 901 is unconfirmed cash and row 902 a confirmed card. Opened as a server document both
    // stay, 20,00 + 5,00 = 25,00 paid. Opened as a normal sale 901 is deleted and 50,00 - 5,00 =
    // 45,00 is left. The order matters: the normal opening first would delete the row the other
    // one has to keep.
    Zelimo(10);
    PagamentoGravado(901, 20, 0, "Dinheiro", "N", "N");
    PagamentoGravado(902, 5, 2, "Cartao", "S", "S");
    Abre(true);
    EXPECT_EQ(Linhas().size(), 2);
    EXPECT_EQ(Fechamento->LbPago->text(), U("25,00"));
    Fechamento.reset();
    Abre(false);
    EXPECT_EQ(Linhas(), QStringList{U("2:5,00:0,00:S:S")});
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("45,00"));
}

// ---- PIX --------------------------------------------------------------------------------------------------

TEST_F(FecharCupomTest, StaticPixChargesOnlyTheNewAmountAndAPaidPixSurvivesClearing) {
    Dm->sChavePix = U("K1");
    Dm->sEstabelecePix = U("ABC");
    Dm->sCidadePix = U("CITY");
    InsereEmpresa();
    Zelimo(10);
    Abre();
    QStringList cobrados;
    // One handler serves both payments and collects the payload of each QR code, so that the
    // amounts charged can be compared afterwards.
    const auto confirma = [&](TFrmQrCode &qr) {
        cobrados << qr.xChavePix;
        EXPECT_FALSE(qr.ImagemAtual().isNull());
        EXPECT_TRUE(qr.MemoDados->toPlainText().contains(U("Empresa: LOJA TESTE")));
        qr.BtnConfirmarClick();
        return int(mrNone);
    };
    Dialogs.ExpectForm<TFrmQrCode>(confirma);
    Paga(Fechamento->ActPix, U("20,00"));
    Dialogs.ExpectForm<TFrmQrCode>(confirma);
    Paga(Fechamento->ActPix, U("10,00"));
    ASSERT_EQ(cobrados.size(), 2);
    // The amount field is its id 54, a two-digit length and the value, so 20.00 reads "540520.00".
    // The second code must carry 10.00, the amount just typed, and not the 30.00 the merged row
    // holds by then. That row ends as confirmed.
    EXPECT_TRUE(cobrados[0].contains(U("540520.00")));
    EXPECT_TRUE(cobrados[1].contains(U("540510.00")));
    EXPECT_EQ(Linhas(), QStringList{U("8:30,00:0,00:N:S")});

    // A QR cancelled (or printed) records nothing.
    Dialogs.ExpectForm<TFrmQrCode>([](TFrmQrCode &qr) {
        qr.BtnCancelarClick();
        return int(mrNone);
    });
    Paga(Fechamento->ActPix, U("5,00"));
    EXPECT_EQ(Linhas(), QStringList{U("8:30,00:0,00:N:S")});

    // Reopening clears what is unpaid, never the PIX the customer paid.
    Paga(Fechamento->ActDinheiro, U("5,00"));
    Fechamento.reset();
    Abre();
    EXPECT_EQ(Linhas(), QStringList{U("8:30,00:0,00:N:S")});
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("20,00"));
}

TEST_F(FecharCupomTest, OnlinePixChargesTheNewAmountAndKeepsAConcludedChargeConfirmed) {
    Dm->vPIXONLINE = U("S");
    Zelimo(10);
    Exec(QStringLiteral("update zelimo set cliente = 'JOAO', cnpjcpf = '12345678909' where id = %1")
             .arg(IDZelimo()));
    // The update went straight to the database. Without this reload the dataset would still lack
    // the payer's name and document, which the charge screen is checked to receive.
    Dm->Dados_Zelimo(IDZelimo(), 0);
    Abre();
    QList<double> cobrados;
    const auto conclui = [&](TFrmPixOnline &pix) {
        cobrados << pix.sValorPix;
        EXPECT_EQ(pix.sIDZelVenda, IDZelimo());
        EXPECT_EQ(pix.sNomePagador, U("JOAO"));
        EXPECT_EQ(pix.sCPFPagador, U("12345678909"));
        // Five minutes are compared as formatted text, since a time held as a fraction of a day
        // may differ in its last digits from the same time worked out another way.
        EXPECT_EQ(FormatDateTime(U("hh:nn:ss"), pix.DuracaoPix), U("00:05:00"));
        // The handler plays the bank's answer. The charge counts when this flag is true and the
        // dialog ends with mrOk; the later cancelled charge uses false with mrCancel and must
        // leave the row at 30,00.
        pix.sConfirmado = true;
        return int(mrOk);
    };
    Dialogs.ExpectForm<TFrmPixOnline>(conclui);
    Paga(Fechamento->ActPix, U("20,00"));
    Dialogs.ExpectForm<TFrmPixOnline>(conclui);
    Paga(Fechamento->ActPix, U("10,00"));
    EXPECT_EQ(cobrados, (QList<double>{20.0, 10.0}));
    EXPECT_EQ(Linhas(), QStringList{U("8:30,00:0,00:N:S")});

    // A charge not concluded (the operator closed the charge screen) records nothing.
    Dialogs.ExpectForm<TFrmPixOnline>([](TFrmPixOnline &pix) {
        pix.sConfirmado = false;
        return int(mrCancel);
    });
    Paga(Fechamento->ActPix, U("5,00"));
    EXPECT_EQ(Linhas(), QStringList{U("8:30,00:0,00:N:S")});
}

TEST(PixPayload, PayloadAndCrcTable) {
    // The second value, 29B1 for the digits 1 to 9, is the published check value of the CRC-16
    // with polynomial 1021 and start value FFFF, so it ties the routine to that variant and not to
    // another CRC-16.
    EXPECT_EQ(TFrmFecharCupom::CalculaCRC16(QStringLiteral("abc")), QStringLiteral("514A"));
    EXPECT_EQ(TFrmFecharCupom::CalculaCRC16(QStringLiteral("123456789")), QStringLiteral("29B1"));
    EXPECT_EQ(TFrmFecharCupom::CalculaCRC16(QString()), QStringLiteral("FFFF"));
    // Every field is a two-digit id, a two-digit length and the value. For key K1 field 26 is 24
    // long: 18 characters for "0014BR.GOV.BCB.PIX" and 6 for "0102K1". An amount of 1.5 becomes
    // "54041.50", and with 0 the field disappears. A null payload means that the text is not
    // compared in full but the checks on CRC and byte count still run.
    const struct {
        const char *Chave, *Nome, *Cidade;
        double Valor;
        const char *Payload;
    } casos[] = {
        {"K1", "ABC", "CITY", 1.5,
         "00020126240014BR.GOV.BCB.PIX0102K152040000530398654041.505802BR5903ABC6004CITY62070503***63046124"},
        {"K1", "ABC", "CITY", 0,
         "00020126240014BR.GOV.BCB.PIX0102K1520400005303986"
         "5802BR5903ABC6004CITY62070503***63045461"},
        // Below half a cent the amount reads 0.00: no amount field.
        {"K1", "ABC", "CITY", 0.004, nullptr},
        // Stored values as they are: blanks kept, no cut to the standard's lengths.
        {"K1", "LOJA DO JOAO DA SILVA E FILHOS LTDA", " SAO PAULO ", 25.2, nullptr},
        // Accents dropped, so the counted characters are the bytes the QR carries.
        {"K1", "JOSÉ", "SÃO JOSÉ", 1234.5, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        const QString p = TFrmFecharCupom::MontaPayloadPix(
            QString::fromUtf8(c.Chave), QString::fromUtf8(c.Nome), QString::fromUtf8(c.Cidade), c.Valor);
        if (c.Payload) {
            EXPECT_EQ(p, QString::fromLatin1(c.Payload));
        }
        // Every payload ends with the CRC of all before it, over bytes that are its UTF-8 bytes.
        EXPECT_EQ(p.right(4), TFrmFecharCupom::CalculaCRC16(p.left(p.size() - 4)));
        EXPECT_EQ(p.toUtf8().size(), p.size());
    }
    // An amount written as 0.00 has four characters and would appear as "5404", so the absence of
    // that text shows that the field was left out.
    EXPECT_FALSE(TFrmFecharCupom::MontaPayloadPix(QStringLiteral("K1"), QStringLiteral("A"),
                                                  QStringLiteral("B"), 0.004)
                     .contains(QStringLiteral("5404")));
    // The name counts 35 characters and the city 11, its leading and trailing blanks included. If
    // the blanks were trimmed, the city would be written with length 09.
    EXPECT_TRUE(TFrmFecharCupom::MontaPayloadPix(QStringLiteral("K1"),
                                                 QStringLiteral("LOJA DO JOAO DA SILVA E FILHOS LTDA"),
                                                 QStringLiteral(" SAO PAULO "), 25.2)
                    .contains(QStringLiteral(
                        "540525.205802BR5935LOJA DO JOAO DA SILVA E FILHOS LTDA6011 SAO PAULO ")));
    // The amount is "1234.50", seven characters with no thousand separator. Without their accents
    // the name counts 4 and the city 8, and those counts equal the bytes.
    EXPECT_TRUE(TFrmFecharCupom::MontaPayloadPix(QStringLiteral("K1"), QString::fromUtf8("JOSÉ"),
                                                 QString::fromUtf8("SÃO JOSÉ"), 1234.5)
                    .contains(QStringLiteral("54071234.505802BR5904JOSE6008SAO JOSE")));
    // The payload needs a decimal point and two decimals, with no grouping, whereas the screen
    // shows 1.234.567,89 for such a value.
    EXPECT_EQ(TFrmFecharCupom::FormataValorPix(25.2), QStringLiteral("25.20"));
    EXPECT_EQ(TFrmFecharCupom::FormataValorPix(1234567.891), QStringLiteral("1234567.89"));
}

TEST(PixPayload, PaintedAndPrintedQrDecodeToThePayloadBytes) {
    const QString payload = TFrmFecharCupom::MontaPayloadPix(
        QStringLiteral("email@loja.com.br"), QStringLiteral("LOJA"), QStringLiteral("CITY"), 25.2);
    // The image carries the three bytes of the UTF-8 byte order mark ahead of the payload, and the
    // printed code must carry the same.
    const QByteArray esperado = QByteArray("\xEF\xBB\xBF") + payload.toUtf8();
    QTemporaryDir pasta;
    const QImage qr = TFrmQrCode::ImagemQRCode(payload);
    const QString png = pasta.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(qr.save(png));
    EXPECT_EQ(DecodificaQR(png), esperado);

    const QString pdf = pasta.filePath(QStringLiteral("qr.pdf"));
    ExportaPDF(TFrmQrCode::ModeloImpressao(qr).Prepara(), pdf);
    // Called without an output buffer, so the page size is found in the returned text. The size is
    // about 72 by 120 millimetres.
    EXPECT_TRUE(Executa(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("204 x 340 pts")));
    // The picture is taken out of the PDF as it was embedded and decoded again, which covers the
    // printing path and not just the painted image. There must be exactly one picture, otherwise
    // it would not be clear which one was checked.
    Executa(QStringLiteral("pdfimages"),
            {QStringLiteral("-png"), pdf, pasta.filePath(QStringLiteral("img"))});
    const QStringList imagens = QDir(pasta.path()).entryList({QStringLiteral("img*.png")});
    ASSERT_EQ(imagens.size(), 1);
    EXPECT_EQ(DecodificaQR(pasta.filePath(imagens[0])), esperado);
}

// ---- Discount and clearing --------------------------------------------------------------------------------

TEST_F(FecharCupomTest, DiscountOnlyWithoutPaymentsAndClearedByAltL) {
    Zelimo(10);
    Abre();
    EXPECT_TRUE(Fechamento->ActDesconto->isEnabled());
    // The key rows keep their texts, and F7's follows its action's state, whatever the payments do to it.
    const auto legendas = [this](bool descontoHabilitado) {
        const std::pair<const char *, const char *> linhas[] = {
            {"BtnDinheiro", "F1 DINHEIRO"}, {"BtnCredito", "F2 CARTÃO"}, {"BtnPix", "F3 PIX"},
            {"BtnTichet", "F4 TICKET"},     {"BtnPicPay", "F5 PICPAY"},  {"BtnOutros", "F6 OUTROS"},
            {"BtnDesconto", "F7 DESCONTO"}};
        for (const auto &[nome, legenda] : linhas) {
            // The button is looked up by its object name, so renaming it in the form breaks this
            // check. The assertion stops the lambda before the null pointer is used, but the test
            // itself goes on.
            auto *botao = Fechamento->findChild<QToolButton *>(U(nome));
            ASSERT_NE(botao, nullptr) << nome;
            EXPECT_EQ(botao->text(), U(legenda));
        }
        EXPECT_EQ(Fechamento->findChild<QToolButton *>(U("BtnDesconto"))->isEnabled(), descontoHabilitado);
    };
    legendas(true);
    // Above the zelimo's value: refused, nothing changes.
    Dialogs.ExpectForm<TFrmLiberacao>(Autoriza);
    Dialogs.ExpectForm<TFrmValorFormaPag>(Desconto("60,00"));
    Dialogs.ExpectBox(U("O desconto não pode ser maior que o valor do zelimo!"));
    Fechamento->ActDesconto->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("50,00"));

    // Negative: the dialog refuses it and stays; cancelled then.
    Dialogs.ExpectForm<TFrmLiberacao>(Autoriza);
    // The refused confirmation leaves the dialog open. Without the cancel that follows, it would
    // go on waiting for an operator.
    Dialogs.ExpectForm<TFrmValorFormaPag>([](TFrmValorFormaPag &f) {
        f.EdtDesconto->setText(U("-1,00"));
        f.BtnConfirmarClick();
        f.BtnCancelarClick();
        return int(mrNone);
    });
    Dialogs.ExpectBox(U("o Desconto não pode ser negativo!"));
    Fechamento->ActDesconto->trigger();
    Dialogs.VerifyAllShown();

    // Beyond what the money type holds: the discount's own message, the dialog stays; cancelled then.
    Dialogs.ExpectForm<TFrmLiberacao>(Autoriza);
    Dialogs.ExpectForm<TFrmValorFormaPag>([](TFrmValorFormaPag &f) {
        f.EdtDesconto->setText(U("1e300"));
        f.BtnConfirmarClick();
        f.BtnCancelarClick();
        return int(mrNone);
    });
    Dialogs.ExpectBox(U("Desconto inválido. O desconto deve ser de zero até 99.999.999,99!"));
    Fechamento->ActDesconto->trigger();
    Dialogs.VerifyAllShown();

    // Not authorised: no discount dialog.
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
        f.sOk = false;
        return int(mrCancel);
    });
    Fechamento->ActDesconto->trigger();
    Dialogs.VerifyAllShown();

    Dialogs.ExpectForm<TFrmLiberacao>(Autoriza);
    Dialogs.ExpectForm<TFrmValorFormaPag>(Desconto("10,00"));
    Fechamento->ActDesconto->trigger();
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("40,00"));
    EXPECT_EQ(Fechamento->LbValorTotal->text(), U("40,00"));
    EXPECT_EQ(Fechamento->sValorPago, 40.0);
    legendas(true);

    // The discount of 10,00 brought the sale to 40,00, and this payment leaves 30,00. The first
    // payment also locks the discount and writes it to the database together with the new total.
    Paga(Fechamento->ActDinheiro, U("10,00"));
    EXPECT_FALSE(Fechamento->ActDesconto->isEnabled());
    legendas(false);
    EXPECT_EQ(ZelimoGravado("desconto"), 10.0);
    EXPECT_EQ(ZelimoGravado("valor_total"), 40.0);
    EXPECT_EQ(Fechamento->LbFalta->text(), U("30,00"));

    // Clearing takes the payments and the discount together, in the database too: the total goes
    // back from 40,00 to 50,00 and the discount can be given again.
    Fechamento->ActLimparFormaPag->trigger();
    EXPECT_TRUE(Linhas().isEmpty());
    EXPECT_TRUE(Fechamento->ActDesconto->isEnabled());
    EXPECT_EQ(ZelimoGravado("desconto"), 0.0);
    EXPECT_EQ(ZelimoGravado("valor_total"), 50.0);
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("50,00"));
    legendas(true);
}

// The discount typed and confirmed from the keyboard alone: Enter leaves the value for "Confirmar", Enter on
// it confirms.
TEST_F(FecharCupomTest, TheDiscountDialogIsConfirmedWithEnter) {
    TFrmValorFormaPag dialogo;
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    // Key clicks are sent to the widget named in the call, whether or not it has the focus. The
    // focus is therefore checked separately, here and after the first Enter, or the case would
    // pass even if Enter did not move on.
    ASSERT_EQ(QApplication::focusWidget(), dialogo.EdtDesconto);
    QTest::keyClicks(dialogo.EdtDesconto, U("2,50"), Qt::NoModifier);
    QTest::keyClick(dialogo.EdtDesconto, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialogo.BtnConfirmar);
    QTest::keyClick(dialogo.BtnConfirmar, Qt::Key_Return);
    EXPECT_TRUE(dialogo.sOK);
    EXPECT_EQ(dialogo.sValor, 2.5);
    EXPECT_EQ(dialogo.result(), int(mrOk));
}

TEST_F(FecharCupomTest, EscapeDropsTheUnsavedDiscount) {
    Zelimo(10);
    Abre();
    Dialogs.ExpectForm<TFrmLiberacao>(Autoriza);
    Dialogs.ExpectForm<TFrmValorFormaPag>(Desconto("10,00"));
    Fechamento->ActDesconto->trigger();
    Fechamento->show();
    Ativa(*Fechamento);
    Fechamento->DbRecebido->setFocus();
    // The discount is still just an open edit in the dataset. Escape has to cancel that edit, so
    // the discount reads 0 in memory while the stored total is the full 50,00.
    QTest::keyClick(Fechamento->DbRecebido, Qt::Key_Escape);
    EXPECT_FALSE(Fechamento->sOK);
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("DESCONTO"))->AsFloat(), 0.0);
    EXPECT_EQ(ZelimoGravado("valor_total"), 50.0);
}

// The totals the screen works out when it shows are written with the payment, in its transaction; a screen
// left without a payment writes them as it goes, an edit still open (a discount typed) staying unsaved.
TEST_F(FecharCupomTest, TheShownTotalsAreWrittenWithThePaymentOrWhenTheScreenIsLeft) {
    struct TCaso {
        const char *Saida;      // "pago", "esc", "janela"
        bool Desconto;          // a discount of 10,00 typed first
        double TotalGravado;    // VALOR_TOTAL stored afterwards
        double DescontoGravado; // DESCONTO stored afterwards
        double DescontoNaTela;  // DESCONTO of the zelimo in memory afterwards
    };
    // With a discount, paying stores 50,00 - 10,00 = 40,00. Escape cancels the edit, so the
    // discount is gone from memory as well. Closing the window stores the total without the
    // discount, 50,00, but leaves the edit open with its 10,00 still in memory.
    const TCaso casos[] = {
        {"pago", false, 50, 0, 0}, {"pago", true, 40, 10, 10},  {"esc", false, 50, 0, 0},
        {"esc", true, 50, 0, 0},   {"janela", false, 50, 0, 0}, {"janela", true, 50, 0, 10},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(std::string(c.Saida) + (c.Desconto ? " with discount" : ""));
        // A zelimo of its own each time.
        Dm->Dados_Zelimo(0, 0);
        Dm->Dados_ZelimoItens(0);
        Zelimo(10); // 50,00
        // The stored totals are zeroed and reloaded, so a 50,00 seen later must have been worked
        // out by the screen. The dataset then reads 50,00 while the table still has 0, which shows
        // that opening the screen writes nothing.
        Exec(QStringLiteral("update zelimo set valor = 0, valor_total = 0 where id = %1").arg(IDZelimo()));
        Dm->Dados_Zelimo(IDZelimo(), 0);
        Abre();
        // Shown at once, written later.
        EXPECT_EQ(Fechamento->LbValorTotal->text(), U("50,00"));
        EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("VALOR_TOTAL"))->AsFloat(), 50.0);
        EXPECT_EQ(ZelimoGravado("valor_total"), 0.0);
        if (c.Desconto) {
            Dialogs.ExpectForm<TFrmLiberacao>(Autoriza);
            Dialogs.ExpectForm<TFrmValorFormaPag>(Desconto("10,00"));
            Fechamento->ActDesconto->trigger();
            Dialogs.VerifyAllShown();
        }
        const QString saida = QString::fromLatin1(c.Saida);
        if (saida == QLatin1String("pago")) {
            Paga(Fechamento->ActDinheiro, c.Desconto ? U("40,00") : U("50,00"));
            EXPECT_TRUE(Fechamento->sOK);
            EXPECT_EQ(Linhas().size(), 1);
        } else if (saida == QLatin1String("esc")) {
            Fechamento->show();
            Ativa(*Fechamento);
            Fechamento->DbRecebido->setFocus();
            QTest::keyClick(Fechamento->DbRecebido, Qt::Key_Escape);
            EXPECT_FALSE(Fechamento->sOK);
        } else {
            // Rejecting the dialog stands for closing its window, a way out that does not pass
            // through the Escape key's handling.
            Fechamento->reject();
            EXPECT_FALSE(Fechamento->sOK);
        }
        EXPECT_EQ(ZelimoGravado("valor_total"), c.TotalGravado);
        EXPECT_EQ(ZelimoGravado("desconto"), c.DescontoGravado);
        EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("DESCONTO"))->AsFloat(), c.DescontoNaTela);
        Fechamento.reset();
        // A window closed with a discount typed leaves the dataset in edit. It is cancelled here
        // so that the next round does not load its zelimo over an open edit.
        if (Dm->CdsZelimos->IsEditing()) Dm->CdsZelimos->Cancel();
    }
}

// A payment the database refuses leaves nothing of it, in the table or in memory: the zelimo's totals and
// change go back with it, and the next payment writes them.
TEST_F(FecharCupomTest, ARefusedPaymentWritesNothingAndTheNextOneWritesAll) {
    Zelimo(10); // 50,00
    Exec(QStringLiteral("update zelimo set valor = 0, valor_total = 0 where id = %1").arg(IDZelimo()));
    Dm->Dados_Zelimo(IDZelimo(), 0);
    // Refused while the flag table has a row (dropping the trigger would meet the prepared insert).
    Conexao.ExecuteDirect(U("create exception PAGAMENTO_RECUSADO 'PAGAMENTO RECUSADO'"));
    Conexao.ExecuteDirect(U("create table RECUSA_PAGAMENTO (ATIVA smallint)"));
    Conexao.ExecuteDirect(U("create trigger ZELIMO_FORMAPAG_RECUSA for ZELIMO_FORMAPAG before insert as "
                            "begin if (exists(select 1 from RECUSA_PAGAMENTO)) then exception "
                            "PAGAMENTO_RECUSADO; end"));
    Conexao.ExecuteDirect(U("insert into RECUSA_PAGAMENTO values (1)"));
    Abre();
    Dialogs.ExpectBox(U("PAGAMENTO RECUSADO")).Containing();
    // This would store a total of 50,00 and a change of 10,00 along with the row. As the insert
    // fails inside the same transaction, both must still read 0 afterwards, and the paid labels
    // must return to 0,00.
    Paga(Fechamento->ActDinheiro, U("60,00"));
    Dialogs.VerifyAllShown();
    EXPECT_FALSE(Fechamento->sOK);
    EXPECT_TRUE(Linhas().isEmpty());
    EXPECT_EQ(ZelimoGravado("valor_total"), 0.0);
    EXPECT_EQ(ZelimoGravado("valor_troco"), 0.0);
    EXPECT_EQ(Fechamento->LbPago->text(), U("0,00"));
    EXPECT_EQ(Fechamento->LbDinheiro->text(), U("0,00"));

    Conexao.ExecuteDirect(U("delete from RECUSA_PAGAMENTO"));
    Paga(Fechamento->ActDinheiro, U("60,00"));
    EXPECT_TRUE(Fechamento->sOK);
    // Cash payments merge into one row, so anything left in memory from the refused attempt would
    // show here as 120,00 instead of 60,00.
    EXPECT_EQ(Linhas(), QStringList{U("0:60,00:10,00:N:N")});
    EXPECT_EQ(ZelimoGravado("valor_total"), 50.0);
    EXPECT_EQ(ZelimoGravado("valor_troco"), 10.0);
}

// ---- On account -------------------------------------------------------------------------------------------

TEST_F(FecharCupomTest, OnAccountWithinTheServerLimit) {
    PgServer pg;
    TSQLConnection servidor;
    ClienteNoServidor(pg, servidor);
    Zelimo(40); // 200,00
    Abre();
    // The default customer and a customer missing from the till are refused first.
    Dialogs.ExpectBox(U("Não é permitido usar essa forma de pagamento para o cliente padrão!"));
    Paga(Fechamento->ActOutros, U("10,00"));
    // Customer 99 does not exist on the till. This refusal and the one for the default customer
    // come before any question about credit.
    ClienteDoZelimo(99);
    Dialogs.ExpectBox(U("É necessário selecionar o cliente"));
    Paga(Fechamento->ActOutros, U("10,00"));
    Dialogs.VerifyAllShown();

    PoeCliente(2);
    // Limit 100 - 30 + 10 = 80.
    EXPECT_DOUBLE_EQ(Fechamento->RetornaLimiteCredito(2).value_or(-1), 80.0);
    // Customer 3 has 50 - 500 = -450, so the result may be negative. Customer 77 does not exist on
    // the server and reads as 0. The -1 stands in when no limit could be read at all, which keeps
    // that case apart from a limit of 0.
    EXPECT_DOUBLE_EQ(Fechamento->RetornaLimiteCredito(3).value_or(-1), -450.0);
    EXPECT_DOUBLE_EQ(Fechamento->RetornaLimiteCredito(77).value_or(-1), 0.0);
    Dialogs.ExpectBox(U("O limite de credito do cliente esta sendo excedido."));
    // One cent over the 80,00 available. The limit itself is accepted further on, when 50,00 and
    // 30,00 add up to exactly 80,00.
    Paga(Fechamento->ActOutros, U("80,01"));
    Dialogs.ExpectBox(U("Deseja emitir documento vinculado para o documento?"), mrNo);
    Paga(Fechamento->ActOutros, U("50,00"));
    EXPECT_EQ(Linhas(), QStringList{U("6:50,00:0,00:N:N")});
    // What the row already holds counts against the limit.
    Dialogs.ExpectBox(U("O limite de credito do cliente esta sendo excedido."));
    // 50,00 already on the row plus 40,00 makes 90,00, over the 80,00 available.
    Paga(Fechamento->ActOutros, U("40,00"));
    Dialogs.ExpectBox(U("Deseja emitir documento vinculado para o documento?"), mrYes);
    // The amount merges into the existing row, and the answer to this last question decides for
    // the whole row: it turns from not linked to linked.
    Paga(Fechamento->ActOutros, U("30,00"));
    EXPECT_EQ(Linhas(), QStringList{U("6:80,00:0,00:S:N")});
    // On account gives no change.
    Dialogs.ExpectBox(U("Deseja emitir documento vinculado para o documento?"), mrNo);
    Dialogs.ExpectBox(U("Apenas é permitido troco em dinheiro!"));
    // The limit is raised so that credit is not what refuses the payment. With 80,00 paid of
    // 200,00, 120,00 is left, and 130,00 would need change. The question about the linked document
    // still comes before that refusal.
    ASSERT_TRUE(pg.Exec(QStringLiteral("update cliente set limite_credito = 1000 where cod_cliente = 2")));
    Paga(Fechamento->ActOutros, U("130,00"));
    EXPECT_EQ(Linhas(), QStringList{U("6:80,00:0,00:S:N")});
}

// A server nobody listens for at the credit check: one box that says so in the terminal's words (never the
// client's English text, never the credit limit, which was not read), nothing on account, and the sale goes
// on in cash.
TEST_F(FecharCupomTest, ServerOutOfReachAtTheCreditCheckIsToldOnceAndTheSaleGoesOnInCash) {
    TSQLConnection servidor;
    servidor.DriverName = QStringLiteral("PostgreSql");
    servidor.HostName = QStringLiteral("127.0.0.1");
    servidor.Port = 1; // nothing listens there
    servidor.Database = QStringLiteral("zelimo");
    servidor.User_Name = QStringLiteral("postgres");
    gConexaoServidor = &servidor;
    Zelimo(10);
    // The customer exists on the till, so the payment gets past the two local refusals and reaches
    // the server.
    ClienteDoZelimo(2);
    Abre();
    Dialogs.ExpectBox(U("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: ") +
                      MensagemServidorInacessivel(QStringLiteral("127.0.0.1:1")));
    Paga(Fechamento->ActOutros, U("10,00"));
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(Linhas().isEmpty());
    // Cash does not consult the server, so the sale can be completed on the same screen after the
    // failure.
    Paga(Fechamento->ActDinheiro, U("50,00"));
    EXPECT_TRUE(Fechamento->sOK);
    EXPECT_EQ(Linhas(), QStringList{U("0:50,00:0,00:N:N")});
}

// A server that took the connection and then never answers the credit check: the check gives up at the
// connection's bound with its message, the payment on account is refused, and the sale goes on in cash.
TEST_F(FecharCupomTest, ASilentServerAtTheCreditCheckIsGivenUpAndTheSaleGoesOn) {
    PgServer pg;
    TSQLConnection servidor;
    ClienteNoServidor(pg, servidor);
    PonteMuda ponte(pg.Port());
    ASSERT_TRUE(ponte.Escutando());
    // The bridge passes the conversation on to the real server until this name goes by. The
    // connection therefore succeeds, and it is the credit query that gets no answer.
    ponte.SilenciaAo("conta_corrente");
    // The connection was set up for the server's own port and is redirected here. This has to
    // happen before the payment on account uses it, or the query would bypass the bridge and be
    // answered.
    servidor.Port = ponte.Porta();
    DefineEsperasPostgres(&servidor, 2000, 20);
    Zelimo(10);
    ClienteDoZelimo(2);
    Abre();
    Dialogs
        .ExpectBox(U("Houve uma falha ao tentar conectar ao servidor, favor verificar \n\rse o computador esta "
                     "ligado na rede corretamente e se esta feita a \n\rconfiguração com o servidor de "
                     "retaguarda. Falha: ") +
                   MensagemComandoSemResposta(QStringLiteral("127.0.0.1:%1").arg(ponte.Porta()), 2000))
        .WithCaption(U("Atenção"));
    QElapsedTimer relogio;
    relogio.start();
    Paga(Fechamento->ActOutros, U("10,00"));
    // A wide bound on purpose: the wait is set to 2000 and a loaded machine may add to it. It
    // tells giving up from waiting on, and does not measure the wait itself.
    EXPECT_LT(relogio.elapsed(), 60000);
    Dialogs.VerifyAllShown();
    // Shows that the credit query really reached the bridge and met silence, so the message did
    // not come from some earlier failure.
    EXPECT_TRUE(ponte.Silenciosa());
    EXPECT_TRUE(Linhas().isEmpty());
    Paga(Fechamento->ActDinheiro, U("50,00"));
    EXPECT_TRUE(Fechamento->sOK);
    EXPECT_EQ(Linhas(), QStringList{U("0:50,00:0,00:N:N")});
}

// ---- Closing ----------------------------------------------------------------------------------------------

TEST_F(FecharCupomTest, AFullyPaidServerDocumentClosesAtOnceAndNeverHangs) {
    Zelimo(10);
    PagamentoGravado(901, 50, 3, "Nota Promissoria", "N", "N");
    TFrmFecharCupom tela;
    // The row of 50,00 is unconfirmed, and a normal opening would delete it. As a server document
    // it stays and covers the sale, so the dialog can close without any payment being typed. The
    // screen is not made by Abre here, so its timer keeps running.
    tela.xDAVSRV = true;
    bool travou = false;
    QTimer vigia;
    VigiaTravamento(vigia, tela, travou);
    QElapsedTimer relogio;
    relogio.start();
    const int resultado = tela.exec();
    EXPECT_FALSE(travou);
    EXPECT_EQ(resultado, int(mrOk));
    EXPECT_TRUE(tela.sOK);
    EXPECT_EQ(Linhas(), QStringList{U("3:50,00:0,00:N:N")});
    // Below the ten seconds of the watchdog, so a close forced by it cannot pass for a prompt one.
    EXPECT_LT(relogio.elapsed(), 5000);
}

TEST_F(FecharCupomTest, APaymentThatCompletesTheZelimoClosesTheRunningDialog) {
    Zelimo(10);
    TFrmFecharCupom tela;
    bool travou = false;
    QTimer vigia;
    VigiaTravamento(vigia, tela, travou);
    // The payment has to happen while exec is running, so it is queued and fires from the dialog's
    // own event loop. Made before exec, it would not show that a running dialog closes.
    QTimer::singleShot(50, &tela, [&] {
        tela.DbRecebido->setText(U("50,00"));
        tela.ActDinheiro->trigger();
    });
    EXPECT_EQ(tela.exec(), int(mrOk));
    EXPECT_FALSE(travou);
    EXPECT_TRUE(tela.sOK);
    EXPECT_EQ(Linhas(), QStringList{U("0:50,00:0,00:N:N")});
}

// ---- Card-machine dialog ----------------------------------------------------------------------------------

TEST_F(FecharCupomTest, CardMachineDialogBrandRules) {
    Exec(QStringLiteral("insert into bandeiras_tef (codigo, descricao, debito_credito) values (1, "
                        "'MASTERCARD CREDITO', 'C')"));
    Exec(QStringLiteral(
        "insert into bandeiras_tef (codigo, descricao, debito_credito) values (2, 'VISA CREDITO', "
        "'C')"));
    TFrmDadosPOS pos;
    // No debit brand: the warning on show, and OK finds no brand.
    Dialogs.ExpectBox(U("É necessário cadastrar a bandeira para o tipo de operação selecionado!"));
    // The dialog opens on debit, type 1, and both registered brands are credit. The warning comes
    // up while the dialog is being shown, hence the expectation before this line.
    pos.show();
    EXPECT_EQ(pos.sTipoCartao, 1);
    EXPECT_EQ(pos.LbTipo->text(), U("Débito selecinado"));
    Dialogs.ExpectBox(U("É necessário informar a bandeira!"));
    pos.BtnOKClick();
    EXPECT_FALSE(pos.sOK);
    Dialogs.VerifyAllShown();

    pos.ActCredito->trigger();
    EXPECT_EQ(pos.sTipoCartao, 0);
    EXPECT_EQ(pos.LbTipo->text(), U("Crédito selecinado"));
    EXPECT_EQ(pos.CbxBandeira->count(), 2);
    // The second entry has index 1 but brand code 2. The check on CodigoBandeira thus shows that
    // the registered code is returned and not the position in the list.
    pos.CbxBandeira->setCurrentIndex(1);
    pos.EdtNSU->setText(U("123456"));
    pos.BtnOKClick();
    EXPECT_TRUE(pos.sOK);
    EXPECT_EQ(pos.Bandeira(), U("VISA CREDITO"));
    EXPECT_EQ(pos.CodigoBandeira(), 2);
    EXPECT_EQ(pos.NSU(), U("123456"));
}

TEST_F(FecharCupomTest, PromotionsOfThePromotionsServiceApplyWhenTheScreenShows) {
    Zelimo(10); // 10 x 5,00
    const int id = IDZelimo();
    // 15 % off, valid today; the items carry the promotion's marks as the till receives them.
    Exec(QStringLiteral("insert into sca_promocoes (id, cod_promocao, tipo, limite_promo, preco, desconto, "
                        "paga, vigencia_desde, vigencia_ate, situacao) values (1, 1, 4, 0, 0, 15, 0, '%1', "
                        "'%2', 1)")
             .arg(FormatDateTime(U("yyyy-mm-dd"), DataAtual() - 1),
                  FormatDateTime(U("yyyy-mm-dd"), DataAtual() + 1)));
    Exec(U("insert into sca_det_cond_itens (id, id_sca_promocoes, cod_barra, quantidade) values (1, 1, "
           "'7896054409988', 1)"));
    // The items must match the promotion by type, 4 on both sides, and be marked as not yet
    // discounted. This is done before the screen opens, as the discount is given during the
    // opening.
    Exec(QStringLiteral("update zelimo_itens set desc_promo = 'S', tipo_desconto = 4, desc_aplicado = 'N' "
                        "where idzelimo = %1")
             .arg(id));
    Abre();
    // 0,75 a unit (ABNT), ten units.
    EXPECT_EQ(Scalar(QStringLiteral("select sum(desconto) from zelimo_itens where idzelimo = %1").arg(id))
                  .toDouble(),
              7.5);
    // 15 % of 5,00 is 0,75, times ten units 7,50, and 50,00 - 7,50 = 42,50. A second discount on
    // reopening would bring the amount below that.
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("42,50"));
    EXPECT_EQ(Fechamento->LbValorTotal->text(), U("42,50"));
    // Shown again: the discount is not given twice.
    Fechamento.reset();
    Abre();
    EXPECT_EQ(Fechamento->DbRecebido->text(), U("42,50"));
    EXPECT_EQ(Fechamento->LbValorTotal->text(), U("42,50"));
    // The totals the screen shows are the ones written with the payment.
    Paga(Fechamento->ActDinheiro, U("42,50"));
    EXPECT_TRUE(Fechamento->sOK);
    EXPECT_EQ(ZelimoGravado("valor_total"), 42.5);
    // The promotion is stored as a discount on products, in a column apart from the one that keeps
    // the discount typed by the operator.
    EXPECT_EQ(ZelimoGravado("desconto_prod"), 7.5);
}
