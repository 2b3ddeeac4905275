// The demo back office that scripts/run starts for the first run (db/server-demo.sql over the server
// schema): the terminal's own pull fills a fresh till from it, and its products sell.
#include "SincronizacaoTest.h"

#include "DBClient.h"
#include "uFrmFecharCupom.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <QDir>
#include <QFile>

namespace {

class PullDemo : public SincronizacaoTest {
protected:
    void SetUp() override {
        SincronizacaoTest::SetUp();
        if (HasFatalFailure()) return;
        QFile demo(QDir(QStringLiteral(ZELIMO_SOURCE_DIR)).filePath(QStringLiteral("db/server-demo.sql")));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        Servidor(QString::fromUtf8(demo.readAll()));
    }
    void TearDown() override {
        gNumZelSeq.clear();
        gModoNFCe = 0;
        SincronizacaoTest::TearDown();
    }
    int Contagem(const char *sql) { return Scalar(QString::fromLatin1(sql)).toInt(); }
};

TEST_F(PullDemo, TheTillsOwnPullFillsAFreshTillAndADemoProductSells) {
    Dm->SincronizaDadosCaixa(true, true);
    EXPECT_EQ(Dialogs.Shown().size(), 0) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();

    const struct {
        const char *Sql;
        int Esperado;
    } contagens[] = {
        {"select count(*) from contato", 5}, // the shipped default customer is the server's customer 1
        {"select count(*) from usuarios where usuario in ('MARIA', 'JOAO', 'PAULA')", 3},
        {"select count(*) from bandeiras_tef", 5},
        {"select count(*) from produtos", 30},
        {"select count(*) from produtos where fracionado = 'S'", 6},
        {"select count(*) from produtos p join produtos_classificacao c on c.id = p.clasificacao_fiscal", 30},
    };
    for (const auto &c : contagens)
        EXPECT_EQ(Contagem(c.Sql), c.Esperado) << c.Sql;
    EXPECT_EQ(Scalar(QStringLiteral("select nome from contato where id = 1")).toString(),
              QStringLiteral("CONSUMIDOR FINAL"));
    // The cola's promotion price.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select preco_venda from produtos where id = 2")).toDouble(), 8.49);
    EXPECT_EQ(Scalar(QStringLiteral("select ean13 from produtos where id = 1")).toString(),
              QStringLiteral("7891234000019"));

    // Every product passes the till's check before sale; one of them becomes an item of a new zelimo.
    Dm->Dados_Empresa();
    Dm->CdsEmpresa->Append();
    ASSERT_TRUE(GravaTransacao(Dm->CdsEmpresa));
    Dm->Dados_Config(gIDEmpresa);
    Dm->CdsConfig->Append();
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig));
    ASSERT_TRUE(Dm->Dados_Empresa(gIDEmpresa));
    ASSERT_TRUE(Dm->Dados_Config(gIDEmpresa));
    Dm->CarregaDadosEmpresa();
    for (int id = 1; id <= 30; ++id) {
        ASSERT_TRUE(Dm->Dados_Produto(id)) << id;
        EXPECT_TRUE(Dm->VerificaDadosProduto()) << id;
    }
    gModoNFCe = 1;
    Dm->PAFECF->gCaixa = QStringLiteral("001");
    Dm->PAFECF->gDecimais = 2;
    QString mensagem;
    ASSERT_TRUE(Dm->IncluirCupomExecute(mensagem, false, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(Dm->Dados_Produto(QStringLiteral("7891234000026")));
    ASSERT_TRUE(Dm->InsereItemCupom(2, 0, 0, 0)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalCupom(Dm->CdsZelimos->FieldByName(QStringLiteral("ID"))->AsInteger()),
                     16.98);
}

// The demo's static PIX key reaches the till as the login reads it, and the closing screen's QR code carries
// it.
TEST_F(PullDemo, TheDemoGivesTheTillAStaticPixKey) {
    Dm->CapturaChavePix();
    EXPECT_EQ(Dialogs.Shown().size(), 0) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Dm->sChavePix, QStringLiteral("pix@exemplo.com.br"));
    EXPECT_EQ(Dm->sEstabelecePix, QStringLiteral("MERCADO DEMO ZELIMO"));
    EXPECT_EQ(Dm->sCidadePix, QStringLiteral("SAO PAULO"));
    const QString payload =
        TFrmFecharCupom::MontaPayloadPix(Dm->sChavePix, Dm->sEstabelecePix, Dm->sCidadePix, 16.98);
    EXPECT_TRUE(payload.contains(QStringLiteral("0014BR.GOV.BCB.PIX0118pix@exemplo.com.br")))
        << payload.toStdString();
    EXPECT_TRUE(payload.contains(QStringLiteral("540516.98"))) << payload.toStdString();
    EXPECT_TRUE(payload.contains(QStringLiteral("5919MERCADO DEMO ZELIMO6009SAO PAULO")))
        << payload.toStdString();
}

} // namespace
