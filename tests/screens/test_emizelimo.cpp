// The sales screen's item entry: the codes of the entry table, the key filter of the code field, the exit
// submission, the queue order and the state of an item when it shows.
#include "test_emizelimo.h"

#include "DBGrids.h"
#include "MD5.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QFocusEvent>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <tuple>

namespace {

// Fails the case and closes every window when a case that runs the event loop hangs.
class Watchdog {
public:
    // Starts counting as soon as it is built. The timer fires through the event loop, so it
    // catches a case stuck waiting in a loop that still handles events, but cannot break into code
    // that never returns to one.
    explicit Watchdog(int ms = 20000) {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            // The failure is recorded first; closing the windows then lets a loop that waits on
            // one of them end, so the run can go on to the next case.
            ADD_FAILURE() << "watchdog: the case hung";
            QApplication::closeAllWindows();
        });
        FTimer.start(ms);
    }

private:
    // Held by value, so leaving the test destroys the timer and a case that ends in time is not
    // failed later.
    QTimer FTimer;
};

} // namespace

// Runs the codes one after another on the same screen and sale, so accepted lines pile up and each
// row is judged by what it adds to them.
TEST_F(EmiZelimoTest, ItemEntryTable) {
    const struct {
        const char *Codigo;
        // Digito is a prefix, and it works together with NumDigito: with 5 and "2" the code
        // 2456780009504 is split into product and price, while with either one unset the same code
        // is looked up whole and sells one unit of product 4.
        int NumDigito;
        const char *Digito;
        bool Ok;
        const char *Mensagem; // "" when none
        // Product id and quantity to three places: "3x7896054409988" gives "1:3,000".
        const char *Item;     // the new line, "" when none
    } casos[] = {
        {"3x7896054409988", 0, "", true, "", "1:3,000"},
        {"0,5x77", 0, "", true, "", "2:0,500"},
        {"0,5x88", 0, "", false, "Este produto não pode ser vendido com quantidade fracionada!", ""},
        // Product 45678 of the prefix "2", 9,50 of it at 19,00: half of one; character 7 and the check digit
        // are not read.
        {"2456780009504", 5, "2", true, "", "3:0,500"},
        {"2456780009504", 0, "2", true, "", "4:1,000"},
        {"2456780009504", 5, "", true, "", "4:1,000"},
        {"789605440998", 0, "", true, "", "5:1,000"},
        {"2555550009504", 5, "2", false,
         "Erro generico na inclusão do item. Entre em contato com o suporte "
         "técnico!",
         ""},
        {"3x", 0, "", false, "Produto não cadastrado!", ""},
        {"9999999999999", 0, "", false, "Produto não cadastrado!", ""},
        {"2x0000", 0, "", false, "O código indicado é inválido!", ""},
        {"1.000x77", 0, "", false,
         "Erro generico na inclusão do item. Entre em contato com o suporte "
         "técnico!",
         ""},
        // Three places by the money rule: a dropped 5 keeps the last digit even.
        {"1,2345x77", 0, "", true, "", "2:1,234"},
        {"1,2355x77", 0, "", true, "", "2:1,236"},
        {"1,23451x77", 0, "", true, "", "2:1,235"},
        // Quantities an item line cannot hold are refused before anything is saved.
        {"999999999999999x77", 0, "", false,
         "Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!", ""},
        {"100000x77", 0, "", false, "Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!",
         ""},
        {"0x77", 0, "", false, "Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!", ""},
        {"99999,999x77", 0, "", true, "", "2:99999,999"},
        // Prices and totals the till cannot hold: the field's own message, nothing saved (a price of 1e12 was
        // booked, one of 1e300 refused without a word).
        {"0000000000099", 0, "", false,
         "Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!", ""},
        {"0000000000098", 0, "", false,
         "Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!", ""},
        {"3x0000000000097", 0, "", false,
         "Total do item inválido. A quantidade vezes o preço deve ser até 99.999.999,99!", ""},
        {"0000000000097", 0, "", true, "", "11:1,000"},
    };
    // Product 11 sits between the two limits: its price of 50.000.000 is accepted for one unit,
    // but three units make 150.000.000, above 99.999.999,99. Products 9 and 10 fail on the price
    // alone.
    for (const auto &[id, ean, preco] :
         {std::tuple{9, "0000000000099", "1000000000000"}, std::tuple{10, "0000000000098", "1e300"},
          std::tuple{11, "0000000000097", "50000000"}}) {
        Produto({id, ean, 1, "S", "N"});
        // The price goes into the statement as text, so 1e300 reaches the database as written.
        Exec(QStringLiteral("update produtos set preco_venda = %1 where id = %2")
                 .arg(QLatin1String(preco))
                 .arg(id));
    }
    // Number of lines saved so far. A refused code must leave it as it was, which shows that
    // nothing was stored before the refusal.
    int linhas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Codigo);
        // Both settings are written for each case, so the values of one row do not carry over into
        // the next.
        Dm->PAFECF->gNumDigito = c.NumDigito;
        Dm->PAFECF->gDigito = QString::fromLatin1(c.Digito);
        Digita(QString::fromLatin1(c.Codigo));
        // Exactly one code waiting also proves that the case before took its own code off the
        // queue, whether it was accepted or refused.
        ASSERT_EQ(Tela->CdsListaProd().size(), 1u);
        QString mensagem;
        EXPECT_EQ(Entrada(mensagem), c.Ok);
        EXPECT_EQ(mensagem, U(c.Mensagem));
        const QStringList itens = ItensGravados();
        if (*c.Item) {
            ASSERT_EQ(itens.size(), linhas + 1);
            EXPECT_EQ(itens.last(), QString::fromLatin1(c.Item));
        } else {
            EXPECT_EQ(itens.size(), linhas);
        }
        linhas = int(itens.size());
    }
}

TEST_F(EmiZelimoTest, KeyFilterOfTheCodeField) {
    const struct {
        const char *Digitado, *Campo;
    } casos[] = {
        {"3x7896054409988", "3x7896054409988"},
        {"0,5x77", "0,5x77"},
        {"3X77", "377"},     // an upper-case X typed on the keyboard is dropped
        {"1.5-2/3", "1523"}, // no point, minus or slash
        {"pqz{|}", "pqz{"},  // 112 to 123 pass
        {"ab 7", "7"},
        {"123456789012345678901234", "12345678901234567890"}, // at most 20
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Digitado);
        Tela->EdtProduto->clear();
        // Sends real key events, since the filter under test works on typed characters.
        QTest::keyClicks(Tela->EdtProduto, QString::fromLatin1(c.Digitado));
        EXPECT_EQ(Tela->EdtProduto->text(), QString::fromLatin1(c.Campo));
    }
    // 8 is backspace and 27 is escape: the filter has to let these control characters through, or
    // the keys would stop working in the field.
    EXPECT_TRUE(TEdtProduto::CaractereAceito(QChar(8)));
    EXPECT_TRUE(TEdtProduto::CaractereAceito(QChar(27)));
    EXPECT_FALSE(TEdtProduto::CaractereAceito(QLatin1Char('X')));
    // Typing alone submits nothing; a code is queued when the field is left or Enter is pressed.
    EXPECT_TRUE(Tela->CdsListaProd().empty());
}

TEST_F(EmiZelimoTest, LeavingTheFieldQueuesUnlessTheFocusWentToABox) {
    Tela->EdtProduto->setText(U("77"));
    // These two reasons mean that another window or a popup took the focus. The cashier is still
    // on the field, so the text must stay and must not be queued.
    for (const Qt::FocusReason razao : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent saida(QEvent::FocusOut, razao);
        QApplication::sendEvent(Tela->EdtProduto, &saida);
        EXPECT_TRUE(Tela->CdsListaProd().empty());
        EXPECT_EQ(Tela->EdtProduto->text(), U("77"));
    }
    // A Tab is a real exit: the text moves to the queue, the field is emptied for the next code
    // and the timer stays on to work the queue.
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Tela->EdtProduto, &saida);
    ASSERT_EQ(Tela->CdsListaProd().size(), 1u);
    EXPECT_EQ(Tela->CdsListaProd().front(), U("77"));
    EXPECT_EQ(Tela->EdtProduto->text(), QString());
    EXPECT_FALSE(Tela->EdtProduto->isReadOnly());
    EXPECT_TRUE(Tela->TimerItens->isActive());

    // Texts without a code are not queued; digits that make no integer give the conversion error.
    for (const char *texto : {"", "   ", "0", "0x0"}) {
        Tela->EdtProduto->setText(QString::fromLatin1(texto));
        // Calls the exit routine directly, without a focus event. The count checked below stays at
        // 1, the 77 queued earlier.
        Tela->EdtProdutoExit();
    }
    EXPECT_EQ(Tela->CdsListaProd().size(), 1u);
    // For "x" the part after the separator is empty, hence the empty quotes in the message. The
    // second text has twenty digits, more than a signed 64-bit integer can hold.
    Dialogs.ExpectError(U("'' não é um valor inteiro válido"));
    Dialogs.ExpectError(U("'12345678901234567890' não é um valor inteiro válido"));
    for (const char *texto : {"x", "12345678901234567890"}) {
        Tela->EdtProduto->setText(QString::fromLatin1(texto));
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Tela->EdtProduto, &tab);
        // The field is cleared even though the conversion failed, so the bad text does not raise
        // the same error again on the next exit.
        EXPECT_EQ(Tela->EdtProduto->text(), QString());
    }
    EXPECT_EQ(Tela->CdsListaProd().size(), 1u);
}

TEST_F(EmiZelimoTest, EnterSubmitsTheCodeAndTheFieldKeepsTheFocus) {
    // The case waits for the window to become active, which runs the event loop.
    Watchdog cao;
    Tela->show();
    // Keyboard focus needs an active window. Without one the focus check below would mean nothing,
    // so the case stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Tela.get()));
    Tela->EdtProduto->setFocus();
    QTest::keyClicks(Tela->EdtProduto, U("0,5x77"));
    QTest::keyClick(Tela->EdtProduto, Qt::Key_Return);
    ASSERT_EQ(Tela->CdsListaProd().size(), 1u);
    EXPECT_EQ(Tela->CdsListaProd().front(), U("0,5x77"));
    EXPECT_EQ(Tela->EdtProduto->text(), QString());
    // Enter submits as an exit does, yet the next code can be typed at once because the focus does
    // not move.
    EXPECT_EQ(QApplication::focusWidget(), Tela->EdtProduto);
    // Calls the timer's handler by hand, so the queued code becomes an item without waiting for a
    // real tick.
    Tela->TimerItensTimer();
    EXPECT_EQ(ItensGravados(), QStringList{U("2:0,500")});
}

TEST_F(EmiZelimoTest, QueuedCodesBecomeItemsInOrderOnePerTick) {
    for (const char *codigo : {"77", "3x7896054409988", "88"})
        Digita(QString::fromLatin1(codigo));
    ASSERT_EQ(Tela->CdsListaProd().size(), 3u);
    // Each tick takes one code from the front: after the first, two codes wait and one item is
    // saved; after the third, none waits and three are saved.
    for (int tique = 1; tique <= 3; ++tique) {
        Tela->TimerItensTimer();
        EXPECT_EQ(Tela->CdsListaProd().size(), size_t(3 - tique));
        EXPECT_EQ(ItensGravados().size(), tique);
    }
    EXPECT_EQ(ItensGravados(), (QStringList{U("2:1,000"), U("1:3,000"), U("8:1,000")}));
    // One pause of 500 for each code taken. The test clock records the pauses, which lets the
    // empty tick below be told apart by the count staying at 3.
    EXPECT_EQ(Clock.Sleeps(), (QList<unsigned>{500, 500, 500}));
    EXPECT_TRUE(Tela->TimerItens->isActive());
    EXPECT_EQ(Tela->DataItensCupom->rowCount(), 3);
    EXPECT_EQ(Tela->LbQtdeItens->text(), U("003"));
    EXPECT_EQ(Tela->Panels[0]->text(), U("Ultimo Cupom: 000000"));
    // An empty queue: the tick does nothing and does not pause.
    Tela->TimerItensTimer();
    EXPECT_EQ(Clock.Sleeps().size(), 3);
}

TEST_F(EmiZelimoTest, AnItemIsSavedPricedTaxedAndDigestedWhenItShows) {
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
    Digita(U("3x7896054409988"));
    Tela->TimerItensTimer();
    // The sale is opened by the entry itself; no zelimo was started before the code was typed.
    const int id = IDZelimo();
    ASSERT_GT(id, 0);
    TClientDataSet *itens = Dm->CdsZelimoItens;
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(Tela->PnInforma->text(), U("PRODUTO 1"));
    EXPECT_EQ(Tela->EdtQuant->text(), U("3,000"));
    EXPECT_EQ(Tela->EdtPreco->text(), U("5,00"));
    EXPECT_EQ(Tela->EdtTotalItem->text(), U("15,00"));
    EXPECT_EQ(Tela->EdtTotalCupom->text(), U("15,00"));
    EXPECT_EQ(Tela->LbQtdeItens->text(), U("001"));
    const QModelIndex descricao = Tela->DataItensCupom->index(0, 1);
    EXPECT_EQ(Tela->DataItensCupom->data(descricao).toString(), U("PRODUTO 1"));
    EXPECT_EQ(Tela->DataItensCupom->headerData(1, Qt::Horizontal).toString(), U("Descrição Produto"));

    // Filters by the sale alone, which is enough for a single value because the dataset was just
    // seen to hold one line.
    const QString linha = QStringLiteral(" from zelimo_itens where idzelimo = %1").arg(id);
    EXPECT_DOUBLE_EQ(Scalar(U("select valor") + linha).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(Scalar(U("select valor_total") + linha).toDouble(), 15.0);
    EXPECT_EQ(Scalar(U("select cst") + linha).toString(), U("000"));
    EXPECT_EQ(Scalar(U("select cfop") + linha).toString(), U("5102"));
    EXPECT_GT(Scalar(U("select valor_icms") + linha).toDouble(), 0.0);
    // The digest is worked out again from the line in the dataset and must match the stored one,
    // so a value changed after the digest was taken shows up here.
    EXPECT_EQ(Scalar(U("select md5registro") + linha).toString(), MD5Registro(*itens));

    // The tax burden of the zelimo: 15,00 at 10 % national, 5 % state, 2 % municipal.
    const QString zelimo = QStringLiteral(" from zelimo where id = %1").arg(id);
    // The total burden equals the national share alone, 1.5, and is not the sum of the three
    // shares, which would be 2.55.
    EXPECT_NEAR(Scalar(U("select valor_carga_trib") + zelimo).toDouble(), 1.5, 1e-9);
    EXPECT_NEAR(Scalar(U("select val_carga_fed") + zelimo).toDouble(), 1.5, 1e-9);
    EXPECT_NEAR(Scalar(U("select val_carga_est") + zelimo).toDouble(), 0.75, 1e-9);
    EXPECT_NEAR(Scalar(U("select val_carga_mun") + zelimo).toDouble(), 0.3, 1e-9);
    EXPECT_EQ(Scalar(U("select md5registro") + zelimo).toString(), MD5Registro(*Dm->CdsZelimos));
}

TEST_F(EmiZelimoTest, AClosedMonthEmptiesTheQueueWithOneMessage) {
    // The row names product 1, while the first code taken from the queue, 77, is product 2: the
    // refusal does not wait for the product named in the row.
    Exec(
        U("insert into fechamento_est (id, mes, ano, id_produto, idempresa) values (1, '01', '2025', 1, 1)"));
    for (const char *codigo : {"77", "88", "3x7896054409988"})
        Digita(QString::fromLatin1(codigo));
    Dialogs.ExpectBox(U("Não é permitido movimentação de zelimos para o mes fechado!!!"))
        .WithCaption(U("Atenção"));
    // One tick drops the three codes together. If it dropped the first alone, the next tick would
    // raise the same box again for the second.
    Tela->TimerItensTimer();
    EXPECT_TRUE(Tela->CdsListaProd().empty());
    Tela->TimerItensTimer();
    EXPECT_EQ(Dialogs.Shown().size(), 1); // the refusal alone
    // The month is checked before anything is opened, so no zelimo is left behind, in memory or in
    // the table.
    EXPECT_EQ(IDZelimo(), 0);
    EXPECT_EQ(Scalar(U("select count(*) from zelimo")).toInt(), 0);
    EXPECT_TRUE(Tela->TimerItens->isActive());
    EXPECT_TRUE(Tela->ActIncluirNFCe->isEnabled());
}

TEST_F(EmiZelimoTest, ARefusedOpeningSaveEmptiesTheQueueWithOneMessage) {
    // The database refuses the new zelimo: its save says why, once, and the queued codes go.
    Exec(U("alter table zelimo add constraint ck_teste check (caixa = 'XYZ')"));
    Digita(U("77"));
    Digita(U("88"));
    // The wording is left open, as this test is about the number of messages: a second box for
    // code 88 would not be expected.
    Dialogs.ExpectAnyBox();
    Tela->TimerItensTimer();
    EXPECT_TRUE(Tela->CdsListaProd().empty());
    EXPECT_TRUE(Tela->TimerItens->isActive());
}

// A refused first item leaves the zelimo open, whether F2 or the entry itself opened it: the next item goes
// on that same zelimo, and the zelimos keep their numbers in sequence, each with its opening in the
// operation log.
TEST_F(EmiZelimoTest, ARefusedFirstItemLeavesTheZelimoOpenForTheNext) {
    // Product 8 points at a tax classification the till does not hold: its line's save refuses it.
    Exec(U("update produtos set clasificacao_fiscal = 99 where id = 8"));
    // Counts the lines held in memory, taking a closed dataset as none, so that it can be set
    // against the rows in the database.
    const auto linhasNaGrade = [this] {
        TClientDataSet *itens = Dm->CdsZelimoItens;
        return itens->Active() ? itens->RecordCount() : 0;
    };
    struct TCaso {
        const char *Caso;
        bool F2;
        const char *Codigo;
        const char *Mensagem;
    };
    // Crosses the two ways of opening the sale with two kinds of refusal: one before there is any
    // line, and one while the line is being saved.
    const TCaso casos[] = {
        {"F2, a code not registered", true, "9999999999999", "Produto não cadastrado!"},
        {"the entry opens it, a code not registered", false, "9999999999999", "Produto não cadastrado!"},
        {"F2, a line the save refuses", true, "88", "Erro ao incluir item no banco de dados. Verifique!"},
        {"the entry opens it, a line the save refuses", false, "88",
         "Erro ao incluir item no banco de dados. Verifique!"},
    };
    QStringList numeros;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Caso);
        // Loading id 0 lets go of the zelimo of the case before, so each case has to open a new
        // one.
        Dm->Dados_Zelimo(0, 0);
        Dm->Dados_ZelimoItens(0);
        if (c.F2) {
            Tela->ActIncluirNFCe->trigger();
            ASSERT_GT(IDZelimo(), 0);
        }
        // Compares the text; comparing two char pointers with == would compare addresses.
        const bool recusadaNoSave = QByteArray(c.Codigo) == "88";
        if (recusadaNoSave) {
            Dialogs.ExpectBox(U("A classificação tributária do produto não foi localizada !!!"));
            Dialogs.ExpectAnyBox(); // the save routine's report of the refused line
        }
        QString mensagem;
        Digita(U(c.Codigo));
        EXPECT_FALSE(Entrada(mensagem));
        Dialogs.VerifyAllShown();
        EXPECT_EQ(mensagem, U(c.Mensagem));
        const int id = IDZelimo();
        ASSERT_GT(id, 0);
        // The sale is still unconfirmed after the refusal, which is what lets the next item join
        // it.
        EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(),
                  U("N"));
        EXPECT_TRUE(ItensGravados().isEmpty());
        // The refused line must be gone from memory as well as from the table; a leftover in the
        // dataset could be saved along with the next item.
        EXPECT_EQ(linhasNaGrade(), 0);
        EXPECT_NE(Tela->PnInforma->text(), U("Caixa Livre"));

        Digita(U("77"));
        EXPECT_TRUE(Entrada(mensagem)) << mensagem.toStdString();
        EXPECT_EQ(IDZelimo(), id);
        EXPECT_EQ(ItensGravados(), QStringList{U("2:1,000")});
        // Counts the log entries that name this zelimo's own number. Exactly 1 rules out a missing
        // opening as well as a second one written when the next item came.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from log_operacao l join zelimo z on z.id = "
                                        "l.id_zelimo where z.id = %1 and l.registro_log = 'Inclusão de novo "
                                        "registro numero: ' || z.zelimo_num")
                             .arg(id))
                      .toInt(),
                  1);
        numeros << Dm->CdsZelimos->FieldByName(U("ZELIMO_NUM"))->AsString();
    }
    // Four cases give four numbers in a row, so a refused first item neither uses up a number nor
    // makes the next item open another zelimo.
    EXPECT_EQ(numeros, (QStringList{U("0000000001"), U("0000000002"), U("0000000003"), U("0000000004")}));
    EXPECT_EQ(Scalar(U("select count(*) from zelimo")).toInt(), 4);
    // A log entry without its zelimo would mean that a sale was opened, logged and then removed.
    EXPECT_EQ(Scalar(U("select count(*) from log_operacao l where not exists (select 1 from zelimo z where "
                       "z.id = l.id_zelimo)"))
                  .toInt(),
              0);

    // On a zelimo that already holds a line, the refusal keeps the zelimo and its line.
    const int id = IDZelimo();
    Dialogs.ExpectBox(U("A classificação tributária do produto não foi localizada !!!"));
    Dialogs.ExpectAnyBox();
    QString mensagem;
    Digita(U("88"));
    EXPECT_FALSE(Entrada(mensagem));
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(ItensGravados(), QStringList{U("2:1,000")});
    EXPECT_EQ(linhasNaGrade(), 1);
    // The refused line may not stay in insert or edit, or the next move or save on the dataset
    // would bring it back.
    EXPECT_EQ(Dm->CdsZelimoItens->State(), dsBrowse);
}

TEST_F(EmiZelimoTest, TheRunningTimerTurnsQueuedCodesIntoItems) {
    Watchdog cao;
    Digita(U("77"));
    Digita(U("88"));
    // Here the ticks come from the real timer, where the other cases call its handler by hand.
    Tela->TimerItens->start();
    // The limit of 5000 ms is well under the watchdog's 20000, so a queue that is not worked off
    // fails this expectation first.
    EXPECT_TRUE(WaitUntil([this] { return Tela->CdsListaProd().empty(); }, 5000));
    EXPECT_EQ(ItensGravados(), (QStringList{U("2:1,000"), U("8:1,000")}));
    EXPECT_TRUE(Tela->TimerItens->isActive());
}
