// The PIX side of the component data module: the charge component and the provider components configured
// from the settings of CONFIG_PIX, and the provider token cache of dados.cnf.
#include "uDmAcBr.h"

#include "uPixConfiguracao.h"
#include "Win1252.h"

// Loads the PIX settings of gConfigPIX into the charge component and its provider components, and
// reuses the provider's token between authentications. PSP turns the configured number into a
// component by its position in the table, so reordering the table changes what a stored setting
// selects. ConfigurarACBrPIXCD picks the active provider and, under manual authentication, hooks
// the two token handlers to it; ConfigurarACBrPSPs fills the credentials of each provider,
// selected or not. The handlers read and write the cached token together with the provider,
// environment and client it was issued for.
TACBrPSP *TDmAcBr::PSP(int indice) {
    TACBrPSP *psps[] = {&ACBrPSPShipay1,    &ACBrPSPBancoDoBrasil1, &ACBrPSPItau1,       &ACBrPSPSantander1,
                        &ACBrPSPSicredi1,   &ACBrPSPSicoob1,        &ACBrPSPPagSeguro1,  &ACBrPSPGerenciaNet1,
                        &ACBrPSPBradesco1,  &ACBrPSPPixPDV1,        &ACBrPSPInter1,      &ACBrPSPAilos1,
                        &ACBrPSPMatera1,    &ACBrPSPCielo1};
    // An index outside the table answers null: 14 is the first one past the end. The callers rely
    // on this both to reject a bad setting and to end a loop over the providers.
    return indice >= 0 && indice < int(std::size(psps)) ? psps[indice] : nullptr;
}

void TDmAcBr::ConfigurarACBrPIXCD() {
    const TConfigPIX &c = gConfigPIX;
    ACBrPixCD1.RecebedorNome = c.RecebedorNome;
    ACBrPixCD1.RecebedorCEP = c.RecebedorCEP;
    ACBrPixCD1.RecebedorCidade = c.RecebedorCidade;
    ACBrPixCD1.RecebedorUF = c.RecebedorUF;
    // An environment outside 0 to 2 is pulled to the nearest end, so 5 becomes 2 and -1 becomes 0.
    ACBrPixCD1.Ambiente = TACBrPixCDAmbiente(qBound(0, c.PixAmbiente, 2));
    ACBrPixCD1.TimeOut = c.PixTimeout > 0 ? c.PixTimeout : 90000;
    ACBrPixCD1.ProxyHost = c.ProxyHost;
    ACBrPixCD1.ProxyPort = c.ProxyPorta;
    ACBrPixCD1.ProxyUser = c.ProxyUser;
    ACBrPixCD1.ProxyPass = c.ProxyPass;
    ACBrPixCD1.ArqLOG = c.LogArquivo;
    ACBrPixCD1.NivelLog = c.LogNivel;

    TACBrPSP *psp = PSP(c.PIXPSP);
    // The check comes before the provider and its hooks are touched, so a bad number leaves the
    // earlier selection in place, though the receiver, proxy and log settings above are already
    // the new ones.
    if (!psp) throw Exception(QStringLiteral("PSP configurado é inválido"));
    ACBrPixCD1.PSP = psp;
    // The hooks are taken off all providers first, so one selected earlier, or one whose manual
    // authentication was switched off, no longer uses the token cache.
    for (int i = 0; TACBrPSP *p = PSP(i); ++i) {
        p->OnAntesAutenticar = nullptr;
        p->OnDepoisAutenticar = nullptr;
    }
    if (c.AutManual) {
        psp->OnAntesAutenticar = [this](QString &token, TDateTime &validade) { DoAntesAutenticar(token, validade); };
        psp->OnDepoisAutenticar = [this](const QString &token, TDateTime validade) {
            DoDepoisAutenticar(token, validade);
        };
    }
}

void TDmAcBr::ConfigurarACBrPSPs() {
    const TConfigPIX &c = gConfigPIX;
    const auto padrao = [](TACBrPSP &p, const QString &chave, const QString &id, const QString &segredo) {
        p.ChavePIX = chave;
        p.ClientID = id;
        p.ClientSecret = segredo;
    };
    // Sets the certificate kind together with the two files that kind needs; the PFX fields keep
    // what they held.
    const auto pem = [](TACBrPSP &p, const QString &chavePrivada, const QString &certificado) {
        p.Certificado = TPixCertificado::PEM;
        p.ArqChavePrivada = chavePrivada;
        p.ArqCertificado = certificado;
    };
    const auto pfx = [](TACBrPSP &p, const QString &arquivo, const QString &senha) {
        p.Certificado = TPixCertificado::PFX;
        p.ArqPFX = arquivo;
        p.SenhaPFX = ToAnsi(senha); // the files were sealed with single-byte text
    };

    ACBrPSPShipay1.ClientID = c.ShipayClientID;
    ACBrPSPShipay1.SecretKey = c.ShipaySecretKey;
    ACBrPSPShipay1.AccessKey = c.ShipayAccessKey;

    TACBrPSP &bb = ACBrPSPBancoDoBrasil1;
    padrao(bb, c.BancoBrasilChavePIX, c.BancoBrasilClientID, c.BancoBrasilClientSecret);
    bb.DeveloperApplicationKey = c.BancoBrasilDevAppKey;
    // Only the exact text apiVersao2, blanks around it aside, selects version 2; an empty or
    // unknown setting means version 1.
    bb.APIVersion = c.BancoBrasilVersaoAPI.trimmed() == QLatin1String("apiVersao2") ? 2 : 1;
    // Version 1 runs without a certificate, so the kind is reset here; otherwise going back from
    // version 2 would keep the earlier one.
    bb.Certificado = TPixCertificado::Nenhum;
    if (bb.APIVersion == 2) {
        if (c.BancoBrasilTpCert != 0)
            pem(bb, c.BancoBrasilArqChavePriv, c.BancoBrasilArqCertif);
        else
            pfx(bb, c.BancoBrasilArqPFX, c.BancoBrasilSenhaPFX);
    }

    padrao(ACBrPSPItau1, c.ItauChavePIX, c.ItauClientID, c.ItauClientSecret);
    pem(ACBrPSPItau1, c.ItauArqChavePrivada, c.ItauArqCertificado);

    padrao(ACBrPSPSantander1, c.SantanderChavePIX, c.SantanderConsumerKey, c.SantanderConsumerSecret);
    pfx(ACBrPSPSantander1, c.SantanderArqCertificadoPFX, c.SantanderSenhaCertificadoPFX);

    padrao(ACBrPSPSicredi1, c.SicrediChavePIX, c.SicrediClientID, c.SicrediClientSecret);
    pem(ACBrPSPSicredi1, c.SicrediArqChavePrivada, c.SicrediArqCertificado);

    padrao(ACBrPSPSicoob1, c.SicoobChavePIX, c.SicoobClientID, QString());
    ACBrPSPSicoob1.SandboxToken.clear();
    pem(ACBrPSPSicoob1, c.SicoobArqChavePrivada, c.SicoobArqCertificado);

    padrao(ACBrPSPPagSeguro1, c.PagSeguroChavePIX, c.PagSeguroClientID, c.PagSeguroClientSecret);
    pem(ACBrPSPPagSeguro1, c.PagSeguroArqChavePrivada, c.PagSeguroArqCertificado);

    padrao(ACBrPSPGerenciaNet1, c.GerenciaNetChavePIX, c.GerenciaNetClientID, c.GerenciaNetClientSecret);
    pfx(ACBrPSPGerenciaNet1, c.GerenciaNetArqPFX, QString());

    padrao(ACBrPSPBradesco1, c.BradescoChavePIX, c.BradescoClientID, c.BradescoClientSecret);
    pfx(ACBrPSPBradesco1, c.BradescoArqPFX, c.BradescoSenhaPFX);

    ACBrPSPPixPDV1.CNPJ = c.PixPDVCNPJ;
    ACBrPSPPixPDV1.Token = c.PixPDVToken;
    ACBrPSPPixPDV1.ClientSecret = c.PixPDVSecretKey;
    ACBrPSPPixPDV1.APIVersionTexto = QStringLiteral("mediator");

    padrao(ACBrPSPInter1, c.InterChavePIX, c.InterClientID, c.InterClientSecret);
    pem(ACBrPSPInter1, c.InterChavePrivada, c.InterCertificado);

    padrao(ACBrPSPAilos1, c.AilosChavePIX, c.AilosClientID, c.AilosClientSecret);
    pem(ACBrPSPAilos1, c.AilosChavePrivada, c.AilosCertificado);
    ACBrPSPAilos1.ArqCertificadoRoot = c.AilosCertificadoRoot;

    TACBrPSP &matera = ACBrPSPMatera1;
    matera.ChavePIX = c.MateraChavePIX;
    matera.ClientID = c.MateraClientID;
    matera.AccountId = c.MateraAccountId;
    matera.SecretKey = c.MateraSecretKey;
    matera.MediatorFee = Currency::FromDouble(c.MateraMediatorFee);
    matera.ClientSecret = c.MateraClientSecret;
    pem(matera, c.MateraArqChavePrivada, c.MateraArqCertificado);

    padrao(ACBrPSPCielo1, c.CieloChavePIX, c.CieloClientID, c.CieloClientSecret);
}

namespace {

// What a cached token belongs to.
void Dono(const TConfigPIX &c, const TACBrPSP *psp, QString &psps, QString &ambiente, QString &clientId) {
    psps = QString::number(c.PIXPSP);
    ambiente = QString::number(c.PixAmbiente);
    // The client comes from the component, not from the settings, so ConfigurarACBrPSPs has to run
    // before the token handlers compare or store it.
    clientId = psp ? psp->ClientID : QString();
}

} // namespace

void TDmAcBr::DoAntesAutenticar(QString &aToken, TDateTime &aValidadeToken) {
    const TTokenPIX t = LeTokenPIX();
    QString psp, ambiente, clientId;
    Dono(gConfigPIX, ACBrPixCD1.PSP, psp, ambiente, clientId);
    // All three must match: a token stored for provider 2 in environment 0 is not offered once the
    // setting says environment 1. The expiry is handed over with the token and is not judged here.
    if (t.PSP == psp && t.Ambiente == ambiente && t.ClientID == clientId) {
        aToken = t.Token;
        aValidadeToken = t.Validade;
    } else {
        // Another provider's, environment's or client's token: the provider authenticates anew.
        aToken.clear();
        aValidadeToken = 0;
    }
}

void TDmAcBr::DoDepoisAutenticar(const QString &aToken, TDateTime aValidadeToken) {
    TTokenPIX t;
    t.Token = aToken;
    t.Validade = aValidadeToken;
    // The owner is written by the same function the reader compares with, so both sides have the
    // same text form.
    Dono(gConfigPIX, ACBrPixCD1.PSP, t.PSP, t.Ambiente, t.ClientID);
    GravaTokenPIX(t);
}
