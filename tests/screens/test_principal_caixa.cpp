// The main window's ribbon, shortcuts and cash commands on a real upgraded till database, with the slips
// printed on a raw queue of a throw-away CUPS scheduler and the dialogs of other screens scripted.
#include "test_principal_fixture.h"

#include "CupsServer.h"
#include "RawPrinter.h"
#include "uFuncoesPAFECF.h"
#include "uFrmAbreCaixa.h"
#include "uFrmLiberacao.h"
#include "uFrmSupSangria.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Each test seeds a till session with AbreSessao, queues in Dialogs the answers to the forms and
// boxes it expects, in the order they come up, and only then triggers a ribbon action. The outcome
// is read from three places: the caixa and caixa_mov tables, the slips that reached the raw queue,
// and the session ids passed to the closing report hook. The operator held in Dm->PAFECF is ADMIN
// from SetUp on, so a session of user 900 counts as somebody else's. Autoriza and Valor script one
// form each and must be called again for every trigger that shows them.
class PrincipalCaixaTest : public PrincipalZelimoTest {
protected:
    // The order matters: the database must be open before any Exec, and the ADMIN row must exist
    // before the second user is derived from it and before its id and name are read into the
    // operator fields.
    void SetUp() override {
        PrincipalZelimoTest::SetUp();
        AbreBanco();
        Dm->Adciona_UsuarioPadrao();
        // User 900 is the other operator of the session tests. It borrows ADMIN's id_funcionario,
        // and since this is an insert from a select, it would add no row, without an error, if
        // ADMIN were not there.
        Exec(QStringLiteral("insert into usuarios (id, usuario, nome_usuario, senha, ativo, tipo_usuario, "
                            "id_funcionario) select 900, 'MARIA', 'MARIA SILVA', 'x', 'T', 2, id_funcionario "
                            "from usuarios where usuario = 'ADMIN'"));
        CriaJanela();
        IDAdmin = Scalar(QStringLiteral("select id from usuarios where usuario = 'ADMIN'")).toInt();
        NomeAdmin =
            Scalar(QStringLiteral("select nome_usuario from usuarios where usuario = 'ADMIN'")).toString();
        // Both name and id are set, since the tests compare messages with the name and open
        // sessions by the id. A session of IDAdmin is thereby the current operator's own.
        Dm->PAFECF->gOperador = NomeAdmin;
        Dm->PAFECF->gIDOperador = IDAdmin;
        // Without a scheduler Impressora stays null and gImpressora is left as it was. Tests that
        // read jobs check the pointer first or go through Slips.
        if (CupsServer *cups = CupsServer::Shared()) {
            Impressora = cups->AddRawQueue(QStringLiteral("CaixaTeste"));
            Dm->PAFECF->gImpressora = QStringLiteral("CaixaTeste");
        }
        // The hook keeps the id it is given, so a test can tell which session the report was asked
        // for and that a failed closing asked for none.
        TFrmPrincipalZelimo::Ganchos().RelatorioFechamento = [this](int id) { Relatorios << id; };
    }
    void TearDown() override {
        // The hook is reached through a static function and its lambda holds this fixture's
        // address, so it must be dropped before the fixture is destroyed; otherwise a later
        // closing would write into a dead list.
        TFrmPrincipalZelimo::Ganchos().RelatorioFechamento = nullptr;
        PrincipalZelimoTest::TearDown();
    }

    // An open session of this till, of the operator, opened on the day (yyyy-mm-dd).
    int AbreSessao(int idOperador, const QString &dia) {
        // The id is drawn before the insert so that it can be both stored and returned to the
        // test, which uses it to find the session's movements.
        const int id = Scalar(QStringLiteral("select gen_id(caixa_id, 1) from rdb$database")).toInt();
        // %2 stands twice and both places take the day: 2025-01-15 gives the date '2025-01-15' and
        // the opening time '2025-01-15 08:00:00'. The employee and operator come from the usuarios
        // row, so an idOperador that matches no user inserts nothing although an id is still
        // returned.
        Exec(QStringLiteral("insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, "
                            "fechado, idempresa, caixa, idoperador) select %1, '%2', '%2 08:00:00', 0, "
                            "id_funcionario, 'N', 1, '%3', id from usuarios where id = %4")
                 .arg(id)
                 .arg(dia, Dm->PAFECF->gCaixa)
                 .arg(idOperador));
        return id;
    }
    // The filter is pasted after "where" as it stands. Left out, it becomes 1 = 1 and counts the
    // movements of every session, which is how tests prove that nothing else was booked.
    int Movimentos(const QString &filtro = QStringLiteral("1 = 1")) {
        return Scalar(QStringLiteral("select count(*) from caixa_mov where ") + filtro).toInt();
    }
    // The -1 for a missing printer keeps a check for 0 slips from passing when nothing could have
    // been counted.
    int Slips() { return Impressora ? Impressora->JobCount() : -1; }
    // The session closed with its one movement, the closing withdrawal of that amount.
    void FechadaComSangria(int sessao, double valor) {
        // The amount is put into the SQL through QString::arg, which writes 30.0 as 30 with no
        // thousands separator, whatever the locale.
        EXPECT_EQ(
            Movimentos(QStringLiteral("id_caixa = %1 and historico = 'SANGRIA DE CAIXA' and dc = 'D' and "
                                      "valor = %2")
                           .arg(sessao)
                           .arg(valor)),
            1);
        // This count has no session filter, so the helper fits only tests in which no supply or
        // earlier withdrawal was booked in any session.
        EXPECT_EQ(Movimentos(), 1);
        EXPECT_EQ(Scalar(QStringLiteral("select fechado from caixa where id = %1").arg(sessao)).toString(),
                  QStringLiteral("S"));
    }

    // Queues one answer to the authorisation form. The form's own flag and the modal result are
    // set to agree, so the window sees the same decision whichever of the two it reads. Passing
    // false plays an operator who gives up.
    void Autoriza(bool ok = true) {
        Dialogs.ExpectForm<TFrmLiberacao>([ok](TFrmLiberacao &f) {
            f.EdtUsuario->setText(QStringLiteral("admin"));
            f.sOk = ok;
            return ok ? mrOk : mrCancel;
        });
    }
    // Queues one answer to the amount form and notes the caption the window gave it. The value is
    // written straight into sValor, past the checks on typed text, and a cancelled form hands back
    // 0 whatever amount was passed.
    void Valor(double valor, bool ok = true) {
        Dialogs.ExpectForm<TFrmSupSangria>([this, valor, ok](TFrmSupSangria &f) {
            Legendas << f.sTextoLabel;
            f.vOk = ok;
            f.sValor = ok ? valor : 0;
            return ok ? mrOk : mrCancel;
        });
    }

    int IDAdmin = 0;
    QString NomeAdmin;
    CaptureListener *Impressora = nullptr;
    // Captions of the amount forms in the order shown. Only forms scripted through Valor add to
    // it.
    QStringList Legendas;
    // Session ids given to the closing report, one entry per report asked for.
    QList<int> Relatorios;
};

} // namespace

TEST_F(PrincipalCaixaTest, RibbonAndShortcuts) {
    EXPECT_EQ(Janela->windowTitle(), QStringLiteral("Emissor de zelimos"));
    ASSERT_EQ(Janela->dxRibbon1->count(), 1);
    EXPECT_EQ(Janela->dxRibbon1->tabText(0), QStringLiteral("MENU Principal"));
    EXPECT_EQ(Janela->GrpMovimentoCaixa->title(), QStringLiteral("Movimento de Caixa"));
    // Every report of the ribbon is there.
    EXPECT_TRUE(Janela->dxBarLargeButton32->defaultAction()->isEnabled());
    EXPECT_TRUE(Janela->dxBarLargeButton33->defaultAction()->isEnabled());
    EXPECT_EQ(Janela->GrpMenuPAFECF->title(), QStringLiteral("Menu PAF-ECF"));
    EXPECT_EQ(Janela->GrpSistema->title(), QStringLiteral("Sistema"));
    EXPECT_EQ(Janela->dxBarLargeButton8->text(), QStringLiteral("Abre Caixa - Alt+O"));
    EXPECT_EQ(Janela->dxBarLargeButton17->text(), QStringLiteral("Fechar Aplicação - Alt+S"));
    EXPECT_EQ(Janela->dxBarButton1->text(), QStringLiteral("Resumido"));
    EXPECT_EQ(Janela->dxBarButton3->text(), QStringLiteral("Detalhado"));

    // The complete set of shortcuts: the checks below fail for a key that is missing here as well
    // as for one that is missing in the window.
    const QHash<QString, QAction *> esperadas = {
        {QStringLiteral("Alt+O"), Janela->ActAbreCaixa},     {QStringLiteral("Alt+P"), Janela->ActFechaCaixa},
        {QStringLiteral("Alt+T"), Janela->ActSuprimento},    {QStringLiteral("Alt+R"), Janela->ActSangria},
        {QStringLiteral("Alt+V"), Janela->ActNFCe},          {QStringLiteral("Alt+S"), Janela->ActEncerrar},
        {QStringLiteral("Alt+X"), Janela->ActAlteraIPServer}};
    // Counting per key catches two faults that a lookup would miss. A key outside the expected
    // seven makes the sizes differ, and two enabled actions on the same key give a count of 2,
    // which Qt treats as ambiguous and triggers neither.
    QHash<QString, int> porTecla;
    for (QAction *a : Janela->Acoes())
        if (a->isEnabled() && !a->shortcut().isEmpty()) ++porTecla[a->shortcut().toString()];
    EXPECT_EQ(porTecla.size(), esperadas.size());
    for (auto it = esperadas.cbegin(); it != esperadas.cend(); ++it) {
        EXPECT_EQ(porTecla.value(it.key()), 1) << it.key().toStdString();
        EXPECT_EQ(it.value()->shortcut().toString(), it.key());
        // An action's shortcut works only once the action is added to a widget, so having the
        // right key is not enough. With the window context the key then works wherever the focus
        // is inside the main window.
        EXPECT_TRUE(Janela->actions().contains(it.value()))
            << it.key().toStdString() << " belongs to the window";
        EXPECT_EQ(it.value()->shortcutContext(), Qt::WindowShortcut);
    }
}

// The plain path of a supply: authorisation first, then the amount, then one slip and one credit
// row in the open session.
TEST_F(PrincipalCaixaTest, SupplyPrintsItsSlipAndBooksTheMovement) {
    ASSERT_NE(Impressora, nullptr);
    const int sessao = AbreSessao(IDAdmin, QStringLiteral("2025-01-15"));
    Autoriza();
    Valor(50);
    Janela->ActSuprimento->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Legendas, QStringList{QStringLiteral("Suprimento no ECF")});
    EXPECT_FALSE(Impressora->NextJob().isEmpty());
    EXPECT_EQ(
        Movimentos(QStringLiteral("id_caixa = %1 and historico = 'SUPRIMENTO DE CAIXA' and dc = 'C' and "
                                  "valor = 50 and origem = 'MOVIMENTO'")
                       .arg(sessao)),
        1);
}

// A session kept open past midnight is still the till's: the supply and the withdrawal of the night are booked
// into it, dated the day they were made, and their slips print.
TEST_F(PrincipalCaixaTest, SupplyAndWithdrawalAfterMidnightGoToTheOpenSession) {
    // Stops the test here when there is no scheduler, since the job reads further down would go
    // through a null pointer.
    ASSERT_NE(Impressora, nullptr);
    const int sessao = AbreSessao(IDAdmin, QStringLiteral("2025-01-14"));
    // Twenty past midnight on the 15th, with a session opened on the 14th, so the session's day
    // and the day of the movement differ.
    Clock.Set(TestClock::At(2025, 1, 15, 0, 20));
    Autoriza();
    Valor(50);
    Janela->ActSuprimento->trigger();
    Autoriza();
    Valor(30);
    Janela->ActSangria->trigger();
    Dialogs.VerifyAllShown();
    // Each alternative ties the description to its letter and its amount. A supply booked as 'D',
    // or the 30 booked as a supply, would bring the count below 2, as would a movement dated the
    // 14th.
    EXPECT_EQ(Movimentos(QStringLiteral("id_caixa = %1 and data_mov = '2025-01-15' and ((historico = "
                                        "'SUPRIMENTO DE CAIXA' and dc = 'C' and valor = 50) or (historico = "
                                        "'SANGRIA DE CAIXA' and dc = 'D' and valor = 30))")
                  .arg(sessao)),
              2);
    EXPECT_EQ(Movimentos(), 2);
    for (int slip = 0; slip < 2; ++slip)
        EXPECT_FALSE(Impressora->NextJob().isEmpty()) << slip;
}

// A till without any printer: the first slip that finds none tells the operator once which settings name the
// printers; the slips after it are skipped quietly, and every movement is booked. A printer that is set and
// refuses the slip is still told at each slip.
TEST_F(PrincipalCaixaTest, ATillWithoutAPrinterIsToldOnceAndBooksEveryMovement) {
    ASSERT_NE(Impressora, nullptr);
    // The case needs a machine with no default queue, because clearing gImpressora alone does not
    // prove that no printer can be found.
    ASSERT_TRUE(RawPrinter::FilaPadrao().isEmpty());
    Dm->PAFECF->gImpressora.clear();
    const int sessao = AbreSessao(IDAdmin, QStringLiteral("2025-01-15"));
    for (int vez = 0; vez < 3; ++vez) {
        Autoriza();
        Valor(10);
        // The warning is expected in the first round only, after the two forms.
        if (vez == 0) Dialogs.ExpectBox(TFuncoesPAF::TextoSemImpressora()).WithIcon(mtWarning);
        Janela->ActSuprimento->trigger();
        Dialogs.VerifyAllShown();
    }
    // Three rounds of two forms plus the single warning make 7 dialogs. A warning repeated in the
    // second or third round would raise the total.
    EXPECT_EQ(Dialogs.Shown().size(), 3 * 2 + 1) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Movimentos(QStringLiteral("id_caixa = %1 and historico = 'SUPRIMENTO DE CAIXA'").arg(sessao)), 3);
    EXPECT_EQ(Slips(), 0);

    // A name that is set but matches no queue is a different case from no name at all: the warning
    // names the queue and is expected in both rounds.
    Dm->PAFECF->gImpressora = QStringLiteral("FilaInexistente");
    for (int vez = 0; vez < 2; ++vez) {
        Autoriza();
        Valor(10);
        Dialogs.ExpectBox(QStringLiteral("FilaInexistente")).Containing().WithIcon(mtWarning);
        Janela->ActSuprimento->trigger();
        Dialogs.VerifyAllShown();
    }
    // The 3 movements from before plus these 2: a slip that fails to print does not undo its
    // booking.
    EXPECT_EQ(Movimentos(QStringLiteral("id_caixa = %1 and historico = 'SUPRIMENTO DE CAIXA'").arg(sessao)), 5);
}

// Only the message box is scripted, with neither an authorisation nor an amount, because the
// session is checked before the operator is asked for anything.
TEST_F(PrincipalCaixaTest, SupplyOrWithdrawalRefusedBeforeAnySlip) {
    struct Caso {
        const char *Nome;
        int Operador; // 0: no session
        const char *Dia;
        QString Mensagem;
    };
    const Caso casos[] = {
        {"no session", 0, "", QStringLiteral("Não há caixa aberto para realização do procedimento!")},
        {"another operator's", 900, "2025-01-15",
         QStringLiteral("Operador atual difere do operador do caixa aberto!")},
    };
    for (const Caso &c : casos) {
        // Removes the session of the case before, so that each case starts from its own state.
        Exec(QStringLiteral("delete from caixa"));
        if (c.Operador != 0) AbreSessao(c.Operador < 0 ? IDAdmin : c.Operador, QString::fromLatin1(c.Dia));
        for (QAction *acao : {Janela->ActSuprimento, Janela->ActSangria}) {
            Dialogs.ExpectBox(c.Mensagem);
            acao->trigger();
            Dialogs.VerifyAllShown();
        }
        EXPECT_EQ(Movimentos(), 0) << c.Nome;
        EXPECT_EQ(Slips(), 0) << c.Nome;
    }
}

// Walks the limits of the withdrawal reason, which is asked for only because gMotRetirada is
// switched on. Each case is one complete withdrawal, and a refused reason ends it without asking
// again.
TEST_F(PrincipalCaixaTest, WithdrawalReasonLengths) {
    const int sessao = AbreSessao(IDAdmin, QStringLiteral("2025-01-15"));
    Dm->PAFECF->gMotRetirada = true;
    struct Caso {
        QString Motivo;
        QString Mensagem; // empty: accepted
    };
    // The cases sit on both sides of each limit. "Troco do caixa" has 14 characters, and 18 with
    // its outer blanks, so its refusal shows that the blanks are not counted. "Retirada padrão"
    // has exactly 15 and is accepted, as are 200 characters, while 201 are refused.
    const Caso casos[] = {
        {QString(), QStringLiteral("É necessário informar o motivo da retirada!")},
        {QStringLiteral("   "), QStringLiteral("É necessário informar o motivo da retirada!")},
        {QStringLiteral("  Troco do caixa  "),
         QStringLiteral("O motivo da retirada deve conter pelo menos 15 caracteres!")},
        {QString(201, QLatin1Char('x')),
         QStringLiteral("O motivo da retirada deve conter no máximo 200 caracteres!")},
        {QStringLiteral("Retirada padrão"), QString()},
        {QString(200, QLatin1Char('y')), QString()},
    };
    // Running total of accepted reasons. Movements and slips must equal it after every case, so a
    // refusal has to leave both unchanged.
    int aceitos = 0;
    for (const Caso &c : casos) {
        Autoriza();
        Valor(20);
        Dialogs.ExpectInput(QStringLiteral("Motivo da retiada"), c.Motivo);
        if (!c.Mensagem.isEmpty()) Dialogs.ExpectBox(c.Mensagem);
        Janela->ActSangria->trigger();
        Dialogs.VerifyAllShown();
        if (c.Mensagem.isEmpty()) ++aceitos;
        EXPECT_EQ(Movimentos(), aceitos) << c.Motivo.toStdString();
        // The slip reaches the printer's listener after the queue took it.
        if (c.Mensagem.isEmpty()) {
            EXPECT_FALSE(Impressora->NextJob().isEmpty()) << c.Motivo.toStdString();
        }
        EXPECT_EQ(Slips(), aceitos) << c.Motivo.toStdString();
        if (c.Mensagem.isEmpty()) {
            // The highest id among the session's 'D' rows is the withdrawal just booked, so the
            // stored reason is compared with the one typed in this round.
            EXPECT_EQ(
                Scalar(QStringLiteral("select motivo_sangria from caixa_mov where id = (select max(id) from "
                                      "caixa_mov where id_caixa = %1 and dc = 'D')")
                           .arg(sessao))
                    .toString(),
                c.Motivo);
        }
    }
    // Index 2 is the third dialog of the first case, after the authorisation at 0 and the amount
    // at 1, which also fixes the place of the question in the sequence.
    EXPECT_EQ(Dialogs.Shown()[2].Text, QStringLiteral("Informe o motivo"));
    // The touch screen takes the standard reason without asking.
    Dm->vTelaTouch = QStringLiteral("S");
    // No input is scripted this time. The amount of 10 tells this row from the one booked above
    // with the same reason and an amount of 20.
    Autoriza();
    Valor(10);
    Janela->ActSangria->trigger();
    EXPECT_EQ(Movimentos(QStringLiteral("motivo_sangria = 'Retirada padrão' and valor = 10")), 1);
}

TEST_F(PrincipalCaixaTest, RefusedAuthorisationOrNoAmountBooksNothing) {
    AbreSessao(IDAdmin, QStringLiteral("2025-01-15"));
    // A refused authorisation ends the withdrawal at once, so no amount form is scripted for it.
    Autoriza(false);
    Janela->ActSangria->trigger();
    Autoriza();
    // Here the authorisation passes and the amount is cancelled. For a supply this gives the
    // operation up, unlike a closing, which goes on with 0.
    Valor(0, false);
    Janela->ActSuprimento->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Movimentos(), 0);
    EXPECT_EQ(Slips(), 0);
}

TEST_F(PrincipalCaixaTest, OpeningBooksTheOpeningAmount) {
    // The opening form appends the session when it shows; the operator types the amount and confirms.
    Dialogs.ExpectForm<TFrmAbreCaixa>([](TFrmAbreCaixa &f) {
        // The click handler is called directly and the script then returns mrNone, so the opening
        // has to take effect through the form's own confirmation and not through an mrOk result.
        f.CbxFuncionario->setCurrentIndex(0);
        f.EdtValorAbertura->setText(QStringLiteral("100,00"));
        f.BtnConfirmarClick();
        return mrNone;
    });
    Janela->ActAbreCaixa->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa where fechado = 'N'")).toInt(), 1);
    // The text "100,00", with its decimal comma, must arrive in the database as 100. The opening
    // amount is booked as an ordinary supply movement.
    EXPECT_EQ(Movimentos(QStringLiteral("historico = 'SUPRIMENTO DE CAIXA' and dc = 'C' and valor = 100")),
              1);
    EXPECT_FALSE(Impressora->NextJob().isEmpty());
    EXPECT_EQ(Slips(), 1);
}

TEST_F(PrincipalCaixaTest, OpeningWhileOpenClosesAndOpensNone) {
    AbreSessao(IDAdmin, QStringLiteral("2025-01-14"));
    // With a session still open, the open command turns into a closing. The box shows the
    // session's day as day/month/year, so 2025-01-14 reads 14/01/2025.
    Dialogs.ExpectBox(QStringLiteral("O caixa esta aberto para ") + NomeAdmin +
                      QStringLiteral(" na data 14/01/2025. Proceda o fechamento!"));
    Autoriza();
    Valor(0, false);
    Dialogs.ExpectBox(QStringLiteral("Confirma o fechamento do caixa aberto para ") + NomeAdmin, mrYes);
    Janela->ActAbreCaixa->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Legendas, QStringList{QStringLiteral("Fecha Jornada Fiscal")});
    // No open session and one session in total: the old one was closed and no new one was started
    // in the same command.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa where fechado = 'N'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa")).toInt(), 1);
    EXPECT_EQ(Movimentos(QStringLiteral("historico = 'SANGRIA DE CAIXA' and dc = 'D' and valor = 0")), 1)
        << "a cancelled amount closes with a 0 withdrawal";
}

TEST_F(PrincipalCaixaTest, FailedClosingLeavesNoWithdrawalAndARetryBooksOne) {
    const int sessao = AbreSessao(IDAdmin, QStringLiteral("2025-01-15"));
    // The exception must exist before the trigger that raises it. The trigger rejects only an
    // update that sets fechado to 'S', so the closing fails in the database at that very step
    // while inserts into caixa still work.
    Exec(QStringLiteral("create exception e_teste_fechamento 'fechamento recusado'"));
    Exec(QStringLiteral("create trigger caixa_teste_fechamento for caixa before update as begin "
                        "if (new.fechado = 'S') then exception e_teste_fechamento; end"));
    const QString confirma = QStringLiteral("Confirma o fechamento do caixa aberto para ") + NomeAdmin;
    Autoriza();
    Valor(30);
    Dialogs.ExpectBox(confirma, mrYes);
    // Two boxes follow a failed closing, first one with the server's own text, then the general
    // message.
    Dialogs.ExpectBox(QStringLiteral("fechamento recusado")).Containing();
    Dialogs.ExpectBox(QStringLiteral("Erro ao efetuar fechamento!!!"));
    Janela->ActFechaCaixa->trigger();
    Dialogs.VerifyAllShown();
    // The withdrawal must not outlive the failed closing. If it did, the retry would add a second
    // one and the session would be 30 short.
    EXPECT_EQ(Movimentos(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select fechado from caixa where id = %1").arg(sessao)).toString(),
              QStringLiteral("N"));
    EXPECT_TRUE(Relatorios.isEmpty());

    Exec(QStringLiteral("drop trigger caixa_teste_fechamento"));
    Autoriza();
    Valor(30);
    Dialogs.ExpectBox(confirma, mrYes);
    Janela->ActFechaCaixa->trigger();
    Dialogs.VerifyAllShown();
    // The helper's count over the whole table shows that the retry booked its withdrawal once and
    // that the first attempt left none.
    FechadaComSangria(sessao, 30);
    EXPECT_EQ(Relatorios, QList<int>{sessao}) << "the report of the session just closed";
}

// An amount beyond what the session's totals and the server's columns hold is refused by the amount form
// before anything is booked or printed: a supply or withdrawal the operator then gives up books nothing,
// the closing goes on with the amount typed next.
TEST_F(PrincipalCaixaTest, AmountsBeyondWhatTheTillHoldsAreRefusedBeforeAnyBooking) {
    const int sessao = AbreSessao(IDAdmin, QStringLiteral("2025-01-15"));
    const QString alem =
        QString::fromUtf8("Valor inválido. O valor deve ser maior que zero e até 99.999.999,99!");
    // The form as the operator meets it: each text confirmed in turn; the last one given up when it is null.
    const auto digita = [this, &alem](QStringList textos, bool desiste) {
        // The texts are captured by value because the script runs later, at the trigger, when the
        // arguments of digita are gone. Unlike Valor, it goes through FormShow and the click
        // handlers, so the form's own check of the typed text runs.
        Dialogs.ExpectForm<TFrmSupSangria>([textos, desiste](TFrmSupSangria &f) {
            f.FormShow();
            for (const QString &t : textos) {
                f.EdtValor->setText(t);
                f.BtnConfirmarClick();
            }
            if (desiste) f.BtnCancelarClick();
            return f.vOk ? int(mrOk) : int(mrCancel);
        });
        // One warning is queued for each refused text. Giving up means all of them were refused,
        // so two texts need two boxes; otherwise the last text is accepted and two texts need one.
        for (qsizetype k = 0; k < textos.size() - (desiste ? 0 : 1); ++k)
            Dialogs.ExpectBox(alem).WithIcon(mtWarning);
    };
    for (QAction *acao : {Janela->ActSuprimento, Janela->ActSangria}) {
        Autoriza();
        // Both texts lie far above 99.999.999,99, one in plain digits and one in exponent form, so
        // neither way of writing gets past the limit.
        digita({QStringLiteral("1000000000000"), QStringLiteral("1e15")}, true);
        acao->trigger();
        Dialogs.VerifyAllShown();
    }
    EXPECT_EQ(Movimentos(), 0);
    EXPECT_EQ(Slips(), 0);

    Autoriza();
    // The closing stays in the same form after the refusal and takes 20,00 as its withdrawal.
    digita({QStringLiteral("1e15"), QStringLiteral("20,00")}, false);
    Dialogs.ExpectBox(QStringLiteral("Confirma o fechamento do caixa aberto para ") + NomeAdmin, mrYes);
    Janela->ActFechaCaixa->trigger();
    Dialogs.VerifyAllShown();
    FechadaComSangria(sessao, 20);
}

TEST_F(PrincipalCaixaTest, ClosingAnotherOperatorsSession) {
    // This session is created first and so has the lower id. The next one gets a higher id and is
    // moved to till 002, so code that took the highest id in the table would pick the wrong
    // session.
    const int sessao = AbreSessao(900, QStringLiteral("2025-01-15"));
    AbreSessao(IDAdmin, QStringLiteral("2025-01-10"));
    Exec(QStringLiteral("update caixa set caixa = '002' where id <> %1").arg(sessao)); // another till's
    // Answering no ends the command there: no further dialog is scripted before the second
    // trigger.
    Dialogs.ExpectBox(
        QStringLiteral("Operador atual difere do operador do caixa aberto. Prosseguir mesmo assim?"), mrNo);
    Janela->ActFechaCaixa->trigger();
    Dialogs.ExpectBox(
        QStringLiteral("Operador atual difere do operador do caixa aberto. Prosseguir mesmo assim?"), mrYes);
    // After the operator agrees to go on, a second question offers to take over the session's
    // operator. Saying yes changes gOperador, which is why the later confirmation names MARIA
    // SILVA and not ADMIN.
    Dialogs.ExpectBox(QStringLiteral("Deseja abrir o caixa do MARIA SILVA que já estava aberto?"), mrYes);
    Autoriza();
    Valor(5);
    Dialogs.ExpectBox(QStringLiteral("Confirma o fechamento do caixa aberto para MARIA SILVA"), mrYes);
    Janela->ActFechaCaixa->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Dm->PAFECF->gOperador, QStringLiteral("MARIA SILVA"));
    EXPECT_EQ(Relatorios, QList<int>{sessao}) << "not the highest session of any till";
    // The one still open is the session of till 002, which the closing must leave alone.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa where fechado = 'N'")).toInt(), 1);
}

// The missing session is reported before the authorisation is asked for, so the message is the
// only dialog.
TEST_F(PrincipalCaixaTest, NoSessionToClose) {
    Dialogs.ExpectBox(QStringLiteral("Não há caixa aberto para o fechamento!"));
    Janela->ActFechaCaixa->trigger();
    Dialogs.VerifyAllShown();
}
