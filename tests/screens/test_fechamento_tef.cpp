// The closing road with linked card payments against the card-payment manager's stand-in: transaction
// numbers, the rows written from the replies, the receipts on the default printer before the sale is booked
// and the confirmations once it is; a refused card retried keeps its number.
#include "test_emizelimo.h"

#include "TefStandin.h"
#include "CupsServer.h"
#include "TextoPdf.h"
#include "Paths.h"
#include "uFrmFecharCupom.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

QByteArray Resposta(const char *secao, const char *nsu, const char *codigo) {
    return QStringLiteral(
               "[%1]\n> 000-000 = CRT\n> 001-000 = {id}\n> 002-000 = {cupom}\n> 003-000 = {valor}\n"
               "> 009-000 = 0\n> 010-000 = REDECARD\n> 011-000 = %3\n> 012-000 = %2\n"
               "> 027-000 = FIN%2\n> 028-000 = 1\n> 029-001 = \"COMPROVANTE %2\"\n"
               "> 030-000 = APROVADA %2\n> 999-999 = 0\n")
        .arg(QLatin1String(secao), QLatin1String(nsu), QLatin1String(codigo))
        .toLatin1();
}

} // namespace

class FechamentoTEFTest : public EmiZelimoTest {
protected:
    void SetUp() override {
        EmiZelimoTest::SetUp();
        TFuncoesPAF &paf = *Dm->PAFECF;
        gPausaTEF = 0;
        paf.gCartoes = 2;
        paf.gUsarPOS = 0;
        paf.sTipoTef = 0;
        paf.sCartaoQuali = false;
        paf.gImprimirNFCe = true;
        paf.Retirada = 1e9;
        paf.gCARTAO = U("CARTAO");
        paf.gPathTEFDial = U("C:\\Tef_Dial\\");
        paf.gPathTECBAN = U("C:\\Tef_Disk\\");
        paf.ArqTemp = Folder.Path(U("INTPOS.001"));
        paf.gBandeira = 0;
        paf.CarregarDadosPathTEF();
        Base = TefStandin::PastaDial();
        Exec(U("insert into empresa (id, razao_social, crt, cod_assin) values (1, 'LOJA TESTE', 0, 0)"));
        FormaAVista();
        SessaoAberta();
        CupsServer *cups = CupsServer::Shared();
        ASSERT_NE(cups, nullptr);
        if (!Documentos) {
            Documentos = cups->AddRawQueue(U("TefDoc"));
            Recibos = cups->AddRawQueue(U("TefRecibos"));
            Slips = cups->AddRawQueue(U("TefSlips"));
        }
        // The default printer is the case's own: the fixture puts back at the end what it found.
        ASSERT_TRUE(cups->SetDefault(U("TefRecibos"))) << cups->Error().toStdString();
        Dm->sImpressoraPadrao = U("RAW:TefDoc");
        // Card receipts go to the default printer, the drawer and slips to the terminal's own.
        paf.gImpressora = U("TefSlips");
    }
    void TearDown() override {
        Standin.reset();
        gPausaTEF = 0;
        EmiZelimoTest::TearDown();
    }

    void Fecha(const QStringList &cartoes) {
        Dialogs.ExpectForm<TFrmFecharCupom>([cartoes](TFrmFecharCupom &f) {
            f.Timer1->stop();
            f.FormShow();
            for (const QString &v : cartoes) {
                f.DbRecebido->setText(v);
                f.ActCredito->trigger();
            }
            return f.sOK ? int(mrOk) : int(mrCancel);
        });
    }
    QStringList Linhas(int id) {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SetParamCheck(false);
        q.SQL().Add(
            QStringLiteral("select valor, tipo_tef, nome_rede, nsu_doc, confirmado from zelimo_formapag "
                           "where idzelimo = %1 order by id")
                .arg(id));
        q.Open();
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(FormatFloat(U("0.00"), q.Fields(0)->AsFloat()))
                     .arg(q.Fields(1)->AsString(), q.Fields(2)->AsString(), q.Fields(3)->AsString(),
                          q.Fields(4)->AsString());
        return l;
    }
    // The requests of a kind, in order, as "KIND:field 001-000 … lines".
    QStringList Pedidos(const QString &tipo) {
        QStringList r;
        for (const QStringList &p : Standin->Pedidos())
            if (!p.isEmpty() && p.first() == QStringLiteral("000-000 = ") + tipo)
                r << p.join(QLatin1Char('|'));
        return r;
    }

    QString Base;
    std::unique_ptr<TefStandin> Standin;
    static inline CaptureListener *Documentos = nullptr;
    static inline CaptureListener *Recibos = nullptr;
    static inline CaptureListener *Slips = nullptr;
};

TEST_F(FechamentoTEFTest, TwoLinkedCardsAreNumberedSettledThenBooked) {
    ASSERT_NO_FATAL_FAILURE(Zelimo(20)); // 100,00
    const int id = IDZelimo();
    // The first card is refused once and retried with the same number.
    Standin = std::make_unique<TefStandin>(
        Base, QByteArray(
                  "[CRT#1]\n> 001-000 = {id}\n> 009-000 = 5\n> 030-000 = TRANSACAO NEGADA\n> 999-999 = 0\n") +
                  Resposta("CRT#2", "111111", "20") + Resposta("CRT#3", "222222", "10"));
    Clock.SetRealPauses(true);
    Fecha({U("40,00"), U("60,00")});
    Dialogs.ExpectBox(U("TRANSACAO NEGADA"));
    Dialogs.ExpectBox(U("Erro ao realizar TEF. Tentar novamente?"), mrYes);
    const int recibos = Recibos->JobCount();
    Tela->ActFechamentoNFCe->trigger();
    Dialogs.VerifyAllShown();

    EXPECT_EQ(Linhas(id),
              (QStringList{U("40,00:DEBITO:REDECARD:111111:S"), U("60,00:CREDITO:REDECARD:222222:S")}));
    EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(),
              U("S"));
    // Both receipts printed on the default printer, each confirmed, and the saved copies cleaned up.
    ASSERT_TRUE(Standin->EsperaPedidos(5));
    const QStringList cnf = Pedidos(U("CNF"));
    ASSERT_EQ(cnf.size(), 2);
    EXPECT_TRUE(cnf[0].contains(U("012-000 = 111111"))) << cnf[0].toStdString();
    EXPECT_TRUE(cnf[1].contains(U("012-000 = 222222"))) << cnf[1].toStdString();
    EXPECT_TRUE(Pedidos(U("NCN")).isEmpty());
    EXPECT_GE(Recibos->JobCount(), recibos + 2);
    EXPECT_FALSE(Folder.Exists(U("INTPOS1.001")));
    EXPECT_FALSE(Folder.Exists(U("INTPOS2.001")));
    EXPECT_EQ(IDZelimo(), 0);
}

TEST_F(FechamentoTEFTest, AClosingAbortedAtARefusedCardRunsAgainWithTheSameNumber) {
    ASSERT_NO_FATAL_FAILURE(Zelimo(20)); // 100,00
    const int id = IDZelimo();
    Standin = std::make_unique<TefStandin>(
        Base, QByteArray(
                  "[CRT#1]\n> 001-000 = {id}\n> 009-000 = 5\n> 030-000 = TRANSACAO NEGADA\n> 999-999 = 0\n") +
                  Resposta("CRT#2", "333333", "10"));
    Clock.SetRealPauses(true);
    // The operator gives up after the refusal: the zelimo stays open, nothing is confirmed.
    Fecha({U("100,00")});
    Dialogs.ExpectBox(U("TRANSACAO NEGADA"));
    Dialogs.ExpectBox(U("Erro ao realizar TEF. Tentar novamente?"), mrNo);
    Tela->ActFechamentoNFCe->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(), U("N"));

    // The closing again: the card goes as transaction 1 once more, is approved, printed and confirmed.
    Fecha({U("100,00")});
    Tela->ActFechamentoNFCe->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Linhas(id), (QStringList{U("100,00:CREDITO:REDECARD:333333:S")}));
    EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(), U("S"));
    ASSERT_TRUE(Standin->EsperaPedidos(5));
    const QStringList cnf = Pedidos(U("CNF"));
    ASSERT_EQ(cnf.size(), 1);
    EXPECT_TRUE(cnf[0].contains(U("012-000 = 333333"))) << cnf[0].toStdString();
    EXPECT_TRUE(Pedidos(U("NCN")).isEmpty());
    EXPECT_FALSE(Folder.Exists(U("INTPOS1.001")));
    EXPECT_FALSE(Folder.Exists(U("INTPOS1.zel")));
}

// The closing's card tells the cashier, in the terminal's words, a manager that cannot be started and one
// that never acknowledges the sale; the zelimo stays open to be closed again.
TEST_F(FechamentoTEFTest, TheCashierIsToldWhenTheManagerCannotBeStartedOrIsSilent) {
    ASSERT_NO_FATAL_FAILURE(Zelimo(20)); // 100,00
    const int id = IDZelimo();
    // No manager answers and its program is not there.
    Fecha({U("100,00")});
    Dialogs.ExpectBox(U("Gerenciador padrão desativado e será ativado automaticamente!"));
    Dialogs.ExpectBox(U("Erro ao ativar gerenciador padrão automativamente. Proceda a ativação manual!!!"));
    Dialogs.ExpectBox(U("Erro ao realizar TEF. Tentar novamente?"), mrNo);
    Tela->ActFechamentoNFCe->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(QDir(Base + U("Req")).entryList(QDir::Files).isEmpty());

    // A manager that takes the sale and never acknowledges it.
    Standin = std::make_unique<TefStandin>(Base, "[CRT]\nsts=-1\n");
    Clock.SetRealPauses(true);
    Fecha({U("100,00")});
    Dialogs.ExpectBox(U("O gerenciador padrão não respondeu no tempo esperado. Transação não efetuada!"));
    Dialogs.ExpectBox(U("Erro ao realizar TEF. Tentar novamente?"), mrNo);
    Tela->ActFechamentoNFCe->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(), U("N"));
    EXPECT_TRUE(Pedidos(U("CNF")).isEmpty());
    EXPECT_FALSE(Folder.Exists(U("INTPOS1.001")));
}

// A receipt that does not print (no printer for it) and is not retried: that card is undone (NCN) through the
// manager, its words and the road's error are shown, no confirmation goes for it, and the zelimo stays open on
// the screen with its card row unconfirmed, to be closed again.
TEST_F(FechamentoTEFTest, AReceiptThatDoesNotPrintAndIsNotRetriedUndoesItsCard) {
    ASSERT_NO_FATAL_FAILURE(Zelimo(20)); // 100,00
    const int id = IDZelimo();
    Standin = std::make_unique<TefStandin>(Base, Resposta("CRT#1", "333333", "10"));
    Clock.SetRealPauses(true);
    // No default printer for the receipt (the queue removed; put back below).
    CupsServer *cups = CupsServer::Shared();
    ASSERT_TRUE(cups->Admin(U("lpadmin"), {U("-x"), U("TefRecibos")})) << cups->Error().toStdString();
    Fecha({U("100,00")});
    Dialogs.ExpectBox(U("Impressora não responde. Tentar novamente?"), mrNo);
    Dialogs.ExpectBox(U("Cancelada a Transação")).Containing();
    Dialogs.ExpectBox(U("Erro ao emitir a NFC-e. Utilize a opção para tentar um novo envio!")).WithCaption(U("Erro"));
    Tela->ActFechamentoNFCe->trigger();
    Recibos = cups->AddRawQueue(U("TefRecibos"), true);
    Dialogs.VerifyAllShown();
    ASSERT_TRUE(Standin->EsperaPedidos(4));
    const QStringList ncn = Pedidos(U("NCN"));
    ASSERT_EQ(ncn.size(), 1);
    EXPECT_TRUE(ncn[0].contains(U("012-000 = 333333"))) << ncn[0].toStdString();
    EXPECT_TRUE(Pedidos(U("CNF")).isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(), U("N"));
    EXPECT_EQ(Linhas(id), QStringList{U("100,00:CREDITO:REDECARD:333333:N")});
    EXPECT_EQ(IDZelimo(), id) << "the zelimo stays on the screen";
}

// Alt+G, the manager's administrative function: refused while a zelimo is open; otherwise its receipt prints on
// the default printer, the operation is confirmed (CNF) and the screen is free again.
TEST_F(FechamentoTEFTest, TheAdministrativeFunctionPrintsItsReceiptAndConfirms) {
    ASSERT_NO_FATAL_FAILURE(Zelimo(2));
    Dialogs.ExpectBox(U("Existe uma NFCe em aberto. Cancele ou finalize antes de usar esta opção!"))
        .WithIcon(mtWarning);
    Tela->ActTEFAdm->trigger();
    Dialogs.VerifyAllShown();
    Tela->CancelaZelimo(1);
    ASSERT_EQ(IDZelimo(), 0);

    Standin = std::make_unique<TefStandin>(
        Base, QByteArray("[ADM]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 4321\n> 028-000 = 2\n"
                         "> 029-001 = \"RELATORIO ADMINISTRATIVO\"\n> 029-002 = \"TOTAL 3 VENDAS\"\n"
                         "> 030-000 = OPERACAO OK\n> 999-999 = 0\n"));
    Clock.SetRealPauses(true);
    const int recibos = Recibos->JobCount();
    Tela->ActTEFAdm->trigger();
    Dialogs.VerifyAllShown();
    ASSERT_EQ(Recibos->WaitJobCount(recibos + 1), recibos + 1);
    const QString recibo = TextoPdf(Recibos->NextJob());
    EXPECT_TRUE(recibo.contains(U("RELATORIO ADMINISTRATIVO")) && recibo.contains(U("TOTAL 3 VENDAS")))
        << recibo.toStdString();
    ASSERT_TRUE(Standin->EsperaPedidos(4));
    const QStringList cnf = Pedidos(U("CNF"));
    ASSERT_EQ(cnf.size(), 1);
    EXPECT_TRUE(cnf[0].contains(U("012-000 = 4321"))) << cnf[0].toStdString();
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
    EXPECT_FALSE(Folder.Exists(U("INTPOS1.001"))) << "the saved reply copy is cleaned up";
}

// Two linked cards in one sale, 40,00 (NSU 111111) and 60,00 (NSU 222222), and a closing that ends before
// the sale is booked, with either kind of manager: every approved card is undone once, from its own saved
// copy, whatever failed and in whatever order; a card the manager did not take the undo of keeps its copy
// for the next start; and the cashier is told which cards were undone and which were not.
namespace {

enum class TFalhaDuas { ImpressoraNao, SegundoNegado, GerenciadorMudo, RespostaCortada };

struct TCasoDuas {
    const char *Nome;
    TFalhaDuas Falha;
    int TipoTef;
};

void PrintTo(const TCasoDuas &c, std::ostream *os) {
    *os << c.Nome << " TIPOTEF " << c.TipoTef;
}

const QString cTodasDesfeitas =
    QStringLiteral("As transações TEF aprovadas neste fechamento foram desfeitas.");

} // namespace

class FechamentoTEFDuasTest : public FechamentoTEFTest, public ::testing::WithParamInterface<TCasoDuas> {
protected:
    // The undo requests (NCN) and confirmations (CNF) the manager took for an NSU.
    int Tomados(const QString &tipo, const char *nsu) {
        return Pedidos(tipo).filter(U("012-000 = ") + QLatin1String(nsu)).size();
    }
    // The undo box of one card: the dial manager names its own network, NSU and value; the dedicated one
    // only when the receipt step undid it.
    void CaixaDesfeita(const char *nsu, const char *valor, bool recibo) {
        if (GetParam().TipoTef == 0)
            Dialogs.ExpectBox(U("Cancelada a Transação\r\rRede:   REDECARD\rNSU:    ") + QLatin1String(nsu) +
                              U("\rValor:  ") + QLatin1String(valor));
        else if (recibo)
            Dialogs.ExpectBox(U("Transação nao efetuada. Favor reter o cupom!!!"));
    }
};

TEST_P(FechamentoTEFDuasTest, EveryApprovedCardIsUndoneFromItsOwnCopy) {
    const TCasoDuas &caso = GetParam();
    TFuncoesPAF &paf = *Dm->PAFECF;
    paf.sTipoTef = caso.TipoTef;
    paf.gEsperaStatusTEF = 1;
    paf.gEsperaRespostaTEF = 3;
    ASSERT_NO_FATAL_FAILURE(Zelimo(20)); // 100,00
    const int id = IDZelimo();
    const QByteArray primeiro = Resposta("CRT#1", "111111", "20");
    const QByteArray segundo = Resposta("CRT#2", "222222", "10");
    QByteArray cenario;
    switch (caso.Falha) {
    case TFalhaDuas::ImpressoraNao:
        cenario = primeiro + segundo;
        break;
    case TFalhaDuas::SegundoNegado:
        cenario = primeiro + "[CRT#2]\n> 001-000 = {id}\n> 009-000 = 5\n> 030-000 = TRANSACAO NEGADA\n"
                             "> 999-999 = 0\n";
        break;
    case TFalhaDuas::GerenciadorMudo:
        // Hangs after the first card: it takes nothing more, the second card's activity check included.
        cenario = "mudo=2\n" + primeiro;
        break;
    case TFalhaDuas::RespostaCortada:
        // The second reply stops after its NSU and never gets its closing line.
        cenario = primeiro + segundo.left(segundo.indexOf("> 027-000"));
        break;
    }
    Standin = std::make_unique<TefStandin>(Base, cenario);
    Clock.SetRealPauses(true);
    CupsServer *cups = CupsServer::Shared();
    const bool semImpressora = caso.Falha == TFalhaDuas::ImpressoraNao;
    if (semImpressora) {
        ASSERT_TRUE(cups->Admin(U("lpadmin"), {U("-x"), U("TefRecibos")})) << cups->Error().toStdString();
    }

    Fecha({U("40,00"), U("60,00")});
    QString mensagem = cTodasDesfeitas;
    switch (caso.Falha) {
    case TFalhaDuas::ImpressoraNao:
        Dialogs.ExpectBox(U("Impressora não responde. Tentar novamente?"), mrNo);
        CaixaDesfeita("111111", "40,00", true);
        CaixaDesfeita("222222", "60,00", false);
        break;
    case TFalhaDuas::SegundoNegado:
        Dialogs.ExpectBox(U("TRANSACAO NEGADA"));
        Dialogs.ExpectBox(U("Erro ao realizar TEF. Tentar novamente?"), mrNo);
        CaixaDesfeita("111111", "40,00", false);
        break;
    case TFalhaDuas::GerenciadorMudo:
        Dialogs.ExpectBox(U("Gerenciador padrão desativado e será ativado automaticamente!"));
        Dialogs.ExpectBox(
            U("Erro ao ativar gerenciador padrão automativamente. Proceda a ativação manual!!!"));
        Dialogs.ExpectBox(U("Erro ao realizar TEF. Tentar novamente?"), mrNo);
        Dialogs.ExpectBox(U("Gerenciador padrão desativado e será ativado automaticamente!"));
        Dialogs.ExpectBox(
            U("O gerenciador padrão não confirmou o recebimento da solicitação. A transação será "
              "resolvida na próxima inicialização do sistema."));
        mensagem =
            U("Nem todas as transações TEF aprovadas neste fechamento foram desfeitas.\r\nNão desfeita "
              "(será desfeita na próxima inicialização do sistema): REDECARD R$ 40,00 NSU 111111");
        break;
    case TFalhaDuas::RespostaCortada:
        Dialogs.ExpectBox(U("A resposta do gerenciador padrão veio incompleta ou inválida. Transação não "
                            "efetuada!"));
        Dialogs.ExpectBox(U("Erro ao realizar TEF. Tentar novamente?"), mrNo);
        CaixaDesfeita("111111", "40,00", false);
        break;
    }
    Dialogs.ExpectBox(mensagem).WithIcon(mtWarning);
    if (semImpressora)
        Dialogs.ExpectBox(U("Erro ao emitir a NFC-e. Utilize a opção para tentar um novo envio!"));
    Tela->ActFechamentoNFCe->trigger();
    if (semImpressora) Recibos = cups->AddRawQueue(U("TefRecibos"), true);
    Dialogs.VerifyAllShown();

    // What the manager took (each request is logged as it is taken, before it is answered): one undo per
    // approved card it heard of, never a confirmation.
    const bool mudo = caso.Falha == TFalhaDuas::GerenciadorMudo;
    EXPECT_EQ(Tomados(U("NCN"), "111111"), mudo ? 0 : 1);
    EXPECT_EQ(Tomados(U("NCN"), "222222"), semImpressora ? 1 : 0);
    EXPECT_TRUE(Pedidos(U("CNF")).isEmpty());
    // The zelimo stays open with no card paid.
    EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(),
              U("N"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = %1 and "
                                    "confirmado = 'S'")
                         .arg(id))
                  .toInt(),
              0);
    // The copies beside the program: none, but the one of a card whose undo the manager did not take, with
    // its zelimo and its undo noted, for the next start.
    const QStringList copias = QDir(Folder.Home()).entryList({U("INTPOS*")}, QDir::Files);
    if (!mudo) {
        EXPECT_TRUE(copias.isEmpty()) << copias.join(' ').toStdString();
        return;
    }
    const QStringList guardadas = copias.filter(U(".001"));
    ASSERT_EQ(guardadas.size(), 1) << copias.join(' ').toStdString();
    EXPECT_TRUE(guardadas[0].startsWith(U("INTPOSP"))) << guardadas[0].toStdString();
    EXPECT_TRUE(Folder.Read(guardadas[0]).contains("012-000 = 111111"));
    EXPECT_TRUE(Folder.Read(ChangeFileExt(guardadas[0], U(".dec"))).startsWith("NCN\r\n"));
    EXPECT_EQ(Folder.Read(ChangeFileExt(guardadas[0], U(".zel"))), QByteArray::number(id) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(DuasNoFechamento, FechamentoTEFDuasTest,
                         ::testing::Values(TCasoDuas{"printer gone and No", TFalhaDuas::ImpressoraNao, 0},
                                           TCasoDuas{"printer gone and No", TFalhaDuas::ImpressoraNao, 1},
                                           TCasoDuas{"second refused", TFalhaDuas::SegundoNegado, 0},
                                           TCasoDuas{"second refused", TFalhaDuas::SegundoNegado, 1},
                                           TCasoDuas{"manager silent", TFalhaDuas::GerenciadorMudo, 0},
                                           TCasoDuas{"manager silent", TFalhaDuas::GerenciadorMudo, 1},
                                           TCasoDuas{"reply cut", TFalhaDuas::RespostaCortada, 0},
                                           TCasoDuas{"reply cut", TFalhaDuas::RespostaCortada, 1}));
