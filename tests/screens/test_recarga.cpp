// The prepaid top-up dialog against the card-payment manager's stand-in and the case's till database: the
// entry checks, an approved top-up recorded once confirmed, a refused one and one undone when its receipt
// cannot print, and the message label lent to the terminal while the dialog is open.
#include "DmVarnelTest.h"

#include "CupsServer.h"
#include "TextoPdf.h"

#include "Paths.h"
#include "TefStandin.h"
#include "uFrmRecargaPre.h"
#include "uFuncoesPAFECF.h"
#include "uFuncoesPAFECFSlips.h"
#include "uLibrary.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>

namespace {

QString U(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// An approved top-up of 20,00 on VIVO with one receipt line.
QByteArray RespostaComRecibo(const char *nsu) {
    return QByteArray("> 001-000 = {id}\n> 003-000 = 2000\n> 009-000 = 0\n> 010-000 = VIVO\n> 012-000 = ") +
           nsu + "\n> 028-000 = 1\n> 029-001 = \"RECARGA VIVO\"\n> 030-000 = RECARGA OK\n> 999-999 = 0\n";
}

const char *const cSemConfirmacao =
    "O gerenciador padrão não confirmou o recebimento da solicitação. A transação "
    "será resolvida na próxima inicialização do sistema.";

} // namespace

class RecargaTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(U(
            "insert into empresa (id, cnpj_cpf, inscricao_rg, razao_social, crt, cod_assin, cep) values (1, "
            "'12345678000195', 'ISENTO', 'PADARIA', 1, 0, '01310100')"));
        gPausaTEF = 0;
        TFuncoesPAF &paf = *Dm->PAFECF;
        paf.gPathTEFDial = U("C:\\Tef_Dial\\");
        paf.gPathTECBAN = U("C:\\Tef_Disk\\");
        paf.ArqTemp = Folder.Path(U("INTPOS.001"));
        paf.gNOME_APLICACAO = U("Emissor de Zelimo");
        paf.gNOME_EXECUTAVEL = U("zelimo");
        paf.gCaixa = U("001");
        paf.sTipoTef = 1;
        paf.gBandeira = 0;
        paf.CarregarDadosPathTEF();
        Base = TefStandin::PastaDial();
        paf.Painel = &LabelTela;
        Clock.Set(TestClock::At(2026, 3, 7, 9, 30, 0));
    }
    void TearDown() override {
        Standin.reset();
        gPausaTEF = 0;
        DmVarnelTest::TearDown();
    }
    // The default printer of the top-up's receipts: a raw queue of the test's CUPS scheduler.
    static CaptureListener *FilaRecibos(const QString &nome) {
        CupsServer *cups = CupsServer::Shared();
        if (!cups) return nullptr;
        CaptureListener *fila = cups->AddRawQueue(nome, true);
        if (!fila) ADD_FAILURE() << cups->Error().toStdString();
        return fila;
    }
    void Gerenciador(const QByteArray &cenario) {
        Standin = std::make_unique<TefStandin>(Base, cenario);
        Clock.SetRealPauses(true);
    }
    void Digita(TFrmRecargaPre &f, const char *cep, const char *ddd1, const char *cel1, const char *ddd2,
                const char *cel2) {
        f.EdtCEP->setText(U(cep));
        f.EdtDDD1->setText(U(ddd1));
        f.EdtCelular1->setText(U(cel1));
        f.EdtDDD2->setText(U(ddd2));
        f.EdtCelular2->setText(U(cel2));
    }
    int Recargas() { return Scalar(U("select count(*) from recargas")).toInt(); }
    // The row of a top-up as the closing reads it, all but its id and time.
    QString Linha(const char *nsu) {
        return Scalar(U("select cast(data as varchar(10)) || '|' || ddd || '|' || trim(celular) || '|' || "
                        "cast(valor as numeric(9,2)) || '|' || nsu || '|' || nome_rede || '|' || caixa || "
                        "'|' || tipo_documento from recargas where nsu = '%1'")
                          .arg(QLatin1String(nsu)))
            .toString();
    }
    // The CNF and NCN the manager took, as "CNF 7001".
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
    // The saved copies left for the recovery, with their sidecars, by name and content.
    QMap<QString, QByteArray> Pendentes() const {
        QMap<QString, QByteArray> arquivos;
        for (const QString &nome : QDir(Folder.Home()).entryList({U("INTPOS*")}, QDir::Files))
            arquivos[nome] = Folder.Read(nome);
        return arquivos;
    }
    // A top-up whose receipt prints and whose confirmation the manager does not take.
    void RecargaSemConfirmacao(TFrmRecargaPre &f, CaptureListener *recibos) {
        Digita(f, "01310100", "11", "987654321", "11", "987654321");
        Dialogs.ExpectBox(U("Confirma a recarga?"), mrYes);
        Dialogs.ExpectBox(U(cSemConfirmacao)).WithIcon(mtWarning);
        f.ActConfirmar->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(TextoPdf(recibos->NextJob()).contains(U("RECARGA VIVO")));
    }

    QString Base;
    std::unique_ptr<TefStandin> Standin;
    QLabel LabelTela;
};

TEST_F(RecargaTest, TheEntryIsCheckedBeforeAnything) {
    TFrmRecargaPre f;
    f.show();
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.EdtCEP->text(), U("01310100"));
    const struct {
        const char *Caso, *CEP, *DDD2, *Cel2, *Aviso;
        QLineEdit *TFrmRecargaPre::*Foco;
    } casos[] = {
        {"area codes differ", "01310100", "12", "987654321", "DDD diferente. Verifique!",
         &TFrmRecargaPre::EdtDDD1},
        {"phones differ", "01310100", "11", "987654320", "Nº do celular diferente. Verifique!",
         &TFrmRecargaPre::EdtCelular1},
        {"postal code of 7 digits", "0131010", "11", "987654321", "CEP inválido. Verifique!",
         &TFrmRecargaPre::EdtCEP},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        Digita(f, c.CEP, "11", "987654321", c.DDD2, c.Cel2);
        Dialogs.ExpectBox(U(c.Aviso)).WithIcon(mtWarning);
        f.ActConfirmar->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(QApplication::focusWidget(), f.*c.Foco);
    }
    // No to the confirmation: nothing is asked of the manager.
    Digita(f, "01310100", "11", "987654321", "11", "987654321");
    Dialogs.ExpectBox(U("Confirma a recarga?"), mrNo);
    f.ActConfirmar->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Recargas(), 0);
}

TEST_F(RecargaTest, AnApprovedTopUpIsRecordedOnceConfirmedAndTheDialogWaitsForTheNext) {
    Gerenciador("[CEL]\n> 001-000 = {id}\n> 003-000 = 1500\n> 009-000 = 0\n> 010-000 = CLARO\n"
                "> 012-000 = 5555\n> 030-000 = RECARGA OK\n> 999-999 = 0\n");
    {
        TFrmRecargaPre f;
        f.show();
        EXPECT_EQ(Dm->PAFECF->Painel, f.PnInforma);
        Digita(f, "01310100", "11", "987654321", "11", "987654321");
        Dialogs.ExpectBox(U("Confirma a recarga?"), mrYes);
        Dialogs.ExpectBox(U("RECARGA OK"));
        f.ActConfirmar->trigger();
        Dialogs.VerifyAllShown();
        ASSERT_TRUE(Standin->EsperaPedidos(4));
        const QStringList cel = Standin->Pedidos().value(1);
        EXPECT_TRUE(cel.contains(U("150-001 = 11"))) << cel.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Recargas(), 1);
        EXPECT_EQ(Scalar(U("select nsu from recargas")).toString(), U("5555"));
        EXPECT_EQ(Scalar(U("select nome_rede from recargas")).toString(), U("CLARO"));
        EXPECT_DOUBLE_EQ(Scalar(U("select valor from recargas")).toDouble(), 15);
        EXPECT_EQ(Scalar(U("select trim(celular) from recargas")).toString(), U("987654321"));
        EXPECT_EQ(Scalar(U("select tipo_documento from recargas")).toInt(), 0);
        // Ready for the next one.
        EXPECT_TRUE(f.EdtDDD1->text().isEmpty());
        EXPECT_EQ(f.PnInforma->text(), U("Aguardando os dados para recarga"));
        EXPECT_TRUE(f.isVisible());
        f.ActCancelar->trigger();
        EXPECT_EQ(Dm->PAFECF->Painel, &LabelTela);
    }
    EXPECT_EQ(Dm->PAFECF->Painel, &LabelTela);
}

TEST_F(RecargaTest, ARefusedOrUndoneTopUpLeavesNoRecord) {
    Gerenciador("[CEL]\n> 001-000 = {id}\n> 009-000 = 1\n> 030-000 = RECARGA NEGADA\n> 999-999 = 0\n");
    TFrmRecargaPre f;
    f.show();
    Digita(f, "01310100", "11", "987654321", "11", "987654321");
    Dialogs.ExpectBox(U("Confirma a recarga?"), mrYes);
    Dialogs.ExpectBox(U("RECARGA NEGADA"));
    f.ActConfirmar->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Recargas(), 0);
    Standin.reset();

    // Approved with a receipt that cannot print; the dial manager's operator gives up: undone, not recorded.
    Dm->PAFECF->sTipoTef = 0;
    Dm->PAFECF->ArqTemp = Folder.Path(U("sem-pasta/INTPOS.001"));
    Gerenciador("[CEL]\n> 001-000 = {id}\n> 009-000 = 0\n> 012-000 = 6666\n> 028-000 = 1\n"
                "> 029-001 = \"RECARGA\"\n> 030-000 = RECARGA OK\n> 999-999 = 0\n");
    Digita(f, "01310100", "11", "987654321", "11", "987654321");
    Dialogs.ExpectBox(U("Confirma a recarga?"), mrYes);
    Dialogs.ExpectBox(U("Impressora não responde. Tentar novamente? "), mrNo);
    Dialogs.ExpectBox(U("Cancelada a Transação")).Containing();
    f.ActConfirmar->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Recargas(), 0);
}

// An approved top-up whose reply carries receipt lines: the receipt prints on the default printer, the
// transaction is confirmed (CNF) and the top-up recorded.
TEST_F(RecargaTest, AnApprovedTopUpWithAReceiptPrintsItConfirmsAndRecords) {
    CaptureListener *recibos = FilaRecibos(U("RecargaRecibos"));
    ASSERT_NE(recibos, nullptr);
    Gerenciador(
        "[CEL]\n> 001-000 = {id}\n> 003-000 = 2000\n> 009-000 = 0\n> 010-000 = VIVO\n"
        "> 012-000 = 7777\n> 028-000 = 2\n> 029-001 = \"RECARGA VIVO\"\n> 029-002 = \"VALOR R$ 20,00\"\n"
        "> 030-000 = RECARGA OK\n> 999-999 = 0\n");
    TFrmRecargaPre f;
    f.show();
    Digita(f, "01310100", "11", "987654321", "11", "987654321");
    Dialogs.ExpectBox(U("Confirma a recarga?"), mrYes);
    f.ActConfirmar->trigger();
    Dialogs.VerifyAllShown();
    const QString recibo = TextoPdf(recibos->NextJob());
    EXPECT_TRUE(recibo.contains(U("RECARGA VIVO")) && recibo.contains(U("VALOR R$ 20,00")))
        << recibo.toStdString();
    ASSERT_TRUE(Standin->EsperaPedidos(4));
    const QStringList cnf = Standin->Pedidos().value(3);
    EXPECT_EQ(cnf.value(0), U("000-000 = CNF"));
    EXPECT_TRUE(cnf.contains(U("012-000 = 7777"))) << cnf.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Recargas(), 1);
    EXPECT_EQ(Scalar(U("select nsu from recargas")).toString(), U("7777"));
    EXPECT_DOUBLE_EQ(Scalar(U("select valor from recargas")).toDouble(), 20);
    EXPECT_FALSE(Folder.Exists(U("INTPOS1.001"))) << "the saved reply copy is cleaned up";
}

// A top-up whose confirmation the manager does not take while it is made: its copy is kept, a start whose
// confirmation the manager again does not take keeps it (as does one whose row cannot be written), and the
// start where it does records the top-up then, with the row a top-up confirmed at once gets. A stop after
// that row and before its copy went writes it no second time, and the starts after write nothing more; the
// closing report counts it.
TEST_F(RecargaTest, ATopUpConfirmedOnlyAtAStartIsRecordedThenOnce) {
    CaptureListener *recibos = FilaRecibos(U("RecargaPendente"));
    ASSERT_NE(recibos, nullptr);
    TFuncoesPAF &paf = *Dm->PAFECF;
    paf.gEsperaStatusTEF = 1;
    Gerenciador("[CEL#1]\n" + RespostaComRecibo("7001") + "[CEL#2]\n" + RespostaComRecibo("7002") +
                "[CNF#2]\nsts=-1\n[CNF#3]\nsts=-1\n");
    TFrmRecargaPre f;
    f.show();
    Digita(f, "01310100", "11", "987654321", "11", "987654321");
    Dialogs.ExpectBox(U("Confirma a recarga?"), mrYes);
    f.ActConfirmar->trigger();
    Dialogs.VerifyAllShown();
    recibos->NextJob();
    ASSERT_EQ(Recargas(), 1);
    const QString normal = Linha("7001");

    RecargaSemConfirmacao(f, recibos);
    EXPECT_EQ(Recargas(), 1);
    const QMap<QString, QByteArray> pendentes = Pendentes();
    ASSERT_EQ(pendentes.size(), 4) << pendentes.keys().join(U(" ")).toStdString();
    const auto nomes = [&](const char *decisao) {
        QStringList n = pendentes.keys();
        n.replaceInStrings(U(".dec"), QLatin1String(decisao));
        n.sort();
        return n;
    };

    // The confirmation sent again, and again not taken: kept as it was.
    Dialogs.ExpectBox(U(cSemConfirmacao)).WithIcon(mtWarning);
    paf.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Recargas(), 1);
    EXPECT_EQ(Pendentes().keys(), nomes(".dec"));

    // Taken, but its row cannot be written: kept for the next start, marked as taken.
    const auto gravaModulo = paf.GravaRecargaConfirmada;
    paf.GravaRecargaConfirmada = [](const TDadosRecarga &) { return false; };
    Dialogs.ExpectBox(U("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): 7002\r\n"
                        "Para Rede Cielo utilizar últimos 6 digitos"));
    paf.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();
    paf.GravaRecargaConfirmada = gravaModulo;
    EXPECT_EQ(Recargas(), 1);
    EXPECT_EQ(Pendentes().keys(), nomes(".fim"));

    // The next start records it, sending nothing more; the row is the one a top-up confirmed at once gets.
    const auto gravada = [&] {
        EXPECT_EQ(Recargas(), 2);
        EXPECT_EQ(Linha("7002"), QString(normal).replace(U("7001"), U("7002")));
        EXPECT_TRUE(Pendentes().isEmpty());
    };
    paf.VerificaResolvePendenciaTEF();
    gravada();
    // A stop after the confirmation was sent and before it was seen taken (the copy as it was then): the
    // confirmation is sent again, the row written no second time.
    for (auto it = pendentes.begin(); it != pendentes.end(); ++it)
        ASSERT_TRUE(Folder.Write(it.key(), it.value()));
    Dialogs.ExpectBox(U("NSU(s): 7002")).Containing();
    paf.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();
    gravada();
    paf.VerificaResolvePendenciaTEF();
    EXPECT_EQ(Recargas(), 2);
    EXPECT_EQ(Decisoes(), QStringList({"CNF 7001", "CNF 7002", "CNF 7002", "CNF 7002", "CNF 7002"}));

    const Slips::TDadosFechamento dados = Slips::LeDadosFechamento(Conexao, 0, U("001"), Date());
    ASSERT_EQ(dados.Recargas.size(), 1);
    EXPECT_DOUBLE_EQ(dados.Recargas[0].Valor, 40);
    const QByteArray slip = Slips::FechamentoCaixa(0, false, Now(), U("MARIA"), U("JOAO"), 0, dados);
    EXPECT_TRUE(slip.contains("RESUMO DE RECARGAS DE PRE-PAGO") && slip.contains("Dinheiro - R$ 40,00"))
        << slip.toStdString();
}

// The dial manager undoes at the start a top-up whose confirmation it did not take: no row, no copy left.
TEST_F(RecargaTest, ATopUpUndoneAtAStartIsNeverRecorded) {
    CaptureListener *recibos = FilaRecibos(U("RecargaDesfeita"));
    ASSERT_NE(recibos, nullptr);
    TFuncoesPAF &paf = *Dm->PAFECF;
    paf.sTipoTef = 0;
    paf.gEsperaStatusTEF = 1;
    Gerenciador("[CEL]\n" + RespostaComRecibo("7003") + "[CNF#1]\nsts=-1\n");
    TFrmRecargaPre f;
    f.show();
    RecargaSemConfirmacao(f, recibos);
    ASSERT_EQ(Pendentes().size(), 4);
    Dialogs.ExpectBox(U("Cancelada a Transação")).Containing();
    paf.VerificaResolvePendenciaTEF();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Recargas(), 0);
    EXPECT_TRUE(Pendentes().isEmpty());
    EXPECT_EQ(Decisoes(), QStringList({"CNF 7003", "NCN 7003"}));
}
