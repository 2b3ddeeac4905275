// The dynamic-PIX settings of the integration server's CONFIG_PIX, one value per column, and the token cache
// of the payment provider in dados.cnf.
#pragma once

#include "SysUtils.h"

#include <QString>
#include <variant>
#include <vector>

class TDataSet;

struct TConfigPIX {
    QString RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
    bool AutManual = false;
    int PIXPSP = 0;
    int PixAmbiente = 0;
    int PixTimeout = 0;
    int CobExpiracao = 0;
    QString ProxyHost, ProxyPorta, ProxyUser, ProxyPass; // ProxyPass opened (stored sealed)
    QString LogArquivo;
    int LogNivel = 0;
    QString ShipayClientID, ShipaySecretKey, ShipayAccessKey;
    QString BancoBrasilChavePIX, BancoBrasilClientID, BancoBrasilClientSecret, BancoBrasilDevAppKey,
        BancoBrasilTipochave, BancoBrasilVersaoAPI;
    int BancoBrasilTpCert = 0;
    QString BancoBrasilArqChavePriv, BancoBrasilArqCertif, BancoBrasilArqPFX, BancoBrasilSenhaPFX;
    QString ItauChavePIX, ItauClientID, ItauClientSecret, ItauArqChavePrivada, ItauArqCertificado;
    QString SantanderChavePIX, SantanderConsumerKey, SantanderConsumerSecret, SantanderArqCertificadoPFX,
        SantanderSenhaCertificadoPFX;
    QString SicrediChavePIX, SicrediClientID, SicrediClientSecret, SicrediArqChavePrivada, SicrediArqCertificado,
        SicrediCertificadoCSR;
    QString SicoobChavePIX, SicoobClientID, SicoobArqChavePrivada, SicoobArqCertificado;
    QString PagSeguroChavePIX, PagSeguroClientID, PagSeguroClientSecret, PagSeguroArqChavePrivada,
        PagSeguroArqCertificado;
    QString GerenciaNetChavePIX, GerenciaNetClientID, GerenciaNetClientSecret, GerenciaNetArqPFX;
    QString BradescoChavePIX, BradescoClientID, BradescoClientSecret, BradescoArqPFX, BradescoSenhaPFX;
    QString InterChavePIX, InterClientID, InterClientSecret, InterChavePrivada, InterCertificado;
    QString PixPDVCNPJ, PixPDVToken, PixPDVSecretKey;
    QString AilosChavePIX, AilosClientID, AilosClientSecret, AilosChavePrivada, AilosCertificado,
        AilosCertificadoRoot;
    QString MateraClientID, MateraSecretKey, MateraClientSecret, MateraArqCertificado, MateraArqChavePrivada,
        MateraAccountId, MateraChavePIX;
    double MateraMediatorFee = 0;
    QString CieloChavePIX, CieloClientID, CieloClientSecret;
};

// The settings of the last successful read of CONFIG_PIX, for the whole process (each dynamic PIX payment
// reads them again); gCobExpiracao is the charge expiry in seconds.
extern TConfigPIX gConfigPIX;
extern int gCobExpiracao;

// The columns of CONFIG_PIX in the order they are read, each with its setting.
struct TColunaConfigPIX {
    const char *Coluna;
    std::variant<QString TConfigPIX::*, int TConfigPIX::*, bool TConfigPIX::*, double TConfigPIX::*> Campo;
};
const std::vector<TColunaConfigPIX> &ColunasConfigPIX();

// Every column of the row by name into the settings; a missing column raises the data-access error.
// The proxy password is opened from its sealed form (a clear value of an older writer reads as it is).
void LeConfiguracaoPIX(TDataSet *linha, TConfigPIX &config);

// ---- dados.cnf ------------------------------------------------------------------------------------------

inline const QString cDadosCnf = QStringLiteral("dados.cnf");

// The path of dados.cnf beside the program (found case-insensitively; the system's spelling when new).
QString ArquivoDadosCnf();

// The cached token of [Autenticar] with the provider, environment and client id it was issued for. The token
// is stored sealed; a clear token of an older version still reads.
struct TTokenPIX {
    QString Token;
    TDateTime Validade = 0;
    QString PSP, Ambiente, ClientID;
};
TTokenPIX LeTokenPIX();
void GravaTokenPIX(const TTokenPIX &token);

// The settings into dados.cnf by section, secrets sealed (GravarConfiguracaoPIX).
void GravaConfiguracaoPIXCnf(const TConfigPIX &config);
