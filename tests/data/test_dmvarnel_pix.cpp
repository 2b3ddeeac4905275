// The PIX settings the data module reads from the integration server: the static key of CONFIGURACAO and the
// dynamic-PIX settings of CONFIG_PIX, against the test PostgreSQL.
#include "DmVarnelTest.h"
#include "EsperaComando.h"
#include "IniFiles.h"
#include "PgServer.h"
#include "PonteMuda.h"
#include "ProtectedStorage.h"
#include "uDmConexao.h"
#include "uLibrary.h"
#include "uPixConfiguracao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

class PixConfigTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        ASSERT_TRUE(Pg.Create());
        Pg.ConfigureConnection(Servidor);
        gConexaoServidor = &Servidor;
        gConfigPIX = TConfigPIX();
        gCobExpiracao = 0;
    }
    void TearDown() override {
        gConexaoServidor = nullptr;
        Servidor.Close();
        gConfigPIX = TConfigPIX();
        DmVarnelTest::TearDown();
    }

    PgServer Pg;
    TSQLConnection Servidor;
};

TEST_F(PixConfigTest, StaticKeyFromTheFirstRowOfConfiguracao) {
    Dm->sChavePix = QStringLiteral("antiga");
    Dm->CapturaChavePix();
    EXPECT_TRUE(Dm->sChavePix.isEmpty());

    ASSERT_TRUE(Pg.Exec(QStringLiteral(
        "INSERT INTO configuracao (id, pix_chave, pix_estabece, pix_cidade) VALUES "
        "(2, 'segunda', 'OUTRA', 'RIO'), (1, ' chave@loja.com ', 'Padaria São João', 'São Paulo')")));
    Dm->CapturaChavePix();
    EXPECT_EQ(Dm->sChavePix, QStringLiteral(" chave@loja.com ")); // as stored
    EXPECT_EQ(Dm->sEstabelecePix, QStringLiteral("Padaria São João"));
    EXPECT_EQ(Dm->sCidadePix, QStringLiteral("São Paulo"));

    // The server out of reach: the message, and the values empty.
    Servidor.Close();
    Servidor.Port = 1;
    Dialogs.ExpectBox(QStringLiteral("Erro ao capturar a chave PIX. Falha na conexão com o servidor!"));
    Dm->CapturaChavePix();
    EXPECT_TRUE(Dm->sChavePix.isEmpty() && Dm->sEstabelecePix.isEmpty() && Dm->sCidadePix.isEmpty());

    // A till without an integration server has no key to read: the values empty, and no box.
    gConexaoServidor = nullptr;
    Dm->sChavePix = QStringLiteral("antiga");
    Dm->CapturaChavePix();
    EXPECT_TRUE(Dm->sChavePix.isEmpty() && Dm->sEstabelecePix.isEmpty() && Dm->sCidadePix.isEmpty());
    EXPECT_EQ(Dialogs.Shown().size(), 1) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
}

// The start told the server out of reach (the connection step): the key's read on it keeps quiet; told by
// nobody yet, the key's read tells it, and the start's later steps keep quiet.
TEST_F(PixConfigTest, AServerOutOfReachIsToldOnceInAStart) {
    Servidor.Close();
    Servidor.Port = 1;
    MarcaServidorInacessivelAvisado();
    Dm->CapturaChavePix();
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    MarcaServidorInacessivelAvisado(false);
    Dialogs.ExpectBox(QStringLiteral("Erro ao capturar a chave PIX. Falha na conexão com o servidor!"));
    Dm->CapturaChavePix();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(ServidorInacessivelAvisado());
    // Once it answers again, the flag is down.
    Servidor.Port = Pg.Port();
    Dm->CapturaChavePix();
    EXPECT_FALSE(ServidorInacessivelAvisado());
    EXPECT_EQ(Dialogs.Shown().size(), 1);
}

// A server that answers the connection and then never the key's read: the read gives up at the connection's
// bound with the key's message, and the values are empty.
TEST_F(PixConfigTest, ASilentServerAtTheKeyReadIsGivenUp) {
    ASSERT_TRUE(Pg.Exec(QStringLiteral("INSERT INTO configuracao (id, pix_chave, pix_estabece, pix_cidade) "
                                       "VALUES (1, 'chave', 'LOJA', 'RIO')")));
    PonteMuda ponte(Pg.Port());
    ASSERT_TRUE(ponte.Escutando());
    ponte.SilenciaAo("configuracao");
    Servidor.Port = ponte.Porta();
    DefineEsperasPostgres(&Servidor, 2000, 20);
    Dm->sChavePix = QStringLiteral("antiga");
    Dialogs.ExpectBox(QStringLiteral("Erro ao capturar a chave PIX. Falha na conexão com o servidor!"));
    QElapsedTimer relogio;
    relogio.start();
    Dm->CapturaChavePix();
    EXPECT_LT(relogio.elapsed(), 60000);
    EXPECT_GE(relogio.elapsed(), 1900);
    EXPECT_TRUE(ponte.Silenciosa());
    EXPECT_TRUE(Dm->sChavePix.isEmpty() && Dm->sEstabelecePix.isEmpty() && Dm->sCidadePix.isEmpty());
    Dialogs.VerifyAllShown();
}

TEST_F(PixConfigTest, DynamicSettingsFromTheFirstRowOfConfigPix) {
    EXPECT_FALSE(Dm->LerConfiguracaoPIX());

    const QString selado = Protege(QStringLiteral("senha-proxy"), VinculoColuna("config_pix", "proxypass"));
    ASSERT_TRUE(Pg.Exec(QStringLiteral(
        "INSERT INTO config_pix (id, recebedornome, pixpsp, autmanual, cobexpiracao, pixtimeout) VALUES "
        "(9, 'OUTRA', 7, false, 60, 1000)")));
    QSqlDatabase db = Pg.Open(QStringLiteral("pix"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral(
        "INSERT INTO config_pix (id, recebedornome, recebedorcidade, autmanual, pixpsp, pixambiente, "
        "pixtimeout, "
        "cobexpiracao, proxyhost, proxypass, bancobrasilversaoapi, bancobrasiltpcert, itauclientsecret, "
        "materamediatorfee) VALUES (3, 'LOJA', 'SAO PAULO', true, 2, 1, 15000, 600, 'proxy.local', ?, "
        "' apiVersao2 ', 1, 'segredo', 0.25)")));
    q.addBindValue(selado);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();

    ASSERT_TRUE(Dm->LerConfiguracaoPIX());
    EXPECT_EQ(gConfigPIX.RecebedorNome, QStringLiteral("LOJA"));
    EXPECT_EQ(gConfigPIX.RecebedorCidade, QStringLiteral("SAO PAULO"));
    EXPECT_TRUE(gConfigPIX.AutManual);
    EXPECT_EQ(gConfigPIX.PIXPSP, 2);
    EXPECT_EQ(gConfigPIX.PixAmbiente, 1);
    EXPECT_EQ(gConfigPIX.PixTimeout, 15000);
    EXPECT_EQ(gCobExpiracao, 600);
    EXPECT_EQ(gConfigPIX.ProxyHost, QStringLiteral("proxy.local"));
    EXPECT_EQ(gConfigPIX.ProxyPass, QStringLiteral("senha-proxy"));
    EXPECT_EQ(gConfigPIX.BancoBrasilVersaoAPI, QStringLiteral(" apiVersao2 "));
    EXPECT_EQ(gConfigPIX.BancoBrasilTpCert, 1);
    EXPECT_EQ(gConfigPIX.ItauClientSecret, QStringLiteral("segredo"));
    EXPECT_DOUBLE_EQ(gConfigPIX.MateraMediatorFee, 0.25);
    EXPECT_TRUE(gConfigPIX.CieloClientID.isEmpty());

    // A column missing: the data-access error reaches the caller and the earlier settings stay.
    ASSERT_TRUE(Pg.Exec(QStringLiteral("ALTER TABLE config_pix DROP COLUMN cieloclientsecret")));
    EXPECT_THROW(Dm->LerConfiguracaoPIX(), EDatabaseError);
    EXPECT_EQ(gConfigPIX.RecebedorNome, QStringLiteral("LOJA"));
}

TEST_F(PixConfigTest, SettingsIntoDadosCnfWithTheSecretsSealed) {
    gConfigPIX.RecebedorNome = QStringLiteral("LOJA");
    gConfigPIX.PIXPSP = 3;
    gConfigPIX.AutManual = false;
    gConfigPIX.SantanderConsumerSecret = QStringLiteral("segredo-santander");
    gConfigPIX.ProxyPass = QStringLiteral("senha-proxy");
    gConfigPIX.InterClientSecret = QStringLiteral("nao-vai");
    {
        TIniFile ini(ArquivoDadosCnf());
        ini.WriteString("Autenticar", "Token", "velho");
    }
    Dm->GravarConfiguracaoPIX();
    const TIniFile ini(ArquivoDadosCnf());
    EXPECT_EQ(ini.ReadString("Recebedor", "Nome", ""), QStringLiteral("LOJA"));
    EXPECT_EQ(ini.ReadInteger("PIX", "PSP", -1), 3);
    EXPECT_FALSE(ini.ReadBool("Autenticar", "Manual", true));
    EXPECT_FALSE(ini.ValueExists("Autenticar", "Token"));
    const QString segredo = ini.ReadString("Santander", "ConsumerSecret", "");
    EXPECT_TRUE(EhProtegido(segredo));
    EXPECT_EQ(Desprotege(segredo, VinculoIni("dados.cnf", "Santander", "ConsumerSecret")),
              QStringLiteral("segredo-santander"));
    EXPECT_EQ(Desprotege(ini.ReadString("Proxy", "Pass", ""), VinculoIni("dados.cnf", "Proxy", "Pass")),
              QStringLiteral("senha-proxy"));
    EXPECT_FALSE(ini.SectionExists("Inter"));
    EXPECT_FALSE(ini.ValueExists("Sicredi", "CertificadoCSR"));
}

} // namespace
