// The recovery of card transactions left pending by a stopped terminal: each saved reply copy is settled by
// the zelimo its sidecar names, on a real till database, against the manager's stand-in.
#include "Paths.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <functional>
#include <QDir>
#include <QFile>
#include <QThread>

#include "TefStandin.h"

namespace {

class PendenciaTEF : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ASSERT_NO_THROW(AbreBancoCaixa(Conexao, Till.Path()));
        gConexaoPrincipal = &Conexao;
        gPausaTEF = 0;
        PAF.gPathTEFDial = QStringLiteral("C:\\Tef_Dial\\");
        PAF.ArqTemp = Folder.Path(QStringLiteral("INTPOS.001"));
        PAF.gCartoes = 3;
        Base = TefStandin::PastaDial();
    }
    void TearDown() override {
        Standin.reset();
        gConexaoPrincipal = nullptr;
        Conexao.Close();
        ZelimoTest::TearDown();
    }
    void Exec(const QString &sql) { Conexao.ExecuteDirect(sql); }
    int Conta(const QString &sql) {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SetParamCheck(false);
        q.SQL().Add(sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    // A zelimo booked ("S": its session written, as only the booking writes it), open ("N"), or a pre-sale
    // document not yet closed ("P": CONFIRMADA already "S", no session).
    void Zelimo(int id, const char *situacao) {
        const bool baixado = qstrcmp(situacao, "S") == 0;
        Exec(QStringLiteral(
                 "insert into zelimo (id, idcliente, id_vendedor, id_classificacao, idempresa, coo, "
                 "confirmada, id_caixa) values (%1, 1, 1, 1, 1, 0, '%2', %3)")
                 .arg(id)
                 .arg(qstrcmp(situacao, "N") == 0 ? QStringLiteral("N") : QStringLiteral("S"),
                      baixado ? QStringLiteral("7") : QStringLiteral("null")));
    }
    void Pagamento(int id, int zelimo, const char *vincular, const char *confirmado, const char *nsu) {
        Exec(
            QStringLiteral("insert into zelimo_formapag (id, idzelimo, vincular, confirmado, nsu_doc) values "
                           "(%1, %2, '%3', '%4', '%5')")
                .arg(id)
                .arg(zelimo)
                .arg(QString::fromLatin1(vincular), QString::fromLatin1(confirmado),
                     QString::fromLatin1(nsu)));
    }
    // A saved copy of an approved reply, with its sidecar when zelimo is not negative.
    void Copia(int n, const char *nsu, int zelimo) {
        Copia(QStringLiteral("INTPOS%1.001").arg(n), nsu, zelimo);
    }
    void Copia(const QString &nome, const char *nsu, int zelimo) {
        Folder.Write(nome, Resposta(nsu));
        if (zelimo >= 0)
            Folder.Write(ChangeFileExt(nome, QStringLiteral(".zel")), QByteArray::number(zelimo) + "\r\n");
    }
    static QByteArray Resposta(const char *nsu) {
        return QByteArray("000-000 = CRT\r\n001-000 = 101010\r\n002-000 = 000000\r\n003-000 = 1000\r\n"
                          "009-000 = 0\r\n010-000 = CIELO\r\n012-000 = ") +
               nsu + "\r\n027-000 = F\r\n028-000 = 1\r\n029-001 = \"X\"\r\n999-999 = 0\r\n";
    }
    void Grava(const QString &arquivo, const QByteArray &bytes) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The copies and their notes left beside the program.
    QStringList Restos() const {
        return QDir(Folder.Home()).entryList({QStringLiteral("INTPOS*")}, QDir::Files);
    }
    // The CNF and NCN the manager received, as "CNF 111".
    QStringList Decisoes() const {
        QStringList d;
        for (const QStringList &p : Standin->Pedidos()) {
            const QString tipo = p.value(0).mid(10);
            if (tipo != QLatin1String("CNF") && tipo != QLatin1String("NCN")) continue;
            QString nsu;
            for (const QString &l : p)
                if (l.startsWith(QLatin1String("012-000"))) nsu = l.mid(10);
            d << tipo + QLatin1Char(' ') + nsu;
        }
        return d;
    }

    TillDatabase Till;
    TSQLConnection Conexao;
    TFuncoesPAF PAF;
    QString Base;
    std::unique_ptr<TefStandin> Standin;
};

TEST_F(PendenciaTEF, EachCopyFollowsItsZelimo) {
    PAF.sTipoTef = 1;
    Zelimo(10, "S"); // booked: its card is confirmed
    Zelimo(11, "N"); // not booked: its card is undone and its payments redone
    Zelimo(12, "N"); // another open zelimo, with no pending copy: left alone
    Zelimo(13, "P"); // a pre-sale document paid by card and stopped before its booking: undone
    Pagamento(1, 10, "S", "S", "111");
    Pagamento(2, 11, "S", "S", "222");  // the undone card
    Pagamento(3, 11, "N", "S", "POS9"); // typed from a stand-alone machine: stays
    Pagamento(4, 11, "N", "N", "");     // not confirmed: goes
    Pagamento(5, 12, "N", "N", "");
    Pagamento(6, 13, "S", "S", "444");
    Copia(1, "111", 10);
    Copia(2, "222", 11);
    Copia(3, "333", -1); // no sidecar: its zelimo cannot be told
    Copia(4, "444", 13);
    Standin = std::make_unique<TefStandin>(Base, "");
    Clock.SetRealPauses(true);

    Dialogs.ExpectBox(QStringLiteral("Transação nao efetuada. Favor reter o cupom!!!"));
    Dialogs.ExpectBox(
        QStringLiteral("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): 111\r\n"
                       "Para Rede Cielo utilizar últimos 6 digitos"));
    PAF.VerificaResolvePendenciaTEF();

    ASSERT_TRUE(Standin->EsperaPedidos(8));
    EXPECT_EQ(Decisoes(), QStringList({"CNF 111", "NCN 222", "NCN 333", "NCN 444"}));
    for (const char *f :
         {"INTPOS1.001", "INTPOS1.zel", "INTPOS2.001", "INTPOS2.zel", "INTPOS3.001", "INTPOS4.001"})
        EXPECT_FALSE(Folder.Exists(QString::fromLatin1(f))) << f;
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 10")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 11")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where id = 3")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 12")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 13")), 0);
}

TEST_F(PendenciaTEF, EachCopyIsSettledWithItsOwnNSUAndOneWithoutNoneHasNone) {
    // A sale's card (NSU 111) and, after it, an administrative function approved without field 012.
    PAF.sTipoTef = 1;
    Zelimo(10, "S");
    Pagamento(1, 10, "S", "S", "111");
    Copia(1, "111", 10);
    Folder.Write(QStringLiteral("INTPOS2.001"), "000-000 = ADM\r\n001-000 = 202020\r\n009-000 = 0\r\n"
                                                "010-000 = CIELO\r\n028-000 = 1\r\n029-001 = \"ADM\"\r\n"
                                                "999-999 = 0\r\n");
    Folder.Write(QStringLiteral("INTPOS2.zel"), "0\r\n");
    Standin = std::make_unique<TefStandin>(Base, "");
    Clock.SetRealPauses(true);

    Dialogs.ExpectBox(
        QStringLiteral("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): 111\r\n"
                       "Para Rede Cielo utilizar últimos 6 digitos"));
    PAF.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();

    ASSERT_TRUE(Standin->EsperaPedidos(2));
    EXPECT_EQ(Decisoes(), QStringList({"CNF 111"}));
    EXPECT_TRUE(PAF.gNSU.isEmpty());
    EXPECT_TRUE(Restos().isEmpty()) << Restos().join(QLatin1Char(' ')).toStdString();
}

TEST_F(PendenciaTEF, KeptReplyAndDialManager) {
    // The dial manager undoes the pending transactions of zelimos not booked. A reply left in the reply
    // folder that a saved copy already holds is settled with that copy, once.
    PAF.sTipoTef = 0;
    Zelimo(10, "N");
    Copia(1, "111", 10);
    QFile resposta(Base + QStringLiteral("Resp/INTPOS.001"));
    ASSERT_TRUE(resposta.open(QIODevice::WriteOnly));
    resposta.write(Folder.Read(QStringLiteral("INTPOS1.001")));
    resposta.close();
    Standin = std::make_unique<TefStandin>(Base, "");
    Clock.SetRealPauses(true);
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
    PAF.VerificaResolvePendenciaTEF();
    ASSERT_TRUE(Standin->EsperaPedidos(2));
    // The reply repeats the copy: one transaction, undone once.
    EXPECT_EQ(Decisoes(), QStringList({"NCN 111"}));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS.001")));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS1.001")));
    EXPECT_FALSE(resposta.exists());
}

// The dial manager too confirms the card of a booked sale (the closing confirms only after the booking, so
// a stop in between leaves it pending), undoes every other, and an undone card of a zelimo still open is no
// longer among its payments.
TEST_F(PendenciaTEF, DialManagerConfirmsTheCardOfABookedSaleAndUndoesTheOthers) {
    PAF.sTipoTef = 0;
    Zelimo(10, "S");
    Zelimo(11, "N");
    Pagamento(1, 10, "S", "S", "111");
    Pagamento(2, 11, "S", "S", "333");
    Copia(1, "111", 10);
    Copia(2, "222", -1);
    Copia(3, "333", 11);
    Standin = std::make_unique<TefStandin>(Base, "");
    Clock.SetRealPauses(true);
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
    PAF.VerificaResolvePendenciaTEF();
    ASSERT_TRUE(Standin->EsperaPedidos(6));
    EXPECT_EQ(Decisoes(), QStringList({"CNF 111", "NCN 222", "NCN 333"}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 10")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 11")), 0);
    for (const char *f : {"INTPOS1.001", "INTPOS2.001", "INTPOS3.001", "INTPOS3.zel"})
        EXPECT_FALSE(Folder.Exists(QString::fromLatin1(f))) << f;
}

TEST_F(PendenciaTEF, NothingPendingStillCleansTheExchangeFolders) {
    PAF.sTipoTef = 1;
    for (const char *f : {"Resp/INTPOS.STS", "Req/IntPos.001"}) {
        QFile arquivo(Base + QString::fromLatin1(f));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    PAF.VerificaResolvePendenciaTEF();
    EXPECT_FALSE(QFile::exists(Base + QStringLiteral("Resp/INTPOS.STS")));
    EXPECT_FALSE(QFile::exists(Base + QStringLiteral("Req/IntPos.001")));
}

// A copy the start could not settle (its confirmation not taken) is kept under a safe name: the card sale,
// the administrative function and the top-up after it, each on transaction 1, leave it alone, and the next
// start with the manager answering confirms it once.
TEST_F(PendenciaTEF, AKeptCopyOutlivesTheNextTransactionsAndIsSettledOnceAtTheNextStart) {
    PAF.sTipoTef = 1;
    PAF.gEsperaStatusTEF = 1;
    Zelimo(10, "S");
    Zelimo(11, "N");
    Pagamento(1, 10, "S", "S", "111");
    Copia(1, "111", 10);
    // The first confirmation is left untaken past the bound (the till takes it back); every other goes.
    Standin = std::make_unique<TefStandin>(
        Base, "[CNF#1]\ntoma=2500\n"
              "[CRT]\n> 001-000 = {id}\n> 009-000 = 0\n> 010-000 = CIELO\n> 012-000 = 222\n> 028-000 = 1\n"
              "> 029-001 = \"X\"\n> 999-999 = 0\n"
              "[ADM]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 333\n> 030-000 = ADM OK\n> 999-999 = 0\n"
              "[CEL]\n> 001-000 = {id}\n> 003-000 = 1500\n> 009-000 = 0\n> 010-000 = VIVO\n"
              "> 012-000 = 444\n> 030-000 = RECARGA OK\n> 999-999 = 0\n");
    Clock.SetRealPauses(true);
    int gravadas = 0, recuperadas = 0;
    PAF.GravaRecargaConfirmada = [&](const TDadosRecarga &) { return ++recuperadas > 0; };

    Dialogs
        .ExpectBox(QStringLiteral("O gerenciador padrão não confirmou o recebimento da solicitação. A "
                                  "transação será resolvida na próxima inicialização do sistema."))
        .WithIcon(mtWarning);
    PAF.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();
    const QStringList guardada = Restos();
    ASSERT_EQ(guardada.size(), 3) << guardada.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(guardada.first().startsWith(QLatin1String("INTPOSP")));

    // The card sale of zelimo 11, booked, then confirmed.
    PAF.ApagaArquivosTEF(1);
    PAF.gBandeira = 0;
    PAF.CarregarDadosPathTEF();
    ASSERT_TRUE(PAF.VerificaGerenciadorPadrao());
    PAF.gIDZelimoTEF = 11;
    PAF.gValor = QStringLiteral("1000");
    ASSERT_TRUE(PAF.FuncaoVendaTEF(2));
    bool aprovado = false;
    QString mensagem;
    PAF.AnalizaArquivoRetorno(aprovado, mensagem, 1);
    ASSERT_TRUE(aprovado);
    Exec(QStringLiteral("update zelimo set confirmada = 'S', id_caixa = 7 where id = 11"));
    EXPECT_TRUE(PAF.ConfirmaTransacao(1));
    PAF.ApagaArquivosTEF(1);
    // The administrative function and a top-up, as Alt+G and Alt+R run them.
    Dialogs.ExpectBox(QStringLiteral("ADM OK"));
    EXPECT_TRUE(PAF.ExecutaTEFAdministrativo());
    Dialogs.ExpectBox(QStringLiteral("RECARGA OK"));
    EXPECT_TRUE(PAF.ExecutaRecargaTEF(QStringLiteral("11"), QStringLiteral("987654321"),
                                      QStringLiteral("01310100"), [&] { ++gravadas; }));
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Restos(), guardada);

    Dialogs.ExpectBox(
        QStringLiteral("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): 111\r\n"
                       "Para Rede Cielo utilizar últimos 6 digitos"));
    PAF.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Decisoes(), QStringList({"CNF 222", "CNF 333", "CNF 444", "CNF 111"}));
    EXPECT_TRUE(Restos().isEmpty()) << Restos().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(gravadas, 1);
    EXPECT_EQ(recuperadas, 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 10")), 1);
}

// Whatever files a stop left of one transaction, the start settles it once: one CNF or one NCN, and its
// outcome told once.
TEST_F(PendenciaTEF, EachTransactionIsSettledOnceWhateverTheStopLeft) {
    const QString segura = QStringLiteral("INTPOSP2612170900001.001");
    const QByteArray cnf = "CNF\r\n090000\r\n";
    const QString sts = Base + QStringLiteral("Resp/INTPOS.STS");
    const QString req = Base + QStringLiteral("Req/IntPos.001");
    const QString cancelada = QStringLiteral("Cancelada a Transação");
    const QString efetuada =
        QStringLiteral("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): "
                       "111\r\nPara Rede Cielo utilizar últimos 6 digitos");
    const struct {
        const char *Caso;
        int TipoTef;
        const char *Confirmada; // zelimo 10
        std::function<void()> Deixa;
        QStringList Decisoes;
        QString Aviso; // empty: no box
        int Recargas;
        QByteArray Gerenciador = {};
    } casos[] = {
        {"the reply still in the reply folder and its numbered copy",
         0,
         "N",
         [&] {
             Copia(1, "111", 10);
             Grava(Base + QStringLiteral("Resp/INTPOS.001"), Resposta("111"));
         },
         {"NCN 111"},
         cancelada,
         0},
        {"a numbered copy and its safe copy",
         1,
         "S",
         [&] {
             Copia(1, "111", 10);
             Copia(segura, "111", 10);
         },
         {"CNF 111"},
         efetuada,
         0},
        {"a confirmation the manager had not taken yet",
         1,
         "S",
         [&] {
             Copia(segura, "111", 10);
             Folder.Write(ChangeFileExt(segura, QStringLiteral(".dec")), cnf);
             Grava(req, "000-000 = CNF\r\n001-000 = 090000\r\n012-000 = 111\r\n999-999 = 0\r\n");
         },
         {"CNF 111"},
         efetuada,
         0,
         // The manager, started just before the till, leaves that request alone long enough for the start
         // to take it back (else it would have taken it before the stop, another case).
         "[CNF#1]\ntoma=3000\n"},
        {"a confirmation taken and acknowledged, the acknowledgement not yet seen",
         1,
         "S",
         [&] {
             Copia(segura, "111", 10);
             Folder.Write(ChangeFileExt(segura, QStringLiteral(".dec")), cnf);
             Grava(sts, "000-000 = CNF\r\n001-000 = 090000\r\n");
         },
         {},
         QString(),
         0},
        {"a top-up's confirmation acknowledged, its row not yet written",
         1,
         "S",
         [&] {
             Copia(segura, "111", 0);
             Folder.Write(ChangeFileExt(segura, QStringLiteral(".fim")), cnf);
             Folder.Write(ChangeFileExt(segura, QStringLiteral(".rec")),
                          "[RECARGA]\r\nDDD=11\r\nCELULAR=987654321\r\nNSU=111\r\nVALOR=15\r\n");
         },
         {},
         QString(),
         1},
        {"an undo of a booked sale's card the manager did not take then",
         0,
         "S",
         [&] {
             Copia(segura, "111", 10);
             Folder.Write(ChangeFileExt(segura, QStringLiteral(".dec")), "NCN\r\n090000\r\n");
         },
         {"NCN 111"},
         cancelada,
         0},
    };
    // The stand-in takes and acknowledges every request of these cases: the bound only has to outlast a
    // loaded machine.
    PAF.gEsperaStatusTEF = 5;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        PAF.sTipoTef = c.TipoTef;
        Zelimo(10, c.Confirmada);
        c.Deixa();
        Standin = std::make_unique<TefStandin>(Base, c.Gerenciador);
        Clock.SetRealPauses(true);
        int recargas = 0;
        PAF.GravaRecargaConfirmada = [&](const TDadosRecarga &r) {
            EXPECT_EQ(r.NSU, QStringLiteral("111"));
            return ++recargas > 0;
        };
        if (!c.Aviso.isEmpty()) Dialogs.ExpectBox(c.Aviso).Containing();
        PAF.VerificaResolvePendenciaTEF();
        Dialogs.VerifyAllShown();
        if (!c.Gerenciador.isEmpty()) QThread::msleep(1600); // what the manager would still take
        EXPECT_EQ(Decisoes(), c.Decisoes);
        EXPECT_EQ(recargas, c.Recargas);
        EXPECT_TRUE(Restos().isEmpty()) << Restos().join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFile::exists(req));
        Standin.reset();
        Exec(QStringLiteral("delete from zelimo where id = 10"));
    }
}

// A top-up or an administrative function is never left with an empty box: a manager that cannot be started
// and one that never acknowledges are told in the system's words, and a confirmation the manager does not
// take keeps the transaction for the next start, which then settles it, as the message says.
TEST_F(PendenciaTEF, TheAdministrativeFunctionAndTopUpTellTheCashierWhatTheManagerDid) {
    PAF.sTipoTef = 1;
    const auto recarga = [&] {
        return PAF.ExecutaRecargaTEF(QStringLiteral("11"), QStringLiteral("987654321"),
                                     QStringLiteral("01310100"), [] {});
    };
    const std::pair<const char *, std::function<bool()>> estradas[] = {
        {"administrative function", [&] { return PAF.ExecutaTEFAdministrativo(); }},
        {"top-up", recarga},
    };
    for (const auto &[estrada, executa] : estradas) {
        SCOPED_TRACE(estrada);
        // No manager answers and its program is not there.
        Dialogs.ExpectBox(QStringLiteral("Gerenciador padrão desativado e será ativado automaticamente!"));
        Dialogs.ExpectBox(QStringLiteral(
            "Erro ao ativar gerenciador padrão automativamente. Proceda a ativação manual!!!"));
        EXPECT_FALSE(executa());
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(QDir(Base + QStringLiteral("Req")).entryList(QDir::Files).isEmpty());
    }
    // A manager that takes the request and never acknowledges it.
    Standin = std::make_unique<TefStandin>(Base, "[ADM]\nsts=-1\n[CEL]\nsts=-1\n");
    Clock.SetRealPauses(true);
    for (const auto &[estrada, executa] : estradas) {
        SCOPED_TRACE(estrada);
        Dialogs.ExpectBox(
            QStringLiteral("O gerenciador padrão não respondeu no tempo esperado. Transação não efetuada!"));
        EXPECT_FALSE(executa());
        Dialogs.VerifyAllShown();
    }
    Standin.reset();
    EXPECT_TRUE(Restos().isEmpty());

    // Approved without receipt lines, the confirmation not taken: kept, and settled at the next start.
    PAF.gEsperaStatusTEF = 1;
    Standin = std::make_unique<TefStandin>(
        Base, "[CNF#1]\ntoma=2500\n[ADM]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 333\n"
              "> 030-000 = ADM OK\n> 999-999 = 0\n");
    Dialogs.ExpectBox(QStringLiteral("O gerenciador padrão não confirmou o recebimento da solicitação. A "
                                     "transação será resolvida na próxima inicialização do sistema."));
    Dialogs.ExpectBox(QStringLiteral("ADM OK"));
    EXPECT_TRUE(PAF.ExecutaTEFAdministrativo());
    Dialogs.VerifyAllShown();
    ASSERT_FALSE(Restos().isEmpty());
    Dialogs.ExpectBox(QStringLiteral("NSU(s): 333")).Containing();
    PAF.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Decisoes(), QStringList({"CNF 333"}));
    EXPECT_TRUE(Restos().isEmpty());
}

} // namespace
