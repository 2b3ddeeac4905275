// The card-payment exchange of the terminal object against the manager's stand-in, a process of its own that
// answers the exchange files by a scenario; and the waits, the checks at start and the clean-up on the files
// alone.
#include "Entrada.h"
#include "Paths.h"
#include "Programas.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "TefStandin.h"

namespace {

class FuncoesPAFTEF : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        gPausaTEF = 0;
        PAF.gPathTEFDial = QStringLiteral("C:\\Tef_Dial\\");
        PAF.gPathTECBAN = QStringLiteral("C:\\Tef_Disk\\");
        PAF.ArqTemp = Folder.Path(QStringLiteral("INTPOS.001"));
        PAF.gCartoes = 2;
        PAF.gNumeroCupom = QStringLiteral("000000");
        PAF.gValor = QStringLiteral("2550");
        PAF.gNOME_APLICACAO = QStringLiteral("Emissor de Zelimo");
        PAF.gNOME_EXECUTAVEL = QStringLiteral("zelimo");
        PAF.gVERSAO = QStringLiteral("3.1.0.7");
        PAF.gRazao_social = QStringLiteral("Padaria Pão Quente");
        PAF.gBandeira = 0;
        PAF.CarregarDadosPathTEF();
        Base = TefStandin::PastaDial();
    }
    void TearDown() override {
        gPausaTEF = 0;
        ZelimoTest::TearDown();
    }

    // Starts the stand-in on the kind-0 folders; the exchange then runs in real time.
    void Gerenciador(const QByteArray &cenario) {
        Standin = std::make_unique<TefStandin>(Base, cenario);
        Clock.SetRealPauses(true);
    }
    QString Resp(const QString &nome) const { return Base + QStringLiteral("Resp/") + nome; }
    QString Req(const QString &nome) const { return Base + QStringLiteral("Req/") + nome; }
    static bool Existe(const QString &arquivo) { return QFile::exists(arquivo); }
    static void Grava(const QString &arquivo, const QByteArray &bytes) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Le(const QString &arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TFuncoesPAF PAF;
    QString Base;
    std::unique_ptr<TefStandin> Standin;
};

// ---- Sales against the stand-in -------------------------------------------------------------------------

struct TCasoVenda {
    const char *Nome;
    int TipoTef;
    const char *Cenario;
    bool Aprovado;
    const char *Mensagem;
    std::function<void(const TFuncoesPAF &, const TestProgramFolder &)> Confere;
};

const char *const cAprovada = R"(
[CRT]
> 000-000 = CRT
> 001-000 = {id}
> 002-000 = {cupom}
> 003-000 = {valor}
> 009-000 = 0
> 010-000 = REDECARD
> 010-004 = 543210
> 011-000 = 20
> 012-000 = 123456
> 027-000 = FIN1
> 028-000 = 3
> 029-001 = "COMPROVANTE"
> 029-002 = "VALOR 25,50"
> 029-003 = "AUT 99"
> 030-000 = APROVADA 123456
> 999-999 = 0
)";

const char *const cRespostaInvalida =
    "A resposta do gerenciador padrão veio incompleta ou inválida. Transação não efetuada!";

void SemNada(const TFuncoesPAF &paf, const TestProgramFolder &pasta) {
    EXPECT_TRUE(paf.gNSU.isEmpty());
    EXPECT_TRUE(paf.gNomeRede.isEmpty());
    EXPECT_EQ(paf.gQuantLinhas, 0);
    EXPECT_FALSE(pasta.Exists(QStringLiteral("INTPOS1.001")));
}

TEST_F(FuncoesPAFTEF, SalesAgainstTheManager) {
    // A reply that never gets its closing line is given up at this bound.
    PAF.gEsperaRespostaTEF = 3;
    const TCasoVenda casos[] = {
        {"approved with receipt lines", 0, cAprovada, true, "APROVADA 123456",
         [](const TFuncoesPAF &paf, const TestProgramFolder &pasta) {
             EXPECT_EQ(paf.gQuantLinhas, 3);
             EXPECT_TRUE(paf.gImprimeCampo29);
             EXPECT_EQ(paf.gNSU, QStringLiteral("123456"));
             EXPECT_EQ(paf.gNomeRede, QStringLiteral("REDECARD"));
             EXPECT_EQ(paf.gBinCartao, QStringLiteral("543210"));
             EXPECT_EQ(paf.gCodTrans, QStringLiteral("20"));
             EXPECT_TRUE(pasta.Read(QStringLiteral("INTPOS1.001")).contains("029-003 = \"AUT 99\""));
             EXPECT_EQ(pasta.Read(QStringLiteral("INTPOS1.zel")), QByteArray("77\r\n"));
         }},
        {"refused: its network, NSU and receipt lines are ignored", 0, R"(
[CRT]
> 001-000 = {id}
> 009-000 = 5
> 010-000 = REDECARD
> 012-000 = 123456
> 028-000 = 3
> 029-001 = "X"
> 030-000 = TRANSACAO NEGADA
> 999-999 = 0
)",
         false, "TRANSACAO NEGADA",
         [](const TFuncoesPAF &paf, const TestProgramFolder &pasta) {
             EXPECT_TRUE(paf.gNSU.isEmpty());
             EXPECT_TRUE(paf.gNomeRede.isEmpty());
             EXPECT_FALSE(pasta.Exists(QStringLiteral("INTPOS1.001")));
         }},
        {"a reply of another transaction first", 0,
         "[CRT]\noutra_antes=1\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 777\n> 030-000 = OK\n"
         "> 999-999 = 0\n",
         true, "OK",
         [](const TFuncoesPAF &paf, const TestProgramFolder &) {
             EXPECT_EQ(paf.gNSU, QStringLiteral("777"));
         }},
        {"status after 2.5 s is a late acknowledgement, not a refusal", 0,
         "[CRT]\nsts=2500\n> 001-000 = {id}\n> 009-000 = 0\n> 030-000 = TARDE\n> 999-999 = 0\n", true,
         "TARDE", nullptr},
        {"field 710 after 028 clears the field-029 receipt", 0,
         "[CRT]\n> 001-000 = {id}\n> 009-000 = 0\n> 028-000 = 2\n> 029-001 = \"A\"\n> 029-002 = \"B\"\n"
         "> 710-000 = 2\n> 711-001 = \"VIA CLIENTE\"\n> 713-001 = \"VIA LOJA\"\n> 999-999 = 0\n",
         true, "",
         [](const TFuncoesPAF &paf, const TestProgramFolder &pasta) {
             EXPECT_FALSE(paf.gImprimeCampo29);
             EXPECT_TRUE(pasta.Read(QStringLiteral("INTPOS1.001")).contains("711-001"));
         }},
        {"dedicated manager: 2550 in cents, withdrawal and discount", 1,
         "[CRT]\n> 001-000 = {id}\n> 003-000 = 2550\n> 200-000 = 10,00\n> 210-081 = 20.50\n> 009-000 = 0\n"
         "> 999-999 = 0\n",
         true, "",
         [](const TFuncoesPAF &paf, const TestProgramFolder &) {
             EXPECT_DOUBLE_EQ(paf.gVrOriginalTEF, 25.5);
             EXPECT_DOUBLE_EQ(paf.gVrSaqueTEF, 10.0);
             EXPECT_DOUBLE_EQ(paf.gVrDescontoTEF, 5.0);
         }},
        {"dedicated manager: 25,50 as written", 1,
         "[CRT]\n> 001-000 = {id}\n> 003-000 = 25,50\n> 999-999 = 0\n", true, "",
         [](const TFuncoesPAF &paf, const TestProgramFolder &) {
             EXPECT_DOUBLE_EQ(paf.gVrOriginalTEF, 25.5);
         }},
        {"dial manager values in cents", 0,
         "[CRT]\n> 001-000 = {id}\n> 707-000 = 3000\n> 708-000 = 500\n> 709-000 = 0\n> 999-999 = 0\n", true,
         "",
         [](const TFuncoesPAF &paf, const TestProgramFolder &) {
             EXPECT_DOUBLE_EQ(paf.gVrOriginalTEF, 30.0);
             EXPECT_DOUBLE_EQ(paf.gVrSaqueTEF, 5.0);
             EXPECT_DOUBLE_EQ(paf.gVrDescontoTEF, 0.0);
         }},
        {"lower-case status and reply names", 0,
         "[CRT]\nsts_nome=intpos.sts\nresposta_nome=intpos.001\n> 001-000 = {id}\n> 009-000 = 0\n"
         "> 012-000 = 55\n> 999-999 = 0\n",
         true, "", [](const TFuncoesPAF &paf, const TestProgramFolder &) { EXPECT_EQ(paf.gNSU, "55"); }},
        {"a reply written in two pieces is read whole", 0,
         "[CRT]\npartes=2\npausa_partes=400\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 42\n"
         "> 030-000 = FIM DA RESPOSTA\n> 999-999 = 0\n",
         true, "FIM DA RESPOSTA", nullptr},
        {"a reply written in two pieces 1.5 s apart is read whole", 0,
         "[CRT]\npartes=2\npausa_partes=1500\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 4242\n"
         "> 028-000 = 1\n> 029-001 = \"VIA\"\n> 030-000 = FIM DA RESPOSTA\n> 999-999 = 0\n",
         true, "FIM DA RESPOSTA",
         [](const TFuncoesPAF &paf, const TestProgramFolder &pasta) {
             EXPECT_EQ(paf.gNSU, "4242");
             EXPECT_TRUE(pasta.Read(QStringLiteral("INTPOS1.001")).contains("999-999 = 0"));
         }},
        // A reply is not one without its closing line by the bound, nor with a line out of the format: it
        // approves nothing, keeps no field and no copy, so nothing is confirmed.
        {"a reply cut after its NSU is a failure", 0,
         "[CRT]\n> 000-000 = CRT\n> 001-000 = {id}\n> 010-000 = REDECARD\n> 011-000 = 20\n"
         "> 012-000 = 555\n",
         false, cRespostaInvalida, SemNada},
        {"an empty reply is a failure", 1, "[CRT]\n> \n", false, cRespostaInvalida, SemNada},
        {"a reply with junk lines is a failure", 0,
         "[CRT]\n> 001-000 = {id}\n> 009-000 = 0\n> xx lixo\n> 012-000 = 88\n> 028-000 = 1\n"
         "> 029-001 = \"X\"\n> 999-999 = 0\n",
         false, cRespostaInvalida, SemNada},
        {"a line of a bad sub-code is junk", 1,
         "[CRT]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 89\n> 030-0x0 = OK\n> 999-999 = 0\n", false,
         cRespostaInvalida, SemNada},
    };
    for (const TCasoVenda &c : casos) {
        SCOPED_TRACE(c.Nome);
        PAF.sTipoTef = c.TipoTef;
        PAF.gImprimeCampo29 = false;
        PAF.gIDZelimoTEF = 77;
        PAF.gBandeira = 0;
        PAF.CarregarDadosPathTEF();
        Gerenciador(c.Cenario);
        ASSERT_TRUE(PAF.FuncaoVendaTEF(2));
        bool aprovado = false;
        QString mensagem;
        EXPECT_FALSE(PAF.AnalizaArquivoRetorno(aprovado, mensagem, 1));
        EXPECT_EQ(aprovado, c.Aprovado);
        EXPECT_EQ(mensagem, QString::fromUtf8(c.Mensagem));
        if (c.Confere) c.Confere(PAF, Folder);
        PAF.ApagaArquivosTEF(1);
        EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS1.001")));
        EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS1.zel")));
        EXPECT_FALSE(Existe(Resp(QStringLiteral("INTPOS.001"))));
        Standin.reset();
    }
}

TEST_F(FuncoesPAFTEF, RequestsAsTheManagerReadsThem) {
    Gerenciador("");
    PAF.sTipoTef = 0;
    ASSERT_TRUE(PAF.FuncaoVendaTEF(2));
    PAF.sTipoTef = 1;
    ASSERT_TRUE(PAF.FuncaoVendaTEF(1));
    PAF.xQualidade = true;
    ASSERT_TRUE(PAF.FuncaoVendaTEF(2));
    ASSERT_TRUE(PAF.FuncaoAdministrativaTEF());
    PAF.sTipoTef = 0;
    ASSERT_TRUE(PAF.FuncaoAdministrativaTEF());
    ASSERT_TRUE(PAF.FuncaoVendaRecarga(QStringLiteral("11"), QStringLiteral("987654321"),
                                       QStringLiteral("01310100")));
    ASSERT_TRUE(Standin->EsperaPedidos(6));
    const QString id = PAF.gIdentifica;
    const QList<QStringList> pedidos = Standin->Pedidos();
    ASSERT_EQ(pedidos.size(), 6);
    EXPECT_EQ(pedidos[0],
              QStringList({"000-000 = CRT", "001-000 = " + id, "002-000 = 000000", "003-000 = 2550",
                           "004-000 = 0", "701-000 = Emissor de Zelimo v3.1.0.7", "706-000 = 3",
                           "716-000 = Padaria Pão Quente", "999-999 = 0"}));
    EXPECT_EQ(pedidos[1],
              QStringList({"000-000 = CHQ", "001-000 = " + id, "002-000 = 000000", "003-000 = 2550",
                           "004-000 = R$", "210-084 = Emisso3110", "701-034 = 4", "999-999 = 0"}));
    EXPECT_EQ(pedidos[2], QStringList({"000-000 = ICI", "001-000 = " + id, "002-000 = 000000",
                                       "003-000 = 25,50", "004-000 = 0", "701-000 = 1", "999-999 = 0"}));
    EXPECT_EQ(pedidos[3], QStringList({"000-000 = ADM", "001-000 = " + id, "210-084 = 0000000000",
                                       "210-084 = zelimo3110", "701-034 = 4", "999-999 = 0"}));
    EXPECT_EQ(pedidos[4], QStringList({"000-000 = ADM", "001-000 = " + id, "701-000 = zelimo v3.1.0.7",
                                       "706-000 = 3", "716-000 = Padaria Pão Quente", "999-999 = 0"}));
    EXPECT_EQ(pedidos[5], QStringList({"000-000 = CEL", "001-000 = " + id, "150-001 = 11",
                                       "150-002 = 987654321", "210-036 = 01310100", "999-999 = 0"}));
}

TEST_F(FuncoesPAFTEF, ConfirmationAndUndoFromTheSavedCopy) {
    Gerenciador("");
    Folder.Write(QStringLiteral("INTPOS2.001"),
                 "000-000 = CRT\r\n001-000 = 101010\r\n002-000 = 000123\r\n003-000 = 2550\r\n"
                 "009-000 = 0\r\n010-000 = CIELO\r\n010-004 = 411111\r\n012-000 = 998877\r\n"
                 "027-000 = FIN9\r\n028-000 = 1\r\n029-001 = \"X\"\r\n999-999 = 0\r\n");
    EXPECT_TRUE(PAF.ConfirmaTransacao(2));
    EXPECT_EQ(PAF.gNSU, QStringLiteral("998877"));
    EXPECT_TRUE(Folder.Exists(QStringLiteral("INTPOS2.001"))) << "the caller cleans up after printing";

    Dialogs.ExpectBox(
        QStringLiteral("Cancelada a Transação\r\rRede:   CIELO\rNSU:    998877\rValor:  25,50"));
    EXPECT_TRUE(PAF.NaoConfirmaTransacao(2, QString(), true));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS2.001")));
    EXPECT_TRUE(PAF.gNSU.isEmpty());

    ASSERT_TRUE(Standin->EsperaPedidos(4));
    const QList<QStringList> pedidos = Standin->Pedidos();
    // Each of them checks the manager first.
    EXPECT_EQ(pedidos[0].first(), QStringLiteral("000-000 = ATV"));
    EXPECT_EQ(pedidos[1].mid(2), QStringList({"002-000 = 000123", "010-000 = CIELO", "010-004 = 411111",
                                              "012-000 = 998877", "027-000 = FIN9", "999-999 = 0"}));
    EXPECT_EQ(pedidos[1].first(), QStringLiteral("000-000 = CNF"));
    EXPECT_EQ(pedidos[3],
              QStringList({"000-000 = NCN", pedidos[3].at(1), "010-000 = CIELO", "010-004 = 411111",
                           "012-000 = 998877", "027-000 = FIN9", "999-999 = 0"}));

    // The next copy's undo box tells that copy's own network and value: one without a value shows none,
    // never the copy's before it.
    Folder.Write(QStringLiteral("INTPOS3.001"), "000-000 = CRT\r\n001-000 = 111213\r\n010-000 = REDECARD\r\n"
                                                "012-000 = 121212\r\n028-000 = 1\r\n999-999 = 0\r\n");
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação\r\rRede:   REDECARD\rNSU:    121212\r"));
    PAF.gBandeira = 0; // the clean-up leaves the last kind's folders: the caller restores its own
    PAF.CarregarDadosPathTEF();
    EXPECT_TRUE(PAF.NaoConfirmaTransacao(3, QString(), true));
    ASSERT_TRUE(Standin->EsperaPedidos(6));
    EXPECT_TRUE(Standin->Pedidos()[5].contains(QStringLiteral("012-000 = 121212")));

    // Without the copy nothing is sent; the undo still cleans up, and names no network of another copy.
    EXPECT_FALSE(PAF.ConfirmaTransacao(5));
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação\r\rRede:   \r"));
    EXPECT_FALSE(PAF.NaoConfirmaTransacao(5, QString(), true));
    ProcessEventsFor(200);
    EXPECT_EQ(Standin->Pedidos().size(), 6);
}

// ---- Administrative function and top-up ------------------------------------------------------------------

TEST_F(FuncoesPAFTEF, AdministrativeFunctionAndTopUp) {
    const char *semComprovante = "[ADM]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 4321\n"
                                 "> 030-000 = OPERACAO OK\n> 999-999 = 0\n"
                                 "[CEL]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 5555\n"
                                 "> 030-000 = RECARGA OK\n> 999-999 = 0\n";
    const char *comComprovante = "[ADM]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 4321\n> 028-000 = 1\n"
                                 "> 029-001 = \"X\"\n> 030-000 = OPERACAO OK\n> 999-999 = 0\n";
    const auto tipos = [this] {
        QStringList t;
        for (const QStringList &p : Standin->Pedidos())
            t << p.value(0).mid(10) +
                     (p.filter(QStringLiteral("012-000")).isEmpty()
                          ? QString()
                          : QLatin1Char(' ') + p.filter(QStringLiteral("012-000")).first().mid(10));
        return t;
    };

    // No receipt lines: confirmed at once and the reply shown.
    Gerenciador(semComprovante);
    Dialogs.ExpectBox(QStringLiteral("OPERACAO OK"));
    EXPECT_TRUE(PAF.ExecutaTEFAdministrativo());
    ASSERT_TRUE(Standin->EsperaPedidos(4));
    EXPECT_EQ(tipos(), QStringList({"ATV", "ADM", "ATV", "CNF 4321"}));

    // A top-up is stored once it is confirmed; a refused one is not stored.
    int gravadas = 0;
    Dialogs.ExpectBox(QStringLiteral("RECARGA OK"));
    EXPECT_TRUE(PAF.ExecutaRecargaTEF("11", "987654321", "01310100", [&] { ++gravadas; }));
    EXPECT_EQ(gravadas, 1);
    ASSERT_TRUE(Standin->EsperaPedidos(8));
    EXPECT_EQ(tipos().mid(4), QStringList({"ATV", "CEL", "ATV", "CNF 5555"}));
    Standin.reset();
    Gerenciador("[CEL]\n> 001-000 = {id}\n> 009-000 = 1\n> 030-000 = RECARGA NEGADA\n> 999-999 = 0\n");
    Dialogs.ExpectBox(QStringLiteral("RECARGA NEGADA"));
    EXPECT_FALSE(PAF.ExecutaRecargaTEF("11", "987654321", "01310100", [&] { ++gravadas; }));
    EXPECT_EQ(gravadas, 1);
    Standin.reset();

    // The receipt cannot print (its copy could not be kept) and the operator gives up: the dial manager's
    // transaction is undone, the dedicated manager's confirmed with a note to reprint it.
    PAF.ArqTemp = Folder.Path(QStringLiteral("sem-pasta/INTPOS.001"));
    for (int tipoTef : {0, 1}) {
        SCOPED_TRACE(tipoTef);
        PAF.sTipoTef = tipoTef;
        Gerenciador(comComprovante);
        Dialogs.ExpectBox(QStringLiteral("Impressora não responde. Tentar novamente? "), mrYes);
        Dialogs.ExpectBox(QStringLiteral("Impressora não responde. Tentar novamente? "), mrNo);
        if (tipoTef == 0)
            Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
        else
            Dialogs.ExpectBox(
                QStringLiteral("Transação TEF confirmada. Favor reimprimir a ultima transação!"));
        EXPECT_TRUE(PAF.ExecutaTEFAdministrativo());
        Dialogs.VerifyAllShown();
        EXPECT_FALSE(InputBlocked());
        Standin.reset();
    }
}

// ---- Waits and refusals without a manager ---------------------------------------------------------------

TEST_F(FuncoesPAFTEF, WaitsAreBounded) {
    // No status file for the activity check: seven tries, one second apart.
    EXPECT_FALSE(PAF.VerificaGerenciadorPadrao());
    EXPECT_EQ(Clock.SleptMs(), 7000);
    EXPECT_TRUE(Existe(Req(QStringLiteral("IntPos.001"))));

    // A request still waiting makes the next one wait for the status bound, then fail with the reason.
    PAF.gEsperaStatusTEF = 3;
    const qint64 antes = Clock.SleptMs();
    EXPECT_FALSE(PAF.FuncaoVendaTEF(2));
    EXPECT_EQ(Clock.SleptMs() - antes, 3000);
    EXPECT_FALSE(Existe(Req(QStringLiteral("IntPos.tmp"))));
    EXPECT_TRUE(Le(Req(QStringLiteral("IntPos.001"))).contains("ATV")) << "the old request is not replaced";
    bool aprovado = true;
    QString mensagem;
    PAF.AnalizaArquivoRetorno(aprovado, mensagem, 1);
    EXPECT_FALSE(aprovado);
    EXPECT_EQ(mensagem, PAF.sErroTEF);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("solicitação anterior")));

    // Acknowledged, but no reply within [TEF] ESPERA_RESPOSTA: not approved, and the operator is told why.
    QFile::remove(Req(QStringLiteral("IntPos.001")));
    ASSERT_TRUE(PAF.FuncaoVendaTEF(2));
    Grava(Resp(QStringLiteral("INTPOS.STS")), "x");
    PAF.gEsperaRespostaTEF = 30;
    const qint64 inicio = Clock.SleptMs();
    aprovado = true;
    PAF.AnalizaArquivoRetorno(aprovado, mensagem, 1);
    EXPECT_FALSE(aprovado);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("não respondeu")));
    EXPECT_EQ(Clock.SleptMs() - inicio, 30000);

    // No acknowledgement within seven seconds: nothing is read, the request the manager never took is taken
    // back, and the operator is told why (never an empty box).
    QFile::remove(Resp(QStringLiteral("INTPOS.STS")));
    QFile::remove(Req(QStringLiteral("IntPos.001")));
    ASSERT_TRUE(PAF.FuncaoVendaTEF(2));
    Grava(Resp(QStringLiteral("INTPOS.001")),
          "001-000 = " + PAF.gIdentifica.toLatin1() + "\r\n009-000 = 0\r\n");
    aprovado = false;
    mensagem.clear();
    PAF.AnalizaArquivoRetorno(aprovado, mensagem, 1);
    EXPECT_FALSE(aprovado);
    EXPECT_EQ(mensagem, QStringLiteral("O gerenciador padrão não respondeu no tempo esperado. Transação não "
                                       "efetuada!"));
    EXPECT_FALSE(Existe(Req(QStringLiteral("IntPos.001"))));

    // The status wait after a confirmation is bounded too; the copy stays for the recovery.
    QFile::remove(Req(QStringLiteral("IntPos.001")));
    Folder.Write(QStringLiteral("INTPOS1.001"), "012-000 = 1\r\n");
    Dialogs.ExpectAnyBox(); // the manager is started ...
    Dialogs.ExpectAnyBox(); // ... and did not acknowledge the CNF
    Folder.Write(QStringLiteral("INTPOS1.zel"), "9\r\n");
    EXPECT_FALSE(PAF.ConfirmaTransacao(1));
    // Kept under a name the clean-up of transaction 1 leaves alone, with its zelimo and the decision sent.
    PAF.ApagaArquivosTEF(1);
    const QStringList guardadas = QDir(Folder.Home()).entryList({QStringLiteral("INTPOSP*")}, QDir::Files);
    ASSERT_EQ(guardadas.size(), 3) << guardadas.join(' ').toStdString();
    EXPECT_EQ(Folder.Read(guardadas.filter(QStringLiteral(".zel")).value(0)), QByteArray("9\r\n"));
    EXPECT_TRUE(Folder.Read(guardadas.filter(QStringLiteral(".dec")).value(0)).startsWith("CNF\r\n"));
}

// A reply read whole: one that approves and asks for a slip, then refuses (its fields out of the usual order),
// leaves no copy to print or to confirm at the recovery, and no slip lines; the same reply without the refusal
// keeps its copy.
TEST_F(FuncoesPAFTEF, AReplyRefusedAfterItsSlipFieldLeavesNoCopy) {
    const struct {
        const char *Nome;
        QByteArray Fim;
        bool Copia;
    } casos[] = {{"approved", "", true}, {"refused after the slip field", "009-000 = 5\r\n", false}};
    for (const auto &caso : casos) {
        PAF.sErroTEF.clear();
        PAF.gIdentifica = QStringLiteral("123456");
        const QString copia = PAF.CopiaRespostaTEF(1);
        QFile::remove(copia);
        Grava(Resp(QStringLiteral("INTPOS.STS")), "x");
        Grava(Resp(QStringLiteral("INTPOS.001")), "001-000 = 123456\r\n009-000 = 0\r\n028-000 = 2\r\n"
                                                  "029-001 = \"VIA DO CLIENTE\"\r\n029-002 = \"APROVADA\"\r\n" +
                                                      caso.Fim + "999-999 = 0\r\n");
        bool aprovado = !caso.Copia;
        QString mensagem;
        PAF.AnalizaArquivoRetorno(aprovado, mensagem, 1);
        EXPECT_EQ(aprovado, caso.Copia) << caso.Nome;
        EXPECT_EQ(Existe(copia), caso.Copia) << caso.Nome;
        EXPECT_EQ(PAF.gQuantLinhas, caso.Copia ? 2 : 0) << caso.Nome;
        EXPECT_EQ(PAF.gImprimeCampo29, caso.Copia) << caso.Nome;
    }
}

TEST_F(FuncoesPAFTEF, StartUpChecksAndCleanUp) {
    // Field 9 "FF": the reply and its status go.
    Grava(Resp(QStringLiteral("INTPOS.001")), "000-000 = CRT\r\n009-000 = FF\r\n");
    Grava(Resp(QStringLiteral("intpos.sts")), "x");
    PAF.Verifica_Campo9();
    EXPECT_FALSE(Existe(Resp(QStringLiteral("INTPOS.001"))));
    EXPECT_FALSE(Existe(Resp(QStringLiteral("intpos.sts"))));
    Grava(Resp(QStringLiteral("INTPOS.001")), "000-000 = CRT\r\n009-000 = 0\r\n");
    PAF.Verifica_Campo9();
    EXPECT_TRUE(Existe(Resp(QStringLiteral("INTPOS.001"))));

    // Exchange kind of a copy: its last 010 line.
    Folder.Write(QStringLiteral("a.001"), "010-000 = REDE\r\n010-000 = tecban\r\n");
    Folder.Write(QStringLiteral("b.001"), "010-000 = HCARD\r\n");
    Folder.Write(QStringLiteral("c.001"), "010-000 = CIELO\r\n");
    Folder.Write(QStringLiteral("d.001"), "010-000 = TECBAN\r\n010-004 = 411111\r\n");
    EXPECT_EQ(PAF.RetornaNumeroBandeiraTEF(Folder.Path(QStringLiteral("a.001"))), 1);
    EXPECT_EQ(PAF.RetornaNumeroBandeiraTEF(Folder.Path(QStringLiteral("b.001"))), 2);
    EXPECT_EQ(PAF.RetornaNumeroBandeiraTEF(Folder.Path(QStringLiteral("c.001"))), 0);
    EXPECT_EQ(PAF.RetornaNumeroBandeiraTEF(Folder.Path(QStringLiteral("d.001"))), 1)
        << "the BIN is no network";
    EXPECT_EQ(PAF.RetornaNumeroBandeiraTEF(Folder.Path(QStringLiteral("x.001"))), 0);

    // Folders per kind, the manager by its name on this platform.
    PAF.sTipoTef = 1;
    PAF.gBandeira = 1;
    PAF.CarregarDadosPathTEF();
    EXPECT_EQ(PAF.gPathReqTEF, QStringLiteral("C:\\Tef_Disk\\Req\\"));
    EXPECT_EQ(PAF.gPathGT, QStringLiteral("C:\\Tef_Dial\\Tef_disk"));
    PAF.gBandeira = 0;
    PAF.CarregarDadosPathTEF();
    EXPECT_EQ(PAF.gPathGT, QStringLiteral("C:\\Tef_Dial\\ClientSitef"));
    PAF.gBandeira = 7;
    PAF.CarregarDadosPathTEF();
    EXPECT_EQ(PAF.gPathRespTEF, QStringLiteral("C:\\Tef_Dial\\Resp\\"));

    // Clean-up: every kind's exchange files, the receipt work file and the copy; the kind is left at 2.
    Grava(Resp(QStringLiteral("INTPOS.STS")), "x");
    Grava(Req(QStringLiteral("IntPos.001")), "x");
    Folder.Write(QStringLiteral("IMPRIME.000"), "x");
    Folder.Write(QStringLiteral("INTPOS1.001"), "x");
    Folder.Write(QStringLiteral("INTPOS1.zel"), "5\r\n");
    Folder.Write(QStringLiteral("INTPOS2.001"), "x");
    PAF.ApagaArquivosTEF(1);
    EXPECT_EQ(PAF.gBandeira, 2);
    for (const QString &f : {Resp("INTPOS.STS"), Resp("INTPOS.001"), Req("IntPos.001")})
        EXPECT_FALSE(Existe(f)) << f.toStdString();
    EXPECT_FALSE(Folder.Exists(QStringLiteral("IMPRIME.000")));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS1.001")));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS1.zel")));
    EXPECT_TRUE(Folder.Exists(QStringLiteral("INTPOS2.001")));
    // The copies of transactions 1 to NumCartoes: one still pending (no decision the manager took) is kept
    // aside for the recovery at start, a settled one goes with its sidecars.
    PAF.ApagaArquivosTemporariosTEF();
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS2.001")));
    const QStringList guardadas =
        QDir(Folder.Home()).entryList({QStringLiteral("INTPOSP*.001")}, QDir::Files);
    ASSERT_EQ(guardadas.size(), 1);
    EXPECT_EQ(Folder.Read(guardadas[0]), QByteArray("x"));
    Folder.Write(QStringLiteral("INTPOS2.001"), "y");
    Folder.Write(QStringLiteral("INTPOS2.fim"), "NCN\r\n101010\r\n");
    PAF.ApagaArquivosTemporariosTEF();
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS2.001")));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS2.fim")));
    EXPECT_EQ(QDir(Folder.Home()).entryList({QStringLiteral("INTPOSP*.001")}, QDir::Files), guardadas);

    // Folders others may write are reported in the error log; nothing else changes.
    QFile::setPermissions(Base + QStringLiteral("Resp"),
                          QFile::permissions(Base + QStringLiteral("Resp")) | QFileDevice::WriteOther);
    PAF.gBandeira = 0;
    PAF.VerificaPermissaoPastasTEF();
    EXPECT_EQ(PAF.gBandeira, 0);
    QStringList logs;
    for (const QFileInfo &f : QDir(NativePath(QStringLiteral("C:\\nfce\\exec\\log\\")))
                                  .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        logs << QString::fromLatin1(Le(f.filePath() + QStringLiteral("/TEF.log")));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs.first().contains(QStringLiteral("Resp"))) << logs.first().toStdString();
}

TEST_F(FuncoesPAFTEF, ManagerStartedThroughTheLauncher) {
    QStringList iniciados;
    const TExecutaPrograma anterior =
        SetExecutaPrograma([&](const QString &programa, const QStringList &args) {
            iniciados << programa;
            return QProcess::startDetached(programa, args, ExtractFileDir(programa));
        });
    // A missing program answers false and starts nothing.
    EXPECT_FALSE(PAF.AbreGerenciadorPadrao());
    EXPECT_TRUE(iniciados.isEmpty());

    // The stand-in under the dial manager's name in the kind-0 folder; the first ATV finds nobody.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELIMO_TEF_STANDIN), Base + QStringLiteral("Tef_dial")));
    Grava(Base + QStringLiteral("cenario.txt"), "vida=20000\n");
    EXPECT_FALSE(PAF.VerificaGerenciadorPadrao());
    EXPECT_TRUE(PAF.AbreGerenciadorPadrao());
    EXPECT_EQ(iniciados, QStringList({Base + QStringLiteral("Tef_dial")}));
    EXPECT_EQ(PAF.gBandeira, 0);
    Clock.SetRealPauses(true);
    EXPECT_TRUE(PAF.VerificaGerenciadorPadrao());
    Grava(Base + QStringLiteral("PARAR"), "");
    SetExecutaPrograma(anterior);
}

} // namespace
