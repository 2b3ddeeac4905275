// The start-up chain of the main window on a real upgraded till database: first run, login, the
// cash-session reconciliation and the order-entry screen, with the dialogs of other screens scripted.
#include "test_principal_fixture.h"

#include "Paths.h"
#include "uAguarde.h"
#include "uDmConexao.h"
#include "uFrmAbreCaixa.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include "DBCtrls.h"
#include "uFrmConfiguracoes.h"
#include "uFrmEmiZelimo.h"
#include "uFrmGeraUF.h"
#include "uFrmLiberacao.h"
#include "uFrmLoginUsuario.h"
#include "uFrmSupSangria.h"
#include "uLibrary.h"
#include "PgServer.h"
#include "ProtectedStorage.h"
#include "TefStandin.h"

#include <QLabel>
#include <QSqlQuery>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Each case begins with the data module open on the till database and the window built, but with
// no step of the chain run. A case first queues its scripted dialogs and then calls the timer
// handler directly, because the forms open, and are answered, inside that call.
class PrincipalInicioTest : public PrincipalZelimoTest {
protected:
    void SetUp() override {
        PrincipalZelimoTest::SetUp();
        AbreBanco();
        // Dm exists only once AbreBanco has run, and the file dialog is replaced before the
        // window's creation steps get a chance to use it.
        Dm->OpenDialog1 = [] { return QString(); }; // no NCM file chosen
        CriaJanela();
        // The hook is reached through the class and not through the window, so it outlives Janela;
        // TearDown sets it back to null to keep this empty report from leaking into other cases.
        TFrmPrincipalZelimo::Ganchos().RelatorioFechamento = [](int) {};
        Dm->PAFECF->gImpressora = QStringLiteral("FilaInexistente");
    }
    void TearDown() override {
        TFrmPrincipalZelimo::Ganchos().RelatorioFechamento = nullptr;
        PrincipalZelimoTest::TearDown();
    }
    // Gives the chain the company it needs to go to the login instead of the first-run forms. The
    // configuration row is appended only when loading company 1 found none, so a second one is not
    // added.
    void CriaEmpresa() {
        Dm->Dados_Empresa();
        Dm->CdsEmpresa->Append();
        ASSERT_TRUE(GravaTransacao(Dm->CdsEmpresa));
        Dm->Dados_Config(1);
        if (Dm->CdsConfig->IsEmpty()) {
            Dm->CdsConfig->Append();
            ASSERT_TRUE(GravaTransacao(Dm->CdsConfig));
        }
    }
    // Queues the login's answer. No password is typed, so an accepted login has to load ADMIN's
    // record into the data module itself; sOK and the modal result are set to agree. A refusal
    // loads nobody.
    void Login(bool ok) {
        Dialogs.ExpectForm<TFrmLoginUsuario>([this, ok](TFrmLoginUsuario &f) {
            if (ok) Dm->Dados_Usuarios(QStringLiteral("ADMIN"));
            f.sOK = ok;
            return ok ? mrOk : mrCancel;
        });
    }
    // Inserts an open session for this till and returns its id. Employee and operator both come
    // from the user's own row, so the user must already exist: with an unknown name the select
    // yields no row and nothing is inserted.
    int AbreSessao(const QString &usuario, const QString &dia) {
        const int id = Scalar(QStringLiteral("select gen_id(caixa_id, 1) from rdb$database")).toInt();
        // Taking the id from the table's generator keeps it clear of the ids that the generator
        // hands out later. The day fills %2 twice: 2025-01-13 gives that opening date and the
        // opening time 2025-01-13 08:00:00.
        Exec(QStringLiteral("insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, "
                            "fechado, idempresa, caixa, idoperador) select %1, '%2', '%2 08:00:00', 0, "
                            "id_funcionario, 'N', 1, '%3', id from usuarios where usuario = '%4'")
                 .arg(id)
                 .arg(dia, Dm->PAFECF->gCaixa, usuario));
        return id;
    }
    // Queues the closing of a session: the clearance by ADMIN, a withdrawal of 10 and the
    // confirmation. That amount is what SessionReconciliation looks for in caixa_mov at its end.
    void Fechamento() {
        Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
            f.EdtUsuario->setText(QStringLiteral("ADMIN"));
            f.sOk = true;
            return mrOk;
        });
        Dialogs.ExpectForm<TFrmSupSangria>([](TFrmSupSangria &f) {
            f.vOk = true;
            f.sValor = 10;
            return mrOk;
        });
        // Only the fixed start of the question is matched, since the text goes on after "para ".
        Dialogs.ExpectBox(QStringLiteral("Confirma o fechamento do caixa aberto para "))
            .Containing()
            .Answering(mrYes);
    }
    // The opening dialog appends today's session of the logged operator, with no amount.
    void Abertura() {
        // The opening form appends the session when it shows; the operator picks the employee and confirms.
        Dialogs.ExpectForm<TFrmAbreCaixa>([this](TFrmAbreCaixa &f) {
            SemAguarde("the opening dialog");
            // Unlike the login and clearance scripts, which only set flags, this one fills the
            // real form and runs its own confirm handler.
            f.CbxFuncionario->setCurrentIndex(0);
            f.EdtValorAbertura->setText(QStringLiteral("0,00"));
            f.BtnConfirmarClick();
            return mrNone;
        });
    }
    // The sales screen is the last form of the chain; cancelling it at once lets Timer1Timer
    // return to the test.
    void Vendas() {
        Dialogs.ExpectForm<TFrmEmiZelimo>([this](TFrmEmiZelimo &) {
            SemAguarde("the sales screen");
            return mrCancel;
        });
    }
    // The start-up's wait box is closed and the main window usable again when a dialog opens.
    void SemAguarde(const char *dialogo) {
        // The wait box may never have been created or may exist hidden; either state passes.
        EXPECT_TRUE(!gFormAguarde || !gFormAguarde->isVisible()) << "wait box over " << dialogo;
        EXPECT_TRUE(Janela->isEnabled()) << dialogo;
    }
    // Sessions of this till.
    int Sessoes(const QString &fechado) {
        // Counting by the current till leaves out the sessions that a test has moved to till ZZZ.
        return Scalar(QStringLiteral("select count(*) from caixa where fechado = '%1' and caixa = '%2'")
                          .arg(fechado, Dm->PAFECF->gCaixa))
            .toInt();
    }
};

} // namespace

TEST_F(PrincipalInicioTest, UpdateCheckWithoutAddressStartsTheChainTimer) {
    Janela->timeAtualizacaoTimer();
    EXPECT_TRUE(Janela->Timer1->isActive());
    // Left running, the timer could start the chain during later event processing and open forms
    // that no script answers.
    Janela->Timer1->stop();
}

// CriaEmpresa is deliberately not called, so the chain takes the first-run road: the state form,
// then the settings, and no login. The company count going from 0 to 1 shows that the chain itself
// creates the row.
TEST_F(PrincipalInicioTest, FirstRunWithoutCompanyAsksNoLogin) {
    ASSERT_EQ(Scalar(QStringLiteral("select count(*) from empresa")).toInt(), 0);
    Dialogs.ExpectForm<TFrmGeraUF>([](TFrmGeraUF &) { return mrOk; });
    Dialogs.ExpectForm<TFrmConfiguracoes>([](TFrmConfiguracoes &f) {
        EXPECT_EQ(f.sControle, 0);
        return mrOk;
    });
    Janela->Timer1Timer();
    Dialogs.VerifyAllShown();
    // The first run ends with the ribbon locked but the program still running, the reverse of a
    // refused login.
    EXPECT_FALSE(Janela->dxRibbon1->isEnabled());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from empresa")).toInt(), 1);
    EXPECT_GE(Scalar(QStringLiteral("select count(*) from usuarios where usuario = 'ADMIN'")).toInt(), 1)
        << "the default user is created first";
    EXPECT_FALSE(Application->Terminated());
}

namespace {

// The first run's settings screen: "Sincronizar zelimo online" ticked under Configurações / Parâmetros,
// then the given confirmation; the screen closes and the tick must be in the company's configuration row.
void MarcaNaPrimeiraExecucao(ScriptedDialogs &dialogs, TFrmPrincipalZelimo &janela,
                             const std::function<void(TFrmConfiguracoes &)> &confirma) {
    dialogs.ExpectForm<TFrmGeraUF>([](TFrmGeraUF &) { return mrOk; });
    // The script captures confirma by reference, which holds because the form opens and closes
    // inside the Timer1Timer call below, before this helper returns.
    dialogs.ExpectForm<TFrmConfiguracoes>([&](TFrmConfiguracoes &f) {
        f.PageControl->setCurrentWidget(f.TabConfiguracoes);
        // The page is looked up by its caption, so its position does not matter. It has to be the
        // current page, because a widget on an unselected tab page does not count as visible in
        // the check below.
        for (int i = 0; i < f.PgConfig->count(); ++i)
            if (f.PgConfig->tabText(i) == QStringLiteral("Parâmetros")) f.PgConfig->setCurrentIndex(i);
        auto *sinc = f.Controle<TDBCheckBox>(QStringLiteral("CONFIG.SINC_ONLINE"));
        EXPECT_TRUE(sinc->isVisible());
        EXPECT_FALSE(sinc->isChecked());
        // The confirm action is checked on both sides of the click: disabled before it and enabled
        // after it, which shows that the click alone puts the configuration into editing.
        EXPECT_FALSE(f.ActConfirmarConfig->isEnabled());
        sinc->click();
        EXPECT_TRUE(sinc->isChecked());
        EXPECT_TRUE(f.ActConfirmarConfig->isEnabled()) << "the configuration is being edited";
        confirma(f);
        EXPECT_TRUE(sinc->isChecked()) << "the tick stays on screen after the save";
        return mrOk;
    });
    janela.Timer1Timer();
    dialogs.VerifyAllShown();
}

} // namespace

TEST_F(PrincipalInicioTest, ASettingTickedOnTheFirstRunFormIsSavedByItsConfirm) {
    MarcaNaPrimeiraExecucao(Dialogs, *Janela, [this](TFrmConfiguracoes &f) {
        // The box is queued inside the callback, just before the trigger that raises it, and so
        // after the two forms queued by the helper.
        Dialogs.ExpectBox(QStringLiteral("Tipo de impressão salvo com sucesso."))
            .WithCaption(QStringLiteral("Atenção"));
        f.ActConfirmarConfig->trigger();
        // The action being disabled again shows that the save ended the edit, not merely that the
        // message appeared.
        EXPECT_FALSE(f.ActConfirmarConfig->isEnabled());
    });
    EXPECT_EQ(Scalar(QStringLiteral("select sinc_online from config")).toString(), QStringLiteral("S"));
}

TEST_F(PrincipalInicioTest, ASettingTickedOnTheFirstRunFormIsSavedByTheCompanysF4) {
    MarcaNaPrimeiraExecucao(Dialogs, *Janela, [](TFrmConfiguracoes &f) {
        // Real key presses are sent so that the data-bound field takes the text as an operator's
        // edit. The whole value is compared with LOJA UM below, so the field must also have
        // started empty.
        QTest::keyClicks(f.Controle<TDBEdit>(QStringLiteral("EMPRESA.RAZAO_SOCIAL")),
                         QStringLiteral("LOJA UM"));
        // Only the company's confirm is triggered, never the configuration's own, yet the pending
        // tick must be written with it.
        f.ActConfirmar->trigger();
    });
    EXPECT_EQ(Scalar(QStringLiteral("select razao_social from empresa")).toString(),
              QStringLiteral("LOJA UM"));
    // One row means that the tick went into the existing configuration and not into a second one
    // beside it.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from config")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select sinc_online from config")).toString(), QStringLiteral("S"));
}

TEST_F(PrincipalInicioTest, CardExchangeSettledBeforeLogin) {
    // A reply the manager marked "FF" and a stale request of the last run are gone when the login shows.
    const QString base = TefStandin::PastaDial();
    // The file is a local of the lambda, so it is flushed and closed on return, before the chain
    // looks at it.
    const auto grava = [](const QString &arquivo, const QByteArray &bytes) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    grava(base + QStringLiteral("Resp/INTPOS.001"), "000-000 = CRT\r\n009-000 = FF\r\n");
    grava(base + QStringLiteral("Req/IntPos.001"), "000-000 = ATV\r\n");
    CriaEmpresa();
    // The state is recorded while the login is showing. Checking only after the run would not tell
    // whether the exchange was settled before the login or later.
    bool limpo = false;
    Dialogs.ExpectForm<TFrmLoginUsuario>([&](TFrmLoginUsuario &f) {
        limpo = !QFile::exists(base + QStringLiteral("Resp/INTPOS.001")) &&
                !QFile::exists(base + QStringLiteral("Req/IntPos.001")) && !Folder.Exists("INTPOS.001");
        // Refusing the login ends the chain here, so no session or sales dialog has to be
        // scripted.
        f.sOK = false;
        return mrCancel;
    });
    Janela->Timer1Timer();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(limpo);
}

// A company exists, so the login is asked; its refusal terminates the program before any session
// is opened. The ribbon stays enabled, unlike after a first run.
TEST_F(PrincipalInicioTest, RefusedLoginEndsTheProgram) {
    CriaEmpresa();
    Login(false);
    Janela->Timer1Timer();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(Janela->dxRibbon1->isEnabled());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa")).toInt(), 0);
}

// Runs the chain once for each state in which the till's last session can be found. Each row gives
// the session to insert, the dialogs that follow the login and the number of open and closed
// sessions expected afterwards.
TEST_F(PrincipalInicioTest, SessionReconciliation) {
    struct Caso {
        const char *Nome;
        const char *Usuario; // nullptr: no open session
        const char *Dia;
        std::function<void()> Roteiro;
        int AbertasDepois;
        int FechadasDepois;
    };
    const QString semCaixa = QStringLiteral("Não há caixa aberto para realização do procedimento!");
    // The scripts only queue dialogs and are called in the loop, after the login has been queued.
    // Where the session found cannot be kept it is closed and a new one opened, hence 1 open and 1
    // closed; today's own session leads straight to the sales screen, hence 1 and 0.
    const Caso casos[] = {
        {"none", nullptr, "",
         [&] {
             Dialogs.ExpectBox(semCaixa);
             Abertura();
             Vendas();
         },
         1, 0},
        {"another operator's", "MARIA", "2025-01-15",
         [&] {
             Dialogs.ExpectBox(QStringLiteral("Operador atual difere do operador do caixa aberto!"));
             Dialogs.ExpectBox(
                 QStringLiteral("Operador atual difere do operador do caixa aberto. Prosseguir mesmo assim?"),
                 mrYes);
             // The question shows nome_usuario, MARIA SILVA, and not the login name MARIA.
             // Answering no sends the chain on to the closing.
             Dialogs.ExpectBox(QStringLiteral("Deseja abrir o caixa do MARIA SILVA que já estava aberto?"),
                               mrNo);
             Fechamento();
             Abertura();
             Vendas();
         },
         1, 1},
        {"an older day's", "ADMIN", "2025-01-13",
         [&] {
             Dialogs.ExpectBox(QStringLiteral(
                 "A Data do caixa aberto não conhecide com a data atual do sistema. Verfique!"));
             Fechamento();
             Abertura();
             Vendas();
         },
         1, 1},
        {"today's", "ADMIN", "2025-01-15", [&] { Vendas(); }, 1, 0},
    };
    CriaEmpresa();
    // The default user must be created before the insert below, which copies ADMIN's employee;
    // without that row the select would add no MARIA.
    Dm->Adciona_UsuarioPadrao();
    // MARIA shares ADMIN's employee but has her own id, 900, so the two sessions differ by
    // operator and not by employee.
    Exec(QStringLiteral("insert into usuarios (id, usuario, nome_usuario, senha, ativo, tipo_usuario, "
                        "id_funcionario) select 900, 'MARIA', 'MARIA SILVA', 'x', 'T', 2, id_funcionario "
                        "from usuarios where usuario = 'ADMIN'"));
    for (const Caso &c : casos) {
        // Sessions of the earlier cases go to another till.
        Exec(QStringLiteral("update caixa set caixa = 'ZZZ'"));
        // The application object is shared by all the rounds, so its state is reset before each
        // one; the Terminated check at the end then speaks for this round alone.
        Application->Reset();
        if (c.Usuario) AbreSessao(QString::fromLatin1(c.Usuario), QString::fromLatin1(c.Dia));
        Login(true);
        c.Roteiro();
        Janela->Timer1Timer();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Sessoes(QStringLiteral("N")), c.AbertasDepois) << c.Nome;
        EXPECT_EQ(Sessoes(QStringLiteral("S")), c.FechadasDepois) << c.Nome;
        // Counting open sessions does not show whose they are, so this also requires today's date
        // and the logged operator. Without the ZZZ filter the fourth round would count 4: its own
        // session and the ones left open by the three rounds before.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa where fechado = 'N' and data_abertura = "
                                        "'2025-01-15' and caixa <> 'ZZZ' and idoperador = %1")
                             .arg(Dm->PAFECF->gIDOperador))
                      .toInt(),
                  1)
            << c.Nome;
        EXPECT_EQ(Janela->PnUsuario->text(), QStringLiteral("ADMIN")) << c.Nome;
        EXPECT_TRUE(Janela->dxRibbon1->isEnabled()) << c.Nome;
        EXPECT_FALSE(Application->Terminated()) << c.Nome;
    }
    // The closing withdrawals of the two closed sessions.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select count(*) from caixa_mov where historico = 'SANGRIA DE CAIXA' and dc = 'D' "
                         "and valor = 10"))
                  .toInt(),
              2);
}

// The integration server out of reach at start: the connection step told it (or, when it came up only after,
// the PIX key's read tells it), and the start goes on to the sales screen without another box.
TEST_F(PrincipalInicioTest, AServerOutOfReachIsToldOnceOnTheWayToTheFirstSale) {
    // The global keeps a bare pointer to this local connection, so it has to be set back to null
    // before the test returns.
    TSQLConnection servidor;
    servidor.DriverName = QStringLiteral("PostgreSql");
    servidor.HostName = QStringLiteral("127.0.0.1");
    servidor.Port = 1; // nothing listens there
    servidor.Database = QStringLiteral("zelimo");
    gConexaoServidor = &servidor;
    CriaEmpresa();
    Dm->Adciona_UsuarioPadrao();
    // The two rounds differ in who reports the failure. With true the connection step counts as
    // having told it, so 0 boxes are expected; with false the reading of the PIX key tells it, so
    // 1 is.
    for (const bool conexaoAvisou : {true, false}) {
        SCOPED_TRACE(conexaoAvisou);
        Exec(QStringLiteral("update caixa set caixa = 'ZZZ'"));
        Application->Reset();
        // With ADMIN's session of today already open, the chain has no session question to ask,
        // and any box counted comes from the server.
        AbreSessao(QStringLiteral("ADMIN"), QStringLiteral("2025-01-15"));
        MarcaServidorInacessivelAvisado(conexaoAvisou);
        // The boxes shown (the forms are the road's own).
        const auto caixas = [this] {
            QStringList textos = Dialogs.Texts();
            textos.removeIf([](const QString &t) { return t.startsWith(QStringLiteral("TFrm")); });
            return textos.size();
        };
        // Texts keeps the entries of the earlier round as well, so only the difference from this
        // starting count belongs to the current run.
        const auto antes = caixas();
        Login(true);
        if (!conexaoAvisou)
            Dialogs.ExpectBox(
                QStringLiteral("Erro ao capturar a chave PIX. Falha na conexão com o servidor!"));
        Vendas();
        Janela->Timer1Timer();
        Dialogs.VerifyAllShown();
        // Not even the sales screen's offer to connect again; its next opening offers it.
        EXPECT_EQ(caixas() - antes, conexaoAvisou ? 0 : 1)
            << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
        // In both rounds the mark must be used up by the end of the start, otherwise the next
        // opening of the sales screen would stay silent too.
        EXPECT_FALSE(ServidorInacessivelAvisado());
    }
    gConexaoServidor = nullptr;
}

// A sealed setting that does not open (a token cut by its older column) never stops the start: the operator
// is told, over no wait box, which setting to type again, and the session question and the sales screen
// follow.
TEST_F(PrincipalInicioTest, AnUnreadableSealedSettingIsToldAndTheStartGoesOn) {
    CriaEmpresa();
    Dm->Adciona_UsuarioPadrao();
    // The value is sealed for the very column it is stored in and then cut to 100 characters, so
    // the cut is what makes it unreadable. The printer is set in the same row to show that the
    // other settings still load.
    Exec(QStringLiteral("update config set nfe_token = :p0, impressora_padrao = 'Balcao'"),
         {Protege(QString(60, QLatin1Char('t')),
                  VinculoColuna(QStringLiteral("CONFIG"), QStringLiteral("NFE_TOKEN")))
              .left(100)});
    Application->Reset();
    Login(true);
    // This box is queued between the login and the session question, the place where the operator
    // is to be told.
    Dialogs
        .ExpectBox(
            QStringLiteral("Não foi possível ler a configuração \"Token da NFC-e\" da empresa (gravada com "
                           "outra chave de instalação ou danificada). Ela ficou vazia: digite-a novamente "
                           "em Configuração."))
        .WithCaption(QStringLiteral("Atenção"));
    Dialogs.ExpectBox(QStringLiteral("Não há caixa aberto para realização do procedimento!"));
    Abertura();
    Vendas();
    Janela->Timer1Timer();
    Dialogs.VerifyAllShown();
    // The damaged token is left empty while its neighbour Balcao arrives intact, so one bad
    // setting does not cost the rest of the row.
    EXPECT_EQ(Dm->sToken, QString());
    EXPECT_EQ(Dm->sImpressoraPadrao, QStringLiteral("Balcao"));
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(PrincipalInicioTest, UpdateTillDataPullsWithTheOperatorsAnswers) {
    PgServer pg;
    ASSERT_TRUE(pg.Create());
    // Two customers differ only in when they were changed: 40 today and 41 yesterday, by the
    // server's own date.
    ASSERT_TRUE(pg.Exec(QStringLiteral("INSERT INTO cliente (cod_cliente, nome, data_alterado) VALUES "
                                       "(40, 'HOJE', current_date), (41, 'ONTEM', current_date - 1)")));
    TSQLConnection servidor;
    pg.ConfigureConnection(servidor);
    gConexaoServidor = &servidor;
    Dialogs.ExpectBox(QStringLiteral("Deseja enviar dados do caixa para o servidor?"), mrYes);
    // No to the general update asks for recent changes only, so customer 40 is pulled and 41 is
    // not; a general one would have brought both.
    Dialogs.ExpectBox(QStringLiteral("Atualização geral para clientes?"), mrNo);
    Dialogs.ExpectBox(QStringLiteral("Atualização geral para produtos?"), mrNo);
    Janela->AtualizarDadosCaixaClick();
    gConexaoServidor = nullptr;
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Scalar(QStringLiteral("select list(id) from contato where id in (40, 41)")).toString(),
              QStringLiteral("40"));
}

TEST_F(PrincipalInicioTest, SendServerDataPushesWithTheOperatorsAnswers) {
    PgServer pg;
    ASSERT_TRUE(pg.Create());
    TSQLConnection servidor;
    pg.ConfigureConnection(servidor);
    gConexaoServidor = &servidor;
    // Session 77 is closed and carries no sent mark, and its date lies outside the 30 days offered
    // by the second question. It can reach the server only through the choice of unsent sessions.
    Exec(QStringLiteral("insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, fechado, "
                        "idempresa, caixa, idoperador) values (77, current_date - 40, current_timestamp, 0, 1, "
                        "'S', 1, '001', 1)"));
    // No: only the unsent sessions, so the one of 40 days ago goes too.
    Dialogs.ExpectBox(QStringLiteral("Deseja enviar dados do caixa para o servidor?"), mrYes);
    Dialogs.ExpectBox(QStringLiteral("Caixa dos ultimos 30 dias?"), mrNo);
    Janela->EnviarDadosServidorClick();
    // Declined: nothing runs.
    Dialogs.ExpectBox(QStringLiteral("Deseja enviar dados do caixa para o servidor?"), mrNo);
    Janela->EnviarDadosServidorClick();
    gConexaoServidor = nullptr;
    Dialogs.VerifyAllShown();
    // The result is read over a connection of the test's own, straight from the server. A count of
    // 1 shows that the session arrived once and was stored as closed.
    QSqlDatabase db = pg.Open(QStringLiteral("principal_envio"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from fluxo_caixa where cod_fluxo_caixa_estacao = 77 and "
                                      "fechado")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // The till's own row must be marked as sent too, since that mark is what keeps a session out
    // of the next unsent-only sending.
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from caixa where id = 77")).toString(), QStringLiteral("S"));
}
