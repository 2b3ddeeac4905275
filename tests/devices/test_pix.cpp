// The PIX charge component and the provider components of the component data module against a provider
// stand-in on 127.0.0.1 over HTTPS with client certificates: configuration from the CONFIG_PIX settings, the
// token and its cache in dados.cnf, creating, consulting and removing a charge, and the failures.
#include "IniFiles.h"
#include "Paths.h"
#include "PixStandIn.h"
#include "ProtectedStorage.h"
#include "uDmAcBr.h"
#include "uLibrary.h"
#include "uPixConfiguracao.h"
#include "ZelimoTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each test runs the same path: settings go into the global gConfigPIX, the module copies them
// into its provider components, and ACBrPixCD1 makes the calls for the chosen one. The fixture
// object is new for each test, but the cases inside one test share its module, so tokens held in
// memory pass from case to case unless the providers are cleared.
class PixTest : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        // gConfigPIX outlives the fixture, so it is put back to its defaults before and after the
        // test. Otherwise the provider or client id of one test would be the starting state of the
        // next.
        gConfigPIX = TConfigPIX();
    }
    void TearDown() override {
        gConfigPIX = TConfigPIX();
        ZelimoTest::TearDown();
    }

    // Settings of a provider of the standard form, with the stand-in's client certificate.
    static TConfigPIX Config(int psp) {
        const TestCertificates &c = TestCertificates::Get();
        TConfigPIX k;
        k.PIXPSP = psp;
        // The environment number selects the entry of the providers file: an entry named "0" or
        // the general "*" serves these settings, and a test that needs the other environment sets
        // 1.
        k.PixAmbiente = 0;
        k.PixTimeout = 10000;
        k.CobExpiracao = 300;
        k.RecebedorNome = QStringLiteral("LOJA DO ZELIMO");
        k.RecebedorCidade = QStringLiteral("SAO PAULO");
        k.ItauChavePIX = QStringLiteral("chave-itau@loja.com");
        k.ItauClientID = QStringLiteral("id-itau");
        k.ItauClientSecret = QStringLiteral("segredo-itau");
        k.ItauArqCertificado = c.ClientCert;
        k.ItauArqChavePrivada = c.ClientKey;
        k.SantanderChavePIX = QStringLiteral("chave-santander");
        k.SantanderConsumerKey = QStringLiteral("id-santander");
        k.SantanderConsumerSecret = QStringLiteral("segredo-santander");
        // This provider gets the PFX in the legacy form and the third one the other PFX, so both
        // containers are opened. The password holds an accented letter on purpose: it opens the
        // file only if it is handed over in the right encoding.
        k.SantanderArqCertificadoPFX = c.ClientPfxLegacy;
        k.SantanderSenhaCertificadoPFX = QStringLiteral("Zélimo#1");
        k.BancoBrasilChavePIX = QStringLiteral("chave-bb");
        k.BancoBrasilClientID = QStringLiteral("id-bb");
        k.BancoBrasilClientSecret = QStringLiteral("segredo-bb");
        k.BancoBrasilDevAppKey = QStringLiteral("app-key-bb");
        // The blanks around the version are deliberate. The value has to be recognised after
        // trimming, otherwise this provider would fall back to version 1 and use no certificate at
        // all.
        k.BancoBrasilVersaoAPI = QStringLiteral(" apiVersao2 ");
        k.BancoBrasilArqPFX = c.ClientPfx;
        k.BancoBrasilSenhaPFX = QStringLiteral("Zélimo#1");
        return k;
    }

    // The component module configured as the dynamic PIX screen does, for a charge of the amount.
    void Configura(const TConfigPIX &config) {
        // The order matters. The two configuration calls read gConfigPIX, so it is filled first;
        // ConfigurarACBrPIXCD then selects the provider, and only after that does PSP->ChavePIX
        // give the key of the right one. The requested charge is filled after Clear, so that
        // clearing cannot take away what was just set.
        gConfigPIX = config;
        Dm.ConfigurarACBrPSPs();
        Dm.ConfigurarACBrPIXCD();
        Dm.ACBrPixCD1.Clear();
        Dm.ACBrPixCD1.CobSolicitada.Chave = Dm.ACBrPixCD1.PSP->ChavePIX;
        Dm.ACBrPixCD1.CobSolicitada.Expiracao = config.CobExpiracao;
        Dm.ACBrPixCD1.CobSolicitada.Valor = 10;
    }

    // The providers inside are walked with Dm.PSP(i) from 0 until it gives null, which is how the
    // tests clear them all without knowing how many there are.
    TDmAcBr Dm;
};

TEST_F(PixTest, ProviderIndexAndPerProviderSettings) {
    // Both values lie just outside the accepted range: 0 and 13 are configured without an error in
    // the next test. ConfigurarACBrPSPs is not called here, so the refusal comes from
    // ConfigurarACBrPIXCD, the step that selects the provider by its index.
    for (const int indice : {14, -1}) {
        TConfigPIX c = Config(2);
        c.PIXPSP = indice;
        gConfigPIX = c;
        try {
            Dm.ConfigurarACBrPIXCD();
            ADD_FAILURE() << "index " << indice << " accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("PSP configurado é inválido"));
        }
    }
    struct Caso {
        QString Versao;
        int TpCert;
        int Api;
        TPixCertificado Certificado;
    };
    // The certificate follows from two settings. With version 2, type 0 gives PFX and type 1 gives
    // PEM; with version 1 none is used, even though the PFX and key paths are filled. The version
    // text is trimmed but compared with its case, so " apiVersao2 " counts as 2 while "APIVERSAO2"
    // and an empty text count as 1.
    for (const Caso &caso : {Caso{QStringLiteral(" apiVersao2 "), 0, 2, TPixCertificado::PFX},
                             Caso{QStringLiteral("apiVersao2"), 1, 2, TPixCertificado::PEM},
                             Caso{QStringLiteral("APIVERSAO2"), 0, 1, TPixCertificado::Nenhum},
                             Caso{QString(), 0, 1, TPixCertificado::Nenhum}}) {
        TConfigPIX c = Config(1);
        c.BancoBrasilVersaoAPI = caso.Versao;
        c.BancoBrasilTpCert = caso.TpCert;
        c.BancoBrasilArqChavePriv = QStringLiteral("bb.key");
        gConfigPIX = c;
        Dm.ConfigurarACBrPSPs();
        SCOPED_TRACE(caso.Versao.toStdString());
        EXPECT_EQ(Dm.ACBrPSPBancoDoBrasil1.APIVersion, caso.Api);
        EXPECT_EQ(Dm.ACBrPSPBancoDoBrasil1.Certificado, caso.Certificado);
        EXPECT_EQ(Dm.ACBrPSPBancoDoBrasil1.DeveloperApplicationKey, QStringLiteral("app-key-bb"));
    }
    // Every provider is configured whichever is chosen; PFX passwords go as single-byte text.
    gConfigPIX = Config(2);
    // Currency keeps four decimals as a whole number, so 1.23456 becomes 12345.6 ten-thousandths
    // and is rounded to 12346. Truncation would give 12345 and fail the check below.
    gConfigPIX.MateraMediatorFee = 1.23456;
    gConfigPIX.PixPDVSecretKey = QStringLiteral("pdv-secreto");
    Dm.ConfigurarACBrPSPs();
    EXPECT_EQ(Dm.ACBrPSPSantander1.ClientID, QStringLiteral("id-santander"));
    // The accented letter must arrive as the single byte E9. In UTF-8 it would be the two bytes C3
    // A9, a different password for the PFX.
    EXPECT_EQ(Dm.ACBrPSPSantander1.SenhaPFX, QByteArray("Z\xe9limo#1"));
    EXPECT_EQ(Dm.ACBrPSPMatera1.MediatorFee, Currency::FromRaw(12346));
    EXPECT_EQ(Dm.ACBrPSPPixPDV1.ClientSecret, QStringLiteral("pdv-secreto"));
    EXPECT_EQ(Dm.ACBrPSPPixPDV1.APIVersionTexto, QStringLiteral("mediator"));
}

TEST_F(PixTest, ProvidersOfOtherApisAnswerUnsupported) {
    // These indexes are valid for configuration, so Configura stands outside the try block and
    // must not throw. The refusal belongs to the creation of the charge, and only the start of its
    // message is compared.
    for (const int indice : {0, 9, 12, 13}) {
        Configura(Config(indice));
        SCOPED_TRACE(indice);
        try {
            Dm.ACBrPixCD1.CriarCobrancaImediata();
            ADD_FAILURE() << "charge created";
        } catch (const EACBrPixException &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("PSP não suportado"))) << e.Message().toStdString();
        }
    }
}

// Token once, the charge created with the standard body, consulted active and then completed, removed.
TEST_F(PixTest, ChargeCreatedConsultedAndRemovedThroughTheStandardApi) {
    struct Caso {
        int Psp;
        const char *Certificado;
    };
    // The three cases differ in how the client certificate is supplied: separate PEM certificate
    // and key files, a legacy PFX, and a PFX together with an application key. The rest of the
    // exchange must be the same for all of them.
    for (const Caso caso : {Caso{2, "PEM"}, Caso{3, "legacy PFX"}, Caso{1, "PFX, app key"}}) {
        SCOPED_TRACE(caso.Certificado);
        PixStandIn psp;
        psp.PointProvidersHere(Folder.Home());
        // With 1, the first consultation still finds the charge active and the second finds it
        // completed. The value -1 used further down keeps the charge unpaid, so that it can be
        // removed.
        psp.PollsUntilPaid = 1;
        Configura(Config(caso.Psp));
        // This is a reference to the component's own request, not a copy, so what is set here goes
        // into the next creation and stays there for the second charge.
        TPixCobSolicitada &cob = Dm.ACBrPixCD1.CobSolicitada;
        cob.DevedorNome = QStringLiteral("José da Silva");
        cob.DevedorCPF = QStringLiteral("12345678909");
        cob.InfoAdicionais.append({QStringLiteral("pedido"), QStringLiteral("42")});
        // The amount replaces the 10 from Configura. It has one decimal, so the check for
        // "1234.50" proves that two decimals and a point are written.
        cob.Valor = 1234.5;
        ASSERT_TRUE(Dm.ACBrPixCD1.CriarCobrancaImediata()) << Dm.ACBrPixCD1.Problema.AsJSON().toStdString();
        EXPECT_EQ(psp.TokenRequests, 1);
        const QJsonObject body = QJsonDocument::fromJson(psp.LastCreationBody).object();
        EXPECT_EQ(body["valor"].toObject()["original"].toString(), QStringLiteral("1234.50"));
        EXPECT_EQ(body["calendario"].toObject()["expiracao"].toInt(), 300);
        EXPECT_EQ(body["devedor"].toObject()["cpf"].toString(), QStringLiteral("12345678909"));
        EXPECT_EQ(body["devedor"].toObject()["nome"].toString(), QStringLiteral("José da Silva"));
        EXPECT_EQ(body["chave"].toString(), Dm.ACBrPixCD1.PSP->ChavePIX);
        EXPECT_EQ(body["infoAdicionais"].toArray()[0].toObject()["valor"].toString(), QStringLiteral("42"));
        EXPECT_FALSE(body.contains("txid"));
        // The name is read from the certificate presented on the connection that carried the
        // creation, so it proves that the certificate is used for the charge calls and not just
        // for the token.
        EXPECT_EQ(psp.Server().LastRequest().ClientCommonName, QStringLiteral("caixa-teste"));
        if (caso.Psp == 1) {
            EXPECT_TRUE(psp.Server().LastRequest().Query.contains("gw-dev-app-key=app-key-bb"));
        }

        const TPixCobranca gerada = Dm.ACBrPixCD1.CobGerada;
        EXPECT_EQ(gerada.TxId, psp.LastTxId);
        EXPECT_EQ(gerada.Status, stcATIVA);
        EXPECT_FALSE(gerada.PixCopiaECola.isEmpty());

        // True means that the provider answered the consultation, not that the charge was paid.
        // Payment is read from the status and from the Pix list, which is still empty at this
        // point.
        ASSERT_TRUE(Dm.ACBrPixCD1.ConsultarCobrancaImediata(gerada.TxId));
        EXPECT_EQ(Dm.ACBrPixCD1.CobCompleta.Status, stcATIVA);
        EXPECT_TRUE(Dm.ACBrPixCD1.CobCompleta.Pix.isEmpty());
        ASSERT_TRUE(Dm.ACBrPixCD1.ConsultarCobrancaImediata(gerada.TxId));
        EXPECT_EQ(Dm.ACBrPixCD1.CobCompleta.Status, stcCONCLUIDA);
        ASSERT_EQ(Dm.ACBrPixCD1.CobCompleta.Pix.size(), 1);
        EXPECT_EQ(Dm.ACBrPixCD1.CobCompleta.Pix[0].EndToEndId, QStringLiteral("E12345678202601151030abcdef012345"));
        EXPECT_EQ(psp.TokenRequests, 1); // the token of the process is reused

        // A second charge, removed while still active.
        psp.PollsUntilPaid = -1;
        // Only the name is cleared and the CPF stays in the request. The body must then have no
        // debtor at all, so it is the name that decides whether the block is written.
        cob.DevedorNome.clear();
        ASSERT_TRUE(Dm.ACBrPixCD1.CriarCobrancaImediata());
        EXPECT_FALSE(QJsonDocument::fromJson(psp.LastCreationBody).object().contains("devedor"));
        // The identifier is read from CobGerada again because the second creation replaced it. The
        // copy in gerada still names the first charge, which is already completed.
        ASSERT_TRUE(Dm.ACBrPixCD1.RemoverCobrancaImediata(Dm.ACBrPixCD1.CobGerada.TxId));
        ASSERT_EQ(psp.Removals.size(), 1);
        EXPECT_EQ(psp.Removals[0].Body, QByteArray(R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})"));
        EXPECT_EQ(Dm.ACBrPixCD1.CobCompleta.Status, stcREMOVIDA_PELO_USUARIO_RECEBEDOR);
        // A new payment starts without the provider's earlier token only when the process does.
        for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
            p->Clear();
    }
}

TEST_F(PixTest, DebtorDocumentAsCpfOrCnpj) {
    // The request is turned into JSON by itself here, with no component or connection. Only the
    // document that was filled may appear, and 0.1 must come out as "0.10".
    TPixCobSolicitada cob;
    cob.Valor = 0.1;
    cob.DevedorNome = QStringLiteral("Empresa");
    cob.DevedorCNPJ = QStringLiteral("11222333000181");
    const QJsonObject o = QJsonDocument::fromJson(cob.AsJSON()).object();
    EXPECT_EQ(o["devedor"].toObject()["cnpj"].toString(), QStringLiteral("11222333000181"));
    EXPECT_FALSE(o["devedor"].toObject().contains("cpf"));
    EXPECT_EQ(o["valor"].toObject()["original"].toString(), QStringLiteral("0.10"));
}

// A providers file the shop edited wrong is refused whole: no call goes out, to the file's addresses or to
// the built-in ones, and the charge says what is wrong with the file.
TEST_F(PixTest, BrokenProvidersFileRefusesTheChargeBeforeAnyCall) {
    PixStandIn psp;
    psp.PointProvidersHere(Folder.Home());
    // A valid API entry, spliced into the cases whose fault is the Token address, so that the
    // expected message can only be about Token.
    const QString api = QStringLiteral("\"API\": \"%1\"").arg(psp.ApiUrl());
    struct Caso {
        QString Arquivo, Motivo;
    };
    for (const Caso &caso :
         {Caso{QStringLiteral("{\"Itau\": {\"*\": {\"Token\": \"https://pix.itau.com.br/t\"}},}"),
               QStringLiteral("não é um objeto JSON (posição 56).")},
          Caso{QString(), QStringLiteral("não é um objeto JSON (posição 0).")},
          Caso{QStringLiteral("[]"), QStringLiteral("não é um objeto JSON (posição 0).")},
          Caso{QStringLiteral("{\"Itau\": \"%1\"}").arg(psp.TokenUrl()),
               QStringLiteral("Itau não é um objeto.")},
          Caso{QStringLiteral("{\"Itau\": {\"0\": [1]}}"),
               QStringLiteral("o ambiente 0 de Itau não é um objeto.")},
          Caso{QStringLiteral("{\"Itau\": {\"*\": {\"Token\": 5, %1}}}").arg(api),
               QStringLiteral("o endereço Token do ambiente 0 de Itau não é um endereço https.")},
          Caso{QStringLiteral("{\"Itau\": {\"0\": {\"Token\": \"%1\", \"API\": \"ftp://127.0.0.1/pix\"}}}")
                   .arg(psp.TokenUrl()),
               QStringLiteral("o endereço API do ambiente 0 de Itau não é um endereço https.")},
          // The client id and secret, and the bearer token, never in the clear over a network.
          Caso{QStringLiteral("{\"Itau\": {\"*\": {\"Token\": \"http://pix.itau.com.br/t\", %1}}}").arg(api),
               QStringLiteral("o endereço Token do ambiente 0 de Itau não é um endereço https.")},
          Caso{QStringLiteral("{\"Itau\": {\"1\": {\"Token\": \"%1\", \"API\": \"http://10.0.0.5/pix\"}}}")
                   .arg(psp.TokenUrl()),
               QStringLiteral("o endereço API do ambiente 1 de Itau não é um endereço https.")},
          Caso{QStringLiteral("{\"Itau\": {\"*\": {\"Token\": \"http://127.0.0.1.example.com/t\", %1}}}")
                   .arg(api),
               QStringLiteral("o endereço Token do ambiente 0 de Itau não é um endereço https.")}}) {
        SCOPED_TRACE(caso.Arquivo.toStdString());
        QFile f(Folder.Home() + QStringLiteral("/PixPSPs.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(caso.Arquivo.toUtf8());
        f.close();
        Configura(Config(2));
        for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
            p->Clear();
        try {
            Dm.ACBrPixCD1.CriarCobrancaImediata();
            ADD_FAILURE() << "charge created";
        } catch (const EACBrPixException &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Arquivo PixPSPs.json inválido: ") + caso.Motivo);
        }
        // The sum is zero only if both counters are, so neither a token nor a charge was
        // requested.
        EXPECT_EQ(psp.TokenRequests + psp.Creations, 0);
    }
    // Mended, the file is taken again.
    psp.PointProvidersHere(Folder.Home());
    // Configura is not called again after the file is rewritten, so the call itself has to notice
    // the new contents.
    EXPECT_TRUE(Dm.ACBrPixCD1.CriarCobrancaImediata());
}

TEST_F(PixTest, TokenCacheInDadosCnfKeyedAndSealed) {
    PixStandIn psp;
    psp.PointProvidersHere(Folder.Home());
    TConfigPIX c = Config(2);
    // This setting turns on the token cache in dados.cnf. The last part of the test switches it
    // off and expects no file.
    c.AutManual = true;
    Configura(c);
    ASSERT_TRUE(Dm.ACBrPixCD1.CriarCobrancaImediata());
    EXPECT_EQ(psp.TokenRequests, 1);
    const TIniFile ini(ArquivoDadosCnf());
    const QString gravado = ini.ReadString("Autenticar", "Token", QString());
    EXPECT_TRUE(EhProtegido(gravado)) << gravado.toStdString();
    EXPECT_EQ(Desprotege(gravado, VinculoIni("dados.cnf", "Autenticar", "Token")), QStringLiteral("tok-1"));
    // The protected text is bound to its file, section and key. Copied under another key, here
    // Validade, it must not open.
    EXPECT_ANY_THROW(Desprotege(gravado, VinculoIni("dados.cnf", "Autenticar", "Validade")));
    EXPECT_EQ(ini.ReadString("Autenticar", "PSP", QString()), QStringLiteral("2"));
    EXPECT_EQ(ini.ReadString("Autenticar", "Ambiente", QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString("Autenticar", "ClientID", QString()), QStringLiteral("id-itau"));
    // Dates are counted in days, so the 3600 seconds of the token become 3600 / 86400.0 of a day.
    // The .0 keeps the division from being a whole-number one, which would give 0. The tolerance
    // is one second.
    EXPECT_NEAR(ini.ReadDateTime("Autenticar", "Validade", 0), Clock.Current() + 3600 / 86400.0, 1.0 / 86400);

    struct Caso {
        const char *Nome;
        std::function<void(TConfigPIX &)> Muda;
        std::function<void()> Arquivo;
        int PedidosDeToken;
    };
    // The order of the cases matters. The second writes "tok-1" in clear, which is still the
    // current token only because the case before it requests no new one. The expired case advances
    // the clock by 3601 seconds, one more than the token lives. The last two keep the file and
    // change the settings, so the stored client id or environment no longer matches.
    const Caso casos[] = {
        {"same provider: the cached token", [](TConfigPIX &) {}, [] {}, 0},
        {"an older clear token still reads",
         [](TConfigPIX &) {},
         [] { TIniFile(ArquivoDadosCnf()).WriteString("Autenticar", "Token", "tok-1"); }, 0},
        {"expired", [](TConfigPIX &) {}, [this] { Clock.Advance(3601 * 1000); }, 1},
        {"another client id", [](TConfigPIX &k) { k.ItauClientID = QStringLiteral("outro-id"); }, [] {}, 1},
        {"another environment", [](TConfigPIX &k) { k.PixAmbiente = 1; }, [] {}, 1},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A fresh process: nothing in memory, only the file.
        for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
            p->Clear();
        // Each case changes a copy, so c keeps the first provider's settings for the step that
        // restores the file at the end of the loop.
        TConfigPIX k = c;
        caso.Muda(k);
        caso.Arquivo();
        Configura(k);
        // The difference is counted, not the total, because the restoring creation at the end of a
        // round may request a token of its own, for instance after the case with another client
        // id.
        const int antes = psp.TokenRequests;
        ASSERT_TRUE(Dm.ACBrPixCD1.CriarCobrancaImediata());
        EXPECT_EQ(psp.TokenRequests - antes, caso.PedidosDeToken);
        // Put back the file of the first provider for the next case.
        for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
            p->Clear();
        Configura(c);
        Dm.ACBrPixCD1.CriarCobrancaImediata();
    }

    // Without the manual token setting the file is neither read nor written.
    QFile::remove(ArquivoDadosCnf());
    for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
        p->Clear();
    c.AutManual = false;
    Configura(c);
    ASSERT_TRUE(Dm.ACBrPixCD1.CriarCobrancaImediata());
    EXPECT_FALSE(QFile::exists(ArquivoDadosCnf()));
    // The same component had its cache handler set earlier in this test, so configuring again with
    // the setting off must also take the handler away.
    EXPECT_FALSE(Dm.ACBrPSPItau1.OnAntesAutenticar);
}

TEST_F(PixTest, RefusedTokenAuthenticatesAgainOnceAndProblemsComeBack) {
    PixStandIn psp;
    psp.PointProvidersHere(Folder.Home());
    Configura(Config(2));
    ASSERT_TRUE(Dm.ACBrPixCD1.CriarCobrancaImediata());
    EXPECT_EQ(psp.TokenRequests, 1);
    // The provider no longer takes the token: exactly one new authentication and one more try.
    psp.RejectNextCalls = 1;
    ASSERT_TRUE(Dm.ACBrPixCD1.ConsultarCobrancaImediata(psp.LastTxId));
    EXPECT_EQ(psp.TokenRequests, 2);
    // Refused twice: the refusal comes back, no loop.
    psp.RejectNextCalls = 5;
    // The first refusal leads to a new token, the third in all, and the repeated call is refused
    // too. That uses two of the five refusals, and the remaining ones would hit the next creation
    // if the counter were not set back to 0.
    EXPECT_FALSE(Dm.ACBrPixCD1.ConsultarCobrancaImediata(psp.LastTxId));
    EXPECT_EQ(Dm.ACBrPixCD1.Problema.Status, 401);
    EXPECT_EQ(psp.TokenRequests, 3);
    psp.RejectNextCalls = 0;

    psp.CreateProblem = R"({"title":"Cobrança inválida","status":400,"detail":"valor.original inválido"})";
    EXPECT_FALSE(Dm.ACBrPixCD1.CriarCobrancaImediata());
    EXPECT_EQ(Dm.ACBrPixCD1.Problema.Title, QStringLiteral("Cobrança inválida"));
    EXPECT_EQ(Dm.ACBrPixCD1.Problema.Detail, QStringLiteral("valor.original inválido"));
    // The provider's problem document comes back with its own text, character for character, not
    // rebuilt from the fields that were read.
    EXPECT_EQ(Dm.ACBrPixCD1.Problema.AsJSON(), QString::fromUtf8(psp.CreateProblem));

    // Credentials refused at the token endpoint: an error, never a charge.
    for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
        p->Clear();
    // The creation problem is removed so that only the refused token can make the next call fail.
    // The two failures differ in form: a refused charge returns false and fills Problema, a failed
    // authentication throws.
    psp.CreateProblem.clear();
    psp.RefuseNextTokens = 1;
    EXPECT_THROW(Dm.ACBrPixCD1.CriarCobrancaImediata(), EACBrPixException);
}

// An answer cut short or an error page of the provider is a failure of the call at every endpoint: nothing of
// it is taken, the reason is the status in our words (never the page, never "refused" for a cut answer), and
// the answer as it came goes to the error log with its secrets masked.
TEST_F(PixTest, CutAnswersAndErrorPagesAreFailuresToldByTheirStatus) {
    const QString log = NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                                   QStringLiteral("\\PixCD.log"));
    // A missing log reads as empty text, so the checks for expected contents fail instead of
    // passing unnoticed. The bytes are read as Latin-1, which is also what makes the accented
    // titles searched for below match.
    const auto registrado = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    const HttpResponse pagina =
        HttpResponse::Text("<html><body><h1>502 Bad Gateway</h1>nginx</body></html>", 502, "text/html");
    const HttpResponse pagina500 =
        HttpResponse::Text("<html><body>Internal Server Error</body></html>", 500, "text/html");

    PixStandIn psp;
    psp.PointProvidersHere(Folder.Home());
    Configura(Config(2));
    TACBrPixCD &pix = Dm.ACBrPixCD1;

    // The token: cut, an error page, a whole answer without a token; only a 4xx is a refusal.
    struct CasoToken {
        HttpResponse Resposta;
        const char *Mensagem;
        const char *NoLog;
    };
    // The first answer has a good status and a complete token but ends in the middle of the next
    // value. It cannot be parsed as JSON, yet the token must still be masked when the text is
    // logged.
    for (const CasoToken &caso :
         {CasoToken{HttpResponse::Json(R"({"access_token":"tok-secreto-9","token_type":"Bea)"),
                    "Resposta incompleta ou inválida do PSP na autenticação (HTTP 200)", "token_type"},
          CasoToken{pagina,
                    "Falha ao autenticar no PSP: HTTP 502 (o servidor intermediário recebeu uma "
                    "resposta inválida)",
                    "502 Bad Gateway"},
          CasoToken{HttpResponse::Json(R"({"token_type":"Bearer"})"),
                    "Resposta do PSP sem token de acesso na autenticação (HTTP 200)", "token_type"}}) {
        SCOPED_TRACE(caso.Mensagem);
        // The log is removed before each case, so that text left by an earlier case cannot satisfy
        // the checks.
        QFile::remove(log);
        // Clearing forces a new authentication but keeps the settings: the charge created after
        // this loop succeeds without another call to Configura.
        for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
            p->Clear();
        psp.TokenAnswers = {caso.Resposta};
        const int criadas = psp.Creations;
        try {
            pix.CriarCobrancaImediata();
            ADD_FAILURE() << "charge created";
        } catch (const EACBrPixException &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.Mensagem));
        }
        EXPECT_EQ(psp.Creations, criadas);
        const QString texto = registrado();
        EXPECT_TRUE(texto.contains(QLatin1String(caso.NoLog))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("tok-secreto-9"))) << texto.toStdString();
    }

    // The charge endpoints: a body cut short after a good status, an error page.
    ASSERT_TRUE(pix.CriarCobrancaImediata());
    const QString txid = pix.CobGerada.TxId;
    // The cut body already holds the right identifier and the completed status. Reading it piece
    // by piece would report an unpaid charge as paid, so it has to be rejected as a whole.
    const QByteArray cortada = R"({"txid":")" + txid.toUtf8() + R"(","status":"CONCLUIDA","pix":[{"endToE)";
    struct CasoCobranca {
        const char *Nome;
        QList<HttpResponse> *Fila;
        HttpResponse Resposta;
        std::function<bool()> Chama;
        const char *Titulo;
        const char *NoLog;
    };
    // Each case puts its answer in the queue of one endpoint and calls the method that uses that
    // endpoint, so the same checks cover creation, consultation and removal.
    const CasoCobranca casos[] = {
        {"creation cut", &psp.CreationAnswers, HttpResponse::Json(cortada, 201),
         [&] { return pix.CriarCobrancaImediata(); }, "Resposta incompleta ou inválida do PSP (HTTP 201)",
         "endToE"},
        {"creation page", &psp.CreationAnswers, pagina500, [&] { return pix.CriarCobrancaImediata(); },
         "Falha no PSP: HTTP 500 (erro interno do servidor)", "Internal Server Error"},
        {"status cut", &psp.ConsultAnswers, HttpResponse::Json(cortada),
         [&] { return pix.ConsultarCobrancaImediata(txid); },
         "Resposta incompleta ou inválida do PSP (HTTP 200)", "endToE"},
        {"status page", &psp.ConsultAnswers, pagina, [&] { return pix.ConsultarCobrancaImediata(txid); },
         "Falha no PSP: HTTP 502 (o servidor intermediário recebeu uma resposta inválida)", "nginx"},
        {"removal cut", &psp.RemovalAnswers, HttpResponse::Json(cortada),
         [&] { return pix.RemoverCobrancaImediata(txid); },
         "Resposta incompleta ou inválida do PSP (HTTP 200)", "endToE"},
    };
    for (const CasoCobranca &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QFile::remove(log);
        *caso.Fila = {caso.Resposta};
        EXPECT_FALSE(caso.Chama());
        EXPECT_EQ(pix.Problema.Title, QString::fromUtf8(caso.Titulo));
        // DoPSP tells whose words the problem holds. When it is false, Texto gives just our title;
        // when the provider sent a problem document, as further down, Texto gives that document as
        // JSON.
        EXPECT_FALSE(pix.Problema.DoPSP);
        EXPECT_EQ(pix.Problema.Texto(), pix.Problema.Title);
        EXPECT_EQ(
            pix.Problema.AsJSON(),
            QString::fromUtf8(
                QJsonDocument(QJsonObject{{"title", pix.Problema.Title}}).toJson(QJsonDocument::Compact)));
        // Nothing of the answer is taken.
        EXPECT_TRUE(pix.CobCompleta.TxId.isEmpty());
        EXPECT_EQ(pix.CobCompleta.Status, stcNENHUM);
        EXPECT_TRUE(pix.CobCompleta.Pix.isEmpty());
        const QString texto = registrado();
        EXPECT_TRUE(texto.contains(QLatin1String(caso.NoLog))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(caso.Titulo))) << texto.toStdString();
    }
    // A problem document of the provider is still its own.
    psp.ConsultErrors = 1;
    EXPECT_FALSE(pix.ConsultarCobrancaImediata(txid));
    EXPECT_EQ(pix.Problema.Title, QStringLiteral("Erro interno"));
    EXPECT_TRUE(pix.Problema.DoPSP);
    EXPECT_EQ(pix.Problema.Texto(), pix.Problema.AsJSON());
    EXPECT_EQ(pix.Problema.Detail, QStringLiteral("tente novamente"));
    // The next whole answer is taken.
    ASSERT_TRUE(pix.ConsultarCobrancaImediata(txid));
    EXPECT_EQ(pix.CobCompleta.TxId, txid);
}

TEST_F(PixTest, PeersThatCannotBeTrustedOrDoNotAnswerAreErrors) {
    struct Caso {
        const char *Nome;
        TestCertificates::Server Servidor;
        TestCertificates::Client Cliente;
        bool SemCertificadoCliente;
        const char *Motivo; // in our words, never the network library's
    };
    // In the first three cases the client certificate is optional for the server, so the server's
    // own certificate is the only possible reason for failure. The last case reverses this: the
    // server is trusted but requires a client certificate, and the settings name none.
    for (const Caso &caso :
         {Caso{"unknown CA", TestCertificates::Server::OtherCa, TestCertificates::Client::Optional, false,
               ": certificado do servidor recusado (de uma autoridade não confiável)"},
          Caso{"other host", TestCertificates::Server::WrongHost, TestCertificates::Client::Optional, false,
               ": certificado do servidor recusado (emitido para outro endereço)"},
          Caso{"expired", TestCertificates::Server::Expired, TestCertificates::Client::Optional, false,
               ": certificado do servidor recusado (vencido)"},
          Caso{"no client certificate", TestCertificates::Server::Trusted, TestCertificates::Client::Required,
               true, "Falha ao autenticar no PSP: Falha na comunicação com "}}) {
        SCOPED_TRACE(caso.Nome);
        PixStandIn psp(caso.Cliente, caso.Servidor);
        psp.PointProvidersHere(Folder.Home());
        TConfigPIX c = Config(2);
        if (caso.SemCertificadoCliente) c.ItauArqCertificado.clear();
        Configura(c);
        for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
            p->Clear();
        try {
            Dm.ACBrPixCD1.CriarCobrancaImediata();
            ADD_FAILURE() << "charge created";
        } catch (const EACBrPixException &e) {
            EXPECT_FALSE(e.Message().contains(QStringLiteral("segredo-itau")));
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(caso.Motivo))) << e.Message().toStdString();
        }
        EXPECT_EQ(psp.Creations, 0);
    }

    // A provider that never answers: the call ends at the time-out.
    HttpServer mudo(TestCertificates::Get().ServerTls());
    mudo.On("POST", QStringLiteral("/oauth/token"), HttpResponse::NoAnswer());
    THttpCliente::CAsGlobais() = CarregaCertificadosCA(TestCertificates::Get().CaCert);
    QFile f(Folder.Home() + QStringLiteral("/PixPSPs.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{"Itau", QJsonObject{{"*", QJsonObject{{"Token", mudo.Url("/oauth/token")},
                                                                              {"API", mudo.Url("/api")}}}}}})
                .toJson());
    f.close();
    TConfigPIX c = Config(2);
    // The shorter limit replaces the 10000 of the usual settings, so the test does not have to
    // wait that long for the silent server.
    c.PixTimeout = 300;
    Configura(c);
    for (int i = 0; TACBrPSP *p = Dm.PSP(i); ++i)
        p->Clear();
    try {
        Dm.ACBrPixCD1.CriarCobrancaImediata();
        ADD_FAILURE() << "charge created";
    } catch (const EACBrPixException &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Tempo esgotado"))) << e.Message().toStdString();
    }
    // The list of authorities is shared by the whole process, so it is emptied again to keep this
    // trust out of later tests.
    THttpCliente::CAsGlobais().clear();
}

TEST_F(PixTest, DynamicPayloadFromTheLocation) {
    // 29B1 is the well-known check value of CRC-16 with polynomial 1021 and initial value FFFF for
    // the digits 1 to 9, so it fixes the variant in use.
    EXPECT_EQ(CRC16PIX(QStringLiteral("123456789")), QStringLiteral("29B1"));
    EXPECT_EQ(CRC16PIX(QStringLiteral("abc")), QStringLiteral("514A"));
    TACBrPixCD pix;
    // Both names are longer than their fields allow: the payload below keeps 25 characters of the
    // receiver's name and 15 of the city, cutting in the middle of a word.
    pix.RecebedorNome = QStringLiteral("LOJA DO ZELIMO COMERCIO DE ALIMENTOS");
    pix.RecebedorCidade = QStringLiteral("SAO JOSE DOS CAMPOS");
    const QString payload = pix.GerarQRCodeDinamico(QStringLiteral("https://pix.example.invalid/qr/v2/abc"));
    const QString esperado = QStringLiteral("000201010212"
                                            "26510014br.gov.bcb.pix2529pix.example.invalid/qr/v2/abc"
                                            "52040000530398658"
                                            "02BR5925LOJA DO ZELIMO COMERCIO D6015SAO JOSE DOS CA62070503***6304");
    // The text ends with 6304, the tag and length of the checksum, and these four characters are
    // part of what is summed. Only the last four characters of the payload are the checksum
    // itself.
    EXPECT_EQ(payload.left(payload.size() - 4), esperado);
    EXPECT_EQ(payload.right(4), CRC16PIX(esperado));
}

} // namespace
