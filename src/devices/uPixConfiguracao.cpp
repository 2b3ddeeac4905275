/*
 * Carries the dynamic-PIX settings from a CONFIG_PIX row into a TConfigPIX, and from there into
 * the sections of dados.cnf. Two tables of member pointers drive this: cColunas pairs columns with
 * members for reading the row, cChavesCnf pairs file keys with members for writing the file. The
 * provider's token cache sits in the same file, in a section the settings writer also touches: it
 * drops the cached token when AutManual is off. Secrets are sealed with a binding built from file,
 * section and key, so reading and writing have to name the same three.
 */
#include "uPixConfiguracao.h"

#include "DB.h"
#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"

// Holds the defaults of TConfigPIX until a caller fills it; LeConfiguracaoPIX writes only to the
// object it is handed.
TConfigPIX gConfigPIX;
int gCobExpiracao = 0;

namespace {

// One name serves as both column text and member, so C(PIXPSP) becomes {"PIXPSP",
// &TConfigPIX::PIXPSP}. Renaming a member therefore also changes the column that is looked up in
// the row.
#define C(col) {#col, &TConfigPIX::col}

// A new setting needs its member in TConfigPIX and an entry here; without the entry the member
// keeps its default after a read. The member's type has to be one of the four the variant in
// TColunaConfigPIX accepts.
const std::vector<TColunaConfigPIX> cColunas = {
    C(RecebedorNome), C(RecebedorCEP), C(RecebedorCidade), C(RecebedorUF), C(AutManual), C(PIXPSP),
    C(PixAmbiente), C(PixTimeout), C(CobExpiracao), C(ProxyHost), C(ProxyPorta), C(ProxyUser), C(ProxyPass),
    C(LogArquivo), C(LogNivel),
    C(ShipayClientID), C(ShipaySecretKey), C(ShipayAccessKey),
    C(BancoBrasilChavePIX), C(BancoBrasilClientID), C(BancoBrasilClientSecret), C(BancoBrasilDevAppKey),
    C(BancoBrasilTipochave), C(BancoBrasilVersaoAPI), C(BancoBrasilTpCert), C(BancoBrasilArqChavePriv),
    C(BancoBrasilArqCertif), C(BancoBrasilArqPFX), C(BancoBrasilSenhaPFX),
    C(ItauChavePIX), C(ItauClientID), C(ItauClientSecret), C(ItauArqChavePrivada), C(ItauArqCertificado),
    C(SantanderChavePIX), C(SantanderConsumerKey), C(SantanderConsumerSecret), C(SantanderArqCertificadoPFX),
    C(SantanderSenhaCertificadoPFX),
    C(SicrediChavePIX), C(SicrediClientID), C(SicrediClientSecret), C(SicrediArqChavePrivada),
    C(SicrediArqCertificado), C(SicrediCertificadoCSR),
    C(SicoobChavePIX), C(SicoobClientID), C(SicoobArqChavePrivada), C(SicoobArqCertificado),
    C(PagSeguroChavePIX), C(PagSeguroClientID), C(PagSeguroClientSecret), C(PagSeguroArqChavePrivada),
    C(PagSeguroArqCertificado),
    C(GerenciaNetChavePIX), C(GerenciaNetClientID), C(GerenciaNetClientSecret), C(GerenciaNetArqPFX),
    C(BradescoChavePIX), C(BradescoClientID), C(BradescoClientSecret), C(BradescoArqPFX), C(BradescoSenhaPFX),
    C(InterChavePIX), C(InterClientID), C(InterClientSecret), C(InterChavePrivada), C(InterCertificado),
    C(PixPDVCNPJ), C(PixPDVToken), C(PixPDVSecretKey),
    C(AilosChavePIX), C(AilosClientID), C(AilosClientSecret), C(AilosChavePrivada), C(AilosCertificado),
    C(AilosCertificadoRoot),
    C(MateraClientID), C(MateraSecretKey), C(MateraClientSecret), C(MateraArqCertificado),
    C(MateraArqChavePrivada), C(MateraAccountId), C(MateraChavePIX), C(MateraMediatorFee),
    C(CieloChavePIX), C(CieloClientID), C(CieloClientSecret),
};

#undef C

// Shared by the token functions and GravaConfiguracaoPIXCnf, and also part of the binding the
// token is sealed with.
const QString cAutenticar = QStringLiteral("Autenticar");

} // namespace

const std::vector<TColunaConfigPIX> &ColunasConfigPIX() {
    return cColunas;
}

// Reads into a local copy, so an error raised by a missing column leaves the caller's settings as
// they were.
void LeConfiguracaoPIX(TDataSet *linha, TConfigPIX &config) {
    TConfigPIX lido;
    for (const TColunaConfigPIX &coluna : cColunas) {
        TField *campo = linha->FieldByName(QLatin1String(coluna.Coluna));
        // The variant knows which kind of member the column fills, and visit instantiates the
        // lambda once for each kind. The expression lido.*membro is an lvalue, so decltype gives a
        // reference; without remove_reference_t none of the is_same tests below would match.
        std::visit(
            [&](auto membro) {
                using T = std::remove_reference_t<decltype(lido.*membro)>;
                // The branches must be if constexpr, since each assignment has to compile only for
                // its own member type. The last else is left with double, which MateraMediatorFee
                // uses.
                if constexpr (std::is_same_v<T, QString>)
                    lido.*membro = campo->AsString();
                else if constexpr (std::is_same_v<T, int>)
                    lido.*membro = campo->AsInteger();
                else if constexpr (std::is_same_v<T, bool>)
                    lido.*membro = campo->AsBoolean();
                else
                    lido.*membro = campo->AsFloat();
            },
            coluna.Campo);
    }
    // Done after the loop, which copies this column still sealed. It is the only column opened
    // here; the other secrets stay as the row gives them.
    lido.ProxyPass = Desprotege(lido.ProxyPass, VinculoColuna(QStringLiteral("CONFIG_PIX"), QStringLiteral("PROXYPASS")));
    // Replaced only once the whole row has been read.
    config = lido;
}

// ---- dados.cnf ------------------------------------------------------------------------------------------

QString ArquivoDadosCnf() {
    return FindFile(ProgramFolder() + cDadosCnf);
}

// Absent keys come back as empty text, and as 0 for Validade. Nothing is compared here: provider,
// environment and client id are returned with the token so that the caller can decide whether it
// still applies.
TTokenPIX LeTokenPIX() {
    const TIniFile ini(ArquivoDadosCnf());
    TTokenPIX t;
    t.Token = Desprotege(ini.ReadString(cAutenticar, QStringLiteral("Token"), QString()),
                         VinculoIni(cDadosCnf, cAutenticar, QStringLiteral("Token")));
    t.Validade = ini.ReadDateTime(cAutenticar, QStringLiteral("Validade"), 0);
    t.PSP = ini.ReadString(cAutenticar, QStringLiteral("PSP"), QString());
    t.Ambiente = ini.ReadString(cAutenticar, QStringLiteral("Ambiente"), QString());
    t.ClientID = ini.ReadString(cAutenticar, QStringLiteral("ClientID"), QString());
    return t;
}

// Writes the five keys LeTokenPIX reads, with the same binding for the token. The same five are
// deleted by GravaConfiguracaoPIXCnf, so a key added here belongs in that list too.
void GravaTokenPIX(const TTokenPIX &t) {
    TIniFile ini(ArquivoDadosCnf());
    ini.WriteString(cAutenticar, QStringLiteral("Token"),
                    Protege(t.Token, VinculoIni(cDadosCnf, cAutenticar, QStringLiteral("Token"))));
    ini.WriteDateTime(cAutenticar, QStringLiteral("Validade"), t.Validade);
    ini.WriteString(cAutenticar, QStringLiteral("PSP"), t.PSP);
    ini.WriteString(cAutenticar, QStringLiteral("Ambiente"), t.Ambiente);
    ini.WriteString(cAutenticar, QStringLiteral("ClientID"), t.ClientID);
}

namespace {

// One key of dados.cnf written from a setting; secrets go sealed.
struct TChaveCnf {
    const char *Secao, *Chave;
    // Only text and whole numbers fit; the boolean AutManual is written separately by
    // GravaConfiguracaoPIXCnf.
    std::variant<QString TConfigPIX::*, int TConfigPIX::*> Campo;
    // Takes effect for text members only, as the integer branch of the writer does not look at it.
    bool Segredo = false;
};

#define K(secao, chave, campo) {secao, chave, &TConfigPIX::campo, false}
// Same entry as K but marked secret, so S("Proxy", "Pass", ProxyPass) has its value go through
// Protege before it is written.
#define S(secao, chave, campo) {secao, chave, &TConfigPIX::campo, true}

// The entries are written in this order. Not every column has a key: those of Inter, Ailos, Matera
// and Cielo are read from the row but have no entry here.
const std::vector<TChaveCnf> cChavesCnf = {
    K("Recebedor", "Nome", RecebedorNome), K("Recebedor", "CEP", RecebedorCEP),
    K("Recebedor", "Cidade", RecebedorCidade), K("Recebedor", "UF", RecebedorUF),
    K("PIX", "PSP", PIXPSP), K("PIX", "Ambiente", PixAmbiente), K("PIX", "TimeOut", PixTimeout),
    K("Cobranca", "Expiracao", CobExpiracao),
    K("Proxy", "Host", ProxyHost), K("Proxy", "Porta", ProxyPorta), K("Proxy", "User", ProxyUser),
    S("Proxy", "Pass", ProxyPass),
    K("Log", "Arquivo", LogArquivo), K("Log", "Nivel", LogNivel),
    K("Shipay", "ClientID", ShipayClientID), S("Shipay", "SecretKey", ShipaySecretKey),
    S("Shipay", "AccessKey", ShipayAccessKey),
    K("BancoBrasil", "ChavePIX", BancoBrasilChavePIX), K("BancoBrasil", "ClientID", BancoBrasilClientID),
    S("BancoBrasil", "ClientSecret", BancoBrasilClientSecret),
    S("BancoBrasil", "DeveloperApplicationKey", BancoBrasilDevAppKey),
    K("Itau", "ChavePIX", ItauChavePIX), K("Itau", "ClientID", ItauClientID),
    S("Itau", "ClientSecret", ItauClientSecret), K("Itau", "ArqChavePrivada", ItauArqChavePrivada),
    K("Itau", "ArqCertificado", ItauArqCertificado),
    K("Santander", "ChavePIX", SantanderChavePIX), K("Santander", "ConsumerKey", SantanderConsumerKey),
    S("Santander", "ConsumerSecret", SantanderConsumerSecret),
    K("Santander", "ArqCertificadoPFX", SantanderArqCertificadoPFX),
    S("Santander", "SenhaCertificadoPFX", SantanderSenhaCertificadoPFX),
    K("Sicredi", "ChavePIX", SicrediChavePIX), K("Sicredi", "ClientID", SicrediClientID),
    S("Sicredi", "ClientSecret", SicrediClientSecret), K("Sicredi", "ArqChavePrivada", SicrediArqChavePrivada),
    K("Sicredi", "ArqCertificado", SicrediArqCertificado),
    K("Sicoob", "ChavePIX", SicoobChavePIX), K("Sicoob", "ClientID", SicoobClientID),
    K("Sicoob", "ArqChavePrivada", SicoobArqChavePrivada), K("Sicoob", "ArqCertificado", SicoobArqCertificado),
    K("PagSeguro", "ChavePIX", PagSeguroChavePIX), K("PagSeguro", "ClientID", PagSeguroClientID),
    S("PagSeguro", "ClientSecret", PagSeguroClientSecret),
    K("PagSeguro", "ArqChavePrivada", PagSeguroArqChavePrivada),
    K("PagSeguro", "ArqCertificado", PagSeguroArqCertificado),
    K("GerenciaNet", "ChavePIX", GerenciaNetChavePIX), K("GerenciaNet", "ClientID", GerenciaNetClientID),
    S("GerenciaNet", "ClientSecret", GerenciaNetClientSecret), K("GerenciaNet", "ArqPFX", GerenciaNetArqPFX),
    K("Bradesco", "ChavePIX", BradescoChavePIX), K("Bradesco", "ClientID", BradescoClientID),
    S("Bradesco", "ClientSecret", BradescoClientSecret), K("Bradesco", "ArqPFX", BradescoArqPFX),
    S("Bradesco", "SenhaPFX", BradescoSenhaPFX),
    K("PixPDV", "CNPJ", PixPDVCNPJ), S("PixPDV", "Token", PixPDVToken), S("PixPDV", "SecretKey", PixPDVSecretKey),
};

#undef K
#undef S

} // namespace

// Walks cChavesCnf, slipping the [Autenticar] keys in after the receiver's, and ends with the one
// key that depends on a file being present.
void GravaConfiguracaoPIXCnf(const TConfigPIX &config) {
    TIniFile ini(ArquivoDadosCnf());
    const auto escreve = [&](const TChaveCnf &k) {
        const QString secao = QLatin1String(k.Secao), chave = QLatin1String(k.Chave);
        // get_if yields a pointer to the stored member pointer, or null when the entry holds an
        // integer member. Hence the two stars: config.**texto first fetches the member pointer,
        // then applies it to config.
        if (const auto *texto = std::get_if<QString TConfigPIX::*>(&k.Campo))
            ini.WriteString(secao, chave,
                            k.Segredo ? Protege(config.**texto, VinculoIni(cDadosCnf, secao, chave)) : config.**texto);
        else
            ini.WriteInteger(secao, chave, config.*std::get<int TConfigPIX::*>(k.Campo));
    };
    // The entry Recebedor/UF doubles as the trigger for the [Autenticar] step. If it were removed
    // or renamed in the table, Manual would no longer be written and the old token keys would
    // stay.
    for (const TChaveCnf &k : cChavesCnf) {
        escreve(k);
        // [Autenticar] Manual right after the receiver, as the settings are laid out.
        if (QLatin1String(k.Secao) == QLatin1String("Recebedor") && QLatin1String(k.Chave) == QLatin1String("UF")) {
            // With AutManual off the cached token and the data identifying it are deleted, so a
            // later LeTokenPIX gets its defaults; with it on they are left untouched.
            ini.WriteBool(cAutenticar, QStringLiteral("Manual"), config.AutManual);
            if (!config.AutManual)
                for (const char *chave : {"Token", "Validade", "PSP", "Ambiente", "ClientID"})
                    ini.DeleteKey(cAutenticar, QLatin1String(chave));
        }
    }
    // The certificate request of Sicredi only when that file is there.
    if (FileExists(config.SicrediCertificadoCSR))
        ini.WriteString(QStringLiteral("Sicredi"), QStringLiteral("CertificadoCSR"), config.SicrediCertificadoCSR);
}
