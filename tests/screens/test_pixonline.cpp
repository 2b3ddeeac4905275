// The dynamic PIX charge screen against the test PostgreSQL (CONFIG_PIX) and a provider stand-in over HTTPS:
// creation, polling until paid with the PIX_PAGAMENTO row and the receipt, expiry and close with the charge
// removed at the provider, refusals and failures; the timers shortened so a case runs in seconds.
#include "CupsServer.h"
#include "DialogosTest.h"
#include "PgServer.h"
#include "PixStandIn.h"
#include "uDmAcBr.h"
#include "uDmConexao.h"
#include "uFrmPixOnline.h"
#include "uLibrary.h"
#include "uPixConfiguracao.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTimer>

namespace {

// Shared stage for the cases. SetUp puts up the server and the globals the screen depends on,
// Configura adds the provider row, and Abre shows a screen whose timers then do the work while the
// case waits on events. Configura must come before Abre. A case then checks what the screen left
// in four places: the Tela widgets, the counters of Psp, the boxes in Dialogs and the rows of
// PIX_PAGAMENTO.
class PixOnlineTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        // A failure here ends SetUp early and skips the test body, yet TearDown still runs, so
        // TearDown must cope with Tela and Acbr being null.
        ASSERT_TRUE(Pg.Create());
        Pg.ConfigureConnection(Servidor);
        // The global only borrows the address of a member of this fixture; TearDown sets it back
        // to null before the member dies.
        gConexaoServidor = &Servidor;
        Acbr = std::make_unique<TDmAcBr>();
        DmAcBr = Acbr.get();
        // The default for cases that don't set up a print queue: those that reach a payment expect
        // the box saying the receipt was not printed. The case that reads the receipt replaces it
        // before opening the screen.
        Dm->sImpressoraPadrao = QStringLiteral("RAW:SemImpressora");
    }
    void TearDown() override {
        // The screen goes first, while the ACBr module and the server connection it may use still
        // exist; the global pointer is cleared before the connection closes.
        Tela.reset();
        Acbr.reset();
        gConexaoServidor = nullptr;
        Servidor.Close();
        // This global outlives the fixture, so it goes back to its defaults to keep one case's
        // provider settings out of the next.
        gConfigPIX = TConfigPIX();
        DialogosTest::TearDown();
    }

    // The provider settings row: Itaú (standard form, client certificate) at the stand-in, or another index.
    void Configura(int psp = 2) {
        const TestCertificates &c = TestCertificates::Get();
        // The index fills %1 first; the two paths then go in with a single two-argument arg, so a
        // percent sign in one path is not taken for a place marker.
        ASSERT_TRUE(Pg.Exec(QStringLiteral(
            "INSERT INTO config_pix (id, recebedornome, recebedorcidade, autmanual, pixpsp, pixambiente, "
            "pixtimeout, cobexpiracao, itauchavepix, itauclientid, itauclientsecret, itauarqcertificado, "
            "itauarqchaveprivada) VALUES (1, 'LOJA DO ZELIMO', 'SAO PAULO', false, %1, 0, 3000, 300, "
            "'chave@loja.com', 'id-itau', 'segredo-itau', '%2', '%3')")
                                .arg(psp)
                                .arg(c.ClientCert, c.ClientKey)));
        Psp->PointProvidersHere(Folder.Home());
    }

    // The screen as the closing screen opens it, its timers shortened: a countdown tick every tickMs.
    void Abre(double valor = 10.5, int segundos = 300, int tickMs = 20, int pollMs = 60) {
        // On a second Abre in the same case the new screen is built before the old one is
        // destroyed, as the assignment releases the old one last.
        Tela = std::make_unique<TFrmPixOnline>();
        Tela->sValorPix = valor;
        Tela->sIDZelVenda = 77;
        Tela->sNomePagador = QStringLiteral("JOSÉ DA SILVA");
        Tela->sCPFPagador = QStringLiteral("123.456.789-09");
        // The duration is a fraction of a day, as in TDateTime: 300 seconds become 300 / 86400,
        // about 0.00347.
        Tela->DuracaoPix = segundos / 86400.0;
        // All three intervals are set before show, so the screen never runs at its own pace. The
        // timers fire only when events are processed, which lets a case still change the payer
        // right after Abre returns.
        Tela->TimerGerar->setInterval(10);
        Tela->Timer->setInterval(tickMs);
        Tela->TimerVerificar->setInterval(pollMs);
        Tela->show();
    }
    // Waits for the window to hide, not to be destroyed, so the labels and sConfirmado can still
    // be read afterwards. Gives false when the screen is still visible after ms.
    bool Fechou(int ms = 20000) {
        return WaitUntil([this] { return !Tela->isVisible(); }, ms);
    }

    // One PIX_PAGAMENTO row in comparable form. The dates are text, to the second; an unset
    // payment date reads as day zero, 30.12.1899 00:00:00.
    struct Linha {
        int IdZelimo;
        QString Status, TxId;
        double Valor;
        QString Cria, Paga; // dd.mm.yyyy hh:nn:ss
    };
    // Reads through Conexao, not through the Servidor connection that holds the provider settings.
    // Each call runs the query again, so a case that needs one consistent picture keeps the
    // returned list.
    QList<Linha> Linhas() {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SQL().SetText(QStringLiteral("select * from PIX_PAGAMENTO order by ID"));
        q.Open();
        QList<Linha> linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas.append({q.FieldByName("IDZELIMO")->AsInteger(), q.FieldByName("STATUS_COBRANCA")->AsString(),
                           q.FieldByName("TXTID")->AsString(), q.FieldByName("VALOR_PAGO")->AsFloat(),
                           FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), q.FieldByName("DATA_HORA")->AsDateTime()),
                           FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"),
                                          q.FieldByName("DATA_HORA_PAG")->AsDateTime())});
        return linhas;
    }

    PgServer Pg;
    TSQLConnection Servidor;
    std::unique_ptr<TDmAcBr> Acbr;
    // Built anew with the fixture for each test, so its request counters start afresh; within one
    // test they add up over every screen opened.
    std::unique_ptr<PixStandIn> Psp = std::make_unique<PixStandIn>();
    std::unique_ptr<TFrmPixOnline> Tela;
};

TEST_F(PixOnlineTest, WithoutProviderSettingsItClosesUnconfirmed) {
    Dialogs.ExpectBox(QStringLiteral("Não foi localiozado configuração para o PIX online"));
    Abre();
    ASSERT_TRUE(Fechou());
    EXPECT_FALSE(Tela->sConfirmado);
    EXPECT_TRUE(Linhas().isEmpty());
    EXPECT_EQ(Psp->TokenRequests, 0);
}

// The integration server out of reach: its words once, the screen closed unconfirmed, nothing at the
// provider.
TEST_F(PixOnlineTest, WithTheServerOutOfReachItSaysSoOnceAndClosesUnconfirmed) {
    // The open connection has to be dropped first, or the new port would not matter until the next
    // connect.
    Servidor.Close();
    Servidor.Port = 1; // nothing listens there
    Dialogs.ExpectBox(MensagemServidorInacessivel(QStringLiteral("127.0.0.1:1")));
    Abre();
    ASSERT_TRUE(Fechou());
    EXPECT_FALSE(Tela->sConfirmado);
    EXPECT_EQ(Dialogs.Shown().size(), 1);
    EXPECT_EQ(Psp->TokenRequests, 0);
}

TEST_F(PixOnlineTest, PaidChargeIsRecordedConfirmedAndItsReceiptPrinted) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *fila = cups->AddRawQueue(QStringLiteral("PixRecibo"));
    ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
    Dm->sImpressoraPadrao = QStringLiteral("RAW:PixRecibo");
    Configura();
    // Two consultations answer unpaid and the third answers paid, hence the three consultations
    // checked below.
    Psp->PollsUntilPaid = 2;
    Clock.Set(TestClock::At(2026, 1, 15, 10, 30, 0));
    Abre(1234.5);
    ASSERT_TRUE(WaitUntil([this] { return Psp->Creations == 1; }));
    ASSERT_TRUE(WaitUntil([this] { return Tela->pnFluxoStatus->text() == QLatin1String("AGUARDANDO PAGAMENTO"); }));
    EXPECT_EQ(Tela->pnFluxoTotalStr->text(), QStringLiteral("R$ 1.234,50"));
    EXPECT_FALSE(Tela->pnFluxoQRCode->isHidden());
    EXPECT_FALSE(Tela->pnFluxoCopiaECola->isHidden());
    EXPECT_EQ(Tela->edFluxoCopiaECola->text(), QStringLiteral("00020101021226PAYLOAD-tx0001"));
    EXPECT_FALSE(Tela->ImagemAtual().isNull());
    const QJsonObject cob = QJsonDocument::fromJson(Psp->LastCreationBody).object();
    // The punctuation of the payer's document is stripped: 123.456.789-09 goes out as 12345678909.
    EXPECT_EQ(cob["devedor"].toObject()["cpf"].toString(), QStringLiteral("12345678909"));
    EXPECT_EQ(cob["devedor"].toObject()["nome"].toString(), QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(cob["valor"].toObject()["original"].toString(), QStringLiteral("1234.50"));
    EXPECT_EQ(cob["calendario"].toObject()["expiracao"].toInt(), 300);
    EXPECT_FALSE(cob.contains("infoAdicionais"));

    // Moved on by 65 seconds after the creation time was taken and before the paid answer is
    // handled, so that the two dates of the row can be told apart.
    Clock.Set(TestClock::At(2026, 1, 15, 10, 31, 5));
    ASSERT_TRUE(Fechou());
    EXPECT_TRUE(Tela->sConfirmado);
    EXPECT_EQ(Tela->pnFluxoStatus->text(), QStringLiteral("PAGAMENTO FINALIZADO"));
    EXPECT_EQ(Psp->Consultations, 3);
    EXPECT_TRUE(Psp->Removals.isEmpty());
    const QList<Linha> linhas = Linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].IdZelimo, 77);
    EXPECT_EQ(linhas[0].Status, QStringLiteral("CONCLUIDA"));
    EXPECT_EQ(linhas[0].TxId, QStringLiteral("tx0001"));
    EXPECT_DOUBLE_EQ(linhas[0].Valor, 1234.5);
    EXPECT_EQ(linhas[0].Cria, QStringLiteral("15.01.2026 10:30:00"));
    EXPECT_EQ(linhas[0].Paga, QStringLiteral("15.01.2026 10:31:05"));

    const QByteArray job = fila->NextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << cups->Log().toStdString();
    // The job is only checked to be a PDF; the wording is checked on the receipt model prepared
    // again from the closed screen.
    const QStringList recibo = Tela->ModeloRecibo().Prepara().Linhas();
    EXPECT_EQ(recibo, (QStringList{"Recibo de pagamento (PIX)", "R$ 1.234,50", "ID/Transação:", "tx0001",
                                   "Identificação:", "E12345678202601151030abcdef012345", "Pagador:",
                                   "JOSÉ DA SILVA", "123.456.789-09", "15/01/2026 10:31:05", "1234,50"}));
}

TEST_F(PixOnlineTest, AReceiptThatDoesNotPrintKeepsThePaymentAndTellsTheOperator) {
    Configura();
    Psp->PollsUntilPaid = 0;
    // The failed consultation does not end the charge: the next poll finds it paid, since no
    // unpaid answer is asked for.
    Psp->ConsultErrors = 1; // and one failed consultation before the paid one
    Dialogs.ExpectBox(QStringLiteral("Erro ao consultar cobrança\r\nErro interno\r\ntente novamente"));
    Dialogs.ExpectBox(QStringLiteral("Pagamento PIX recebido, mas o recibo não foi impresso.")).Containing();
    Abre();
    ASSERT_TRUE(Fechou());
    EXPECT_TRUE(Tela->sConfirmado);
    ASSERT_EQ(Linhas().size(), 1);
    EXPECT_EQ(Linhas()[0].Status, QStringLiteral("CONCLUIDA"));
}

// A status answer cut short or an error page: the screen keeps the open charge's QR code and copy-and-paste
// text, says "ERRO AO CONSULTAR", tells each failure once however many polls meet it (and again when it
// changes), and the charge paid afterwards completes.
TEST_F(PixOnlineTest, AFailingPollKeepsTheChargeShownAndTellsEachFailureOnce) {
    Configura();
    Psp->PollsUntilPaid = 1;
    const HttpResponse cortada = HttpResponse::Json(R"({"txid":"tx0001","stat)");
    const HttpResponse pagina =
        HttpResponse::Text("<html><body>Internal Server Error</body></html>", 500, "text/html");
    // Seven scripted failures, four of one kind and three of another, then one unpaid and one paid
    // answer: the nine consultations checked below. The boxes are three: one per kind of failure
    // and one for the receipt.
    Psp->ConsultAnswers = {cortada, cortada, cortada, cortada, pagina, pagina, pagina};
    Dialogs.ExpectBox(QStringLiteral(
        "Erro ao consultar cobrança\r\nResposta incompleta ou inválida do PSP (HTTP 200)\r\n"));
    Dialogs.ExpectBox(QStringLiteral(
        "Erro ao consultar cobrança\r\nFalha no PSP: HTTP 500 (erro interno do servidor)\r\n"));
    Dialogs.ExpectBox(QStringLiteral("Pagamento PIX recebido, mas o recibo não foi impresso.")).Containing();
    Abre();
    ASSERT_TRUE(WaitUntil([this] { return Psp->Creations == 1; }));
    const QString copiaECola = QStringLiteral("00020101021226PAYLOAD-tx0001");
    int vistosEmErro = 0;
    bool sempreMostrado = true;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The wait condition also samples the screen each time it runs. The count of samples
            // proves that the error state was really seen; without it, sempreMostrado would stay
            // true with nothing checked.
            if (Tela->isVisible() && Tela->pnFluxoStatus->text() == QLatin1String("ERRO AO CONSULTAR")) {
                ++vistosEmErro;
                sempreMostrado = sempreMostrado && !Tela->pnFluxoQRCode->isHidden() &&
                                 !Tela->pnFluxoCopiaECola->isHidden() &&
                                 Tela->edFluxoCopiaECola->text() == copiaECola &&
                                 !Tela->ImagemAtual().isNull();
            }
            return !Tela->isVisible();
        },
        20000));
    EXPECT_GT(vistosEmErro, 0);
    EXPECT_TRUE(sempreMostrado);
    EXPECT_TRUE(Tela->sConfirmado);
    EXPECT_GE(Psp->Consultations, 9);
    EXPECT_EQ(Dialogs.Shown().size(), 3) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    for (const QString &texto : Dialogs.Texts())
        EXPECT_FALSE(texto.contains(QStringLiteral("html"))) << texto.toStdString();
    ASSERT_EQ(Linhas().size(), 1);
    EXPECT_EQ(Linhas()[0].Status, QStringLiteral("CONCLUIDA"));
}

// A creation answered with an error page or a body cut short: its status in our words, never the page or
// the raw answer; nothing polls and nothing is recorded.
TEST_F(PixOnlineTest, ACreationAnsweredWithAPageOrCutShortIsToldByItsStatus) {
    Configura();
    struct Caso {
        HttpResponse Resposta;
        const char *Titulo;
    };
    for (const Caso &caso :
         {Caso{HttpResponse::Text("<html><body><pre>java.lang.NullPointerException</pre></body></html>", 500,
                                  "text/html"),
               "Falha no PSP: HTTP 500 (erro interno do servidor)"},
          Caso{HttpResponse::Json(R"({"calendario":{"expiracao":300},"txid":"tx9","pixCopiaE)", 201),
               "Resposta incompleta ou inválida do PSP (HTTP 201)"}}) {
        SCOPED_TRACE(caso.Titulo);
        Psp->CreationAnswers = {caso.Resposta};
        Dialogs.ExpectBox(QStringLiteral("Erro ao criar cobrança: \r\n") + QString::fromUtf8(caso.Titulo));
        Abre();
        ASSERT_TRUE(WaitUntil([this] { return Dialogs.Pending() == 0; }));
        // Longer than the 60 ms poll interval, so a poll timer left running would have shown
        // itself in the consultation count.
        ProcessEventsFor(100);
        EXPECT_TRUE(Tela->isVisible());
        EXPECT_FALSE(Tela->TimerVerificar->isActive());
        EXPECT_TRUE(Tela->edFluxoCopiaECola->text().isEmpty());
        Tela->close();
        ASSERT_TRUE(Fechou());
        EXPECT_FALSE(Tela->sConfirmado);
    }
    EXPECT_EQ(Psp->Consultations, 0);
    EXPECT_TRUE(Psp->Removals.isEmpty());
    EXPECT_TRUE(Linhas().isEmpty());
}

TEST_F(PixOnlineTest, ExpiryRecordsTheChargeAndRemovesItAtTheProvider) {
    Configura();
    // With -1 the charge is never paid, so only the countdown can end it.
    Psp->PollsUntilPaid = -1;
    Abre(10, 3, 20, 10);
    ASSERT_TRUE(Fechou());
    EXPECT_FALSE(Tela->sConfirmado);
    EXPECT_EQ(Tela->Label_Time->text(), QStringLiteral("00:00"));
    ASSERT_EQ(Psp->Removals.size(), 1);
    EXPECT_EQ(Psp->Status.value("tx0001"), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
    const QList<Linha> linhas = Linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].Status, QStringLiteral("EXPIRADA"));
    EXPECT_EQ(linhas[0].Paga, QStringLiteral("30.12.1899 00:00:00"));
}

TEST_F(PixOnlineTest, APaymentOfTheLastMomentCompletesInsteadOfExpiring) {
    Configura();
    // The first consultation would already answer paid, so the result hangs on the screen asking
    // once more when the countdown ends.
    Psp->PollsUntilPaid = 0;
    Dialogs.ExpectBox(QStringLiteral("Pagamento PIX recebido, mas o recibo não foi impresso.")).Containing();
    Abre(10, 3, 20, 600000); // no poll before the countdown ends
    ASSERT_TRUE(Fechou());
    EXPECT_TRUE(Tela->sConfirmado);
    EXPECT_TRUE(Psp->Removals.isEmpty());
    ASSERT_EQ(Linhas().size(), 1);
    EXPECT_EQ(Linhas()[0].Status, QStringLiteral("CONCLUIDA"));
}

TEST_F(PixOnlineTest, ClosingTheWindowRemovesTheChargeAndRecordsNothing) {
    Configura();
    Psp->PollsUntilPaid = -1;
    Abre();
    // A consultation proves that the charge exists at the provider; closing earlier might leave
    // nothing to remove.
    ASSERT_TRUE(WaitUntil([this] { return Psp->Consultations >= 1; }));
    Tela->close();
    ASSERT_TRUE(Fechou());
    EXPECT_FALSE(Tela->sConfirmado);
    EXPECT_EQ(Psp->Removals.size(), 1);
    EXPECT_TRUE(Linhas().isEmpty());
    const int consultas = Psp->Consultations;
    ProcessEventsFor(200);
    EXPECT_EQ(Psp->Consultations, consultas); // nothing polls a closed screen
}

// The countdown ends while a consultation hangs: the end waits for the call, then runs once.
TEST_F(PixOnlineTest, CountdownAndPollNeverRunIntoEachOther) {
    Configura();
    // Shortens the 3000 of Configura before the screen opens, so the hung call gives up well
    // within the wait of Fechou.
    ASSERT_TRUE(Pg.Exec(QStringLiteral("UPDATE config_pix SET pixtimeout = 600")));
    Psp->PollsUntilPaid = -1;
    Abre(10, 3, 20, 10);
    ASSERT_TRUE(WaitUntil([this] { return Psp->Consultations >= 1; }));
    Psp->HangConsultations = true;
    ASSERT_TRUE(Fechou());
    EXPECT_FALSE(Tela->sConfirmado);
    ASSERT_EQ(Linhas().size(), 1);
    EXPECT_EQ(Linhas()[0].Status, QStringLiteral("EXPIRADA"));
    EXPECT_EQ(Psp->Removals.size(), 1);
}

TEST_F(PixOnlineTest, RefusedCreationShowsTheProblemAndLeavesTheScreenOpen) {
    Configura();
    Psp->CreateProblem = R"({"title":"Chave inválida","status":400,"detail":"chave não pertence ao recebedor"})";
    // A refusal that is well-formed JSON is shown word for word, unlike an error page or a
    // truncated body.
    Dialogs.ExpectBox(QStringLiteral("Erro ao criar cobrança: \r\n") + QString::fromUtf8(Psp->CreateProblem));
    Abre();
    ASSERT_TRUE(WaitUntil([this] { return Dialogs.Pending() == 0; }));
    ProcessEventsFor(100);
    EXPECT_TRUE(Tela->isVisible());
    EXPECT_FALSE(Tela->Timer->isActive());
    EXPECT_FALSE(Tela->TimerVerificar->isActive());
    Tela->close();
    ASSERT_TRUE(Fechou());
    EXPECT_FALSE(Tela->sConfirmado);
    EXPECT_TRUE(Psp->Removals.isEmpty());
    EXPECT_TRUE(Linhas().isEmpty());
}

TEST_F(PixOnlineTest, ProvidersOutsideTheStandardFormAndBadSettings) {
    Configura(0); // Shipay
    Dialogs.ExpectBox(QStringLiteral("Erro ao realizar cobrança PIX: \r\nPSP não suportado")).Containing();
    Abre();
    ASSERT_TRUE(Fechou());
    EXPECT_FALSE(Tela->sConfirmado);
    EXPECT_EQ(Psp->TokenRequests, 0);

    // An index outside the table reaches the default error box; the screen stays without a charge.
    ASSERT_TRUE(Pg.Exec(QStringLiteral("UPDATE config_pix SET pixpsp = 14")));
    Dialogs.ExpectError(QStringLiteral("PSP configurado é inválido"));
    Abre();
    ASSERT_TRUE(WaitUntil([this] { return Dialogs.Pending() == 0; }));
    EXPECT_TRUE(Tela->isVisible());
    Tela->close();
    ASSERT_TRUE(Fechou());
}

TEST_F(PixOnlineTest, DebtorFromTheOrdersCustomer) {
    struct Caso {
        // Campo is the document field expected in the debtor object; nullptr means that no debtor
        // may be sent, as with a document without digits or a blank name.
        const char *Nome, *Documento, *Campo;
    };
    const Caso casos[] = {
        {"ANA", "11.222.333/0001-81", "cnpj"},
        {"ANA", "sem documento", nullptr},
        {"   ", "12345678909", nullptr},
    };
    Configura();
    Psp->PollsUntilPaid = -1;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Documento);
        const int antes = Psp->Creations;
        Abre();
        Tela->sNomePagador = QString::fromUtf8(caso.Nome);
        Tela->sCPFPagador = QString::fromUtf8(caso.Documento);
        ASSERT_TRUE(WaitUntil([&] { return Psp->Creations == antes + 1; }));
        const QJsonObject cob = QJsonDocument::fromJson(Psp->LastCreationBody).object();
        if (caso.Campo) {
            EXPECT_EQ(cob["devedor"].toObject()[caso.Campo].toString(), QStringLiteral("11222333000181"));
        } else {
            EXPECT_FALSE(cob.contains("devedor"));
        }
        Tela->close();
        ASSERT_TRUE(Fechou());
    }
}

} // namespace
