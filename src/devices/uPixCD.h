// The PIX charge component of the terminal and its payment-provider (PSP) components: immediate charges of
// the BACEN PIX API (OAuth2 client-credentials token, POST /cob, GET /cob/{txid}, PATCH /cob/{txid}) on the
// terminal's HTTP client. Each provider's addresses, authentication form and certificate are a row of a table;
// providers whose API is not the standard one answer "PSP não suportado" to every call.
#pragma once

#include "HttpCliente.h"
#include "SysUtils.h"

#include <functional>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Charge status of the BACEN PIX API.
enum TACBrPIXStatusCobranca {
    stcNENHUM = 0,
    stcATIVA = 1,
    stcCONCLUIDA = 2,
    stcREMOVIDA_PELO_USUARIO_RECEBEDOR = 3,
    stcREMOVIDA_PELO_PSP = 4,
};
TACBrPIXStatusCobranca StatusCobrancaDeTexto(const QString &texto);
QString TextoStatusCobranca(TACBrPIXStatusCobranca status);

enum TACBrPixCDAmbiente { ambTeste = 0, ambProducao = 1, ambPreProducao = 2 };

// A refusal of the provider (application/problem+json): title, detail and the whole answer.
struct TPixProblema {
    int Status = 0;
    QString Title, Detail;
    QByteArray Json;
    bool DoPSP = false; // the provider's own problem document; false for one in our words (Json is its title)
    void Clear() { *this = TPixProblema(); }
    QString AsJSON() const { return QString::fromUtf8(Json); }
    // What the operator reads: the provider's problem as it sent it, or our reason.
    QString Texto() const { return DoPSP ? AsJSON() : Title; }
};

// A communication failure with the provider (not a refusal), or a provider the terminal cannot reach.
class EACBrPixException : public Exception {
public:
    using Exception::Exception;
};

struct TPixCobSolicitada {
    int Expiracao = 0;
    QString Chave;
    QString DevedorNome, DevedorCPF, DevedorCNPJ; // no debtor when the name is empty
    QList<QPair<QString, QString>> InfoAdicionais;
    double Valor = 0;
    void Clear() { *this = TPixCobSolicitada(); }
    QByteArray AsJSON() const;
};

struct TPixRecebido {
    QString EndToEndId, Valor, Horario;
};

struct TPixCobranca {
    QString TxId, PixCopiaECola, Location;
    TACBrPIXStatusCobranca Status = stcNENHUM;
    QList<TPixRecebido> Pix;
    void Clear() { *this = TPixCobranca(); }
    // The charge of a whole JSON object; false (and the charge left clear) for anything else.
    bool LeJSON(const QByteArray &json);
};

// How a provider's API is reached: the standard form's variations.
enum class TPixAutenticacao { Nenhuma, BasicFormulario, BasicJson, CredenciaisNoCorpo };
enum class TPixCertificado { Nenhum, PEM, PFX };

struct TPixPerfil {
    QString Nome;        // the component's name: "BancoDoBrasil", "Itau", …
    bool Suportado = false;
    TPixAutenticacao Autenticacao = TPixAutenticacao::BasicFormulario;
    QString TokenUrl[3], ApiUrl[3]; // by environment: test, production, pre-production
};

// The table of the fourteen providers, by PIXPSP index. Addresses may be replaced by "PixPSPs.json" beside the
// program: {"<Nome>": {"<ambiente 0-2 or *>": {"Token": "...", "API": "..."}}}.
const QList<TPixPerfil> &PerfisPSP();
// The addresses of that file over the profiles'. The file is read whole before any address changes: one that
// is not such an object, or gives an address that is not an http or https one, is refused
// (EACBrPixException) and the profiles stay as they were. No file: nothing changes.
void AplicaArquivoPerfis(QList<TPixPerfil> &perfis);

// One payment-provider component: the settings of its CONFIG_PIX columns.
class TACBrPSP {
public:
    explicit TACBrPSP(int indice);

    int Indice;
    TPixPerfil Perfil;
    QString ChavePIX, ClientID, ClientSecret;
    QString DeveloperApplicationKey;       // Banco do Brasil: sent as gw-dev-app-key
    int APIVersion = 1;                    // Banco do Brasil: 2 carries the client certificate
    QString APIVersionTexto;               // PixPDV: "mediator"
    QString ArqChavePrivada, ArqCertificado, ArqPFX, ArqCertificadoRoot;
    QByteArray SenhaPFX;                   // single-byte text
    QString SecretKey, AccessKey, CNPJ, Token, AccountId, SandboxToken; // other APIs
    Currency MediatorFee;
    TPixCertificado Certificado = TPixCertificado::Nenhum;

    // Token hooks: the cached token and its expiry before authenticating; the new ones after.
    std::function<void(QString &aToken, TDateTime &aValidadeToken)> OnAntesAutenticar;
    std::function<void(const QString &aToken, TDateTime aValidadeToken)> OnDepoisAutenticar;

    // The token of this component's last authentication (kept in memory when no hooks are attached).
    QString TokenAtual;
    TDateTime ValidadeToken = 0;
    void Clear() { TokenAtual.clear(), ValidadeToken = 0; }
};

class TACBrPixCD {
public:
    QString RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
    TACBrPixCDAmbiente Ambiente = ambTeste;
    int TimeOut = 90000; // ms of each web call
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    QString ArqLOG;
    int NivelLog = 0;
    TACBrPSP *PSP = nullptr;

    TPixCobSolicitada CobSolicitada;
    TPixCobranca CobGerada;   // the charge created
    TPixCobranca CobCompleta; // the charge consulted
    TPixProblema Problema;

    // The selected provider's state and the charges: a fresh start for one payment.
    void Clear();

    // True: created (CobGerada); False: refused (Problema). EACBrPixException when the provider cannot be
    // reached or is not supported.
    bool CriarCobrancaImediata();
    bool ConsultarCobrancaImediata(const QString &txid);
    // Asks the provider to remove a charge still active (PATCH with REMOVIDA_PELO_USUARIO_RECEBEDOR).
    bool RemoverCobrancaImediata(const QString &txid);

    // The dynamic BR Code of a charge's location.
    QString GerarQRCodeDinamico(const QString &location) const;

private:
    THttpResposta Chama(THttpPedido pedido, bool autenticado);
    void Autentica(bool renovar);
    void Configura(THttpCliente &cliente) const;
    QString Api(const QString &caminho) const;
    TACBrPSP &Selecionado() const;
    void DefineProblema(int status, const QString &titulo);
    void LeProblema(const THttpResposta &resposta, const QString &rotina);
    bool LeCobranca(const THttpResposta &resposta, TPixCobranca &cobranca, const QString &rotina);
};

// ---- BR Code (EMV QR, merchant presented) -----------------------------------------------------------------
// The QR carries the payload's UTF-8 bytes: lengths and the CRC count those bytes, so a payload stays
// readable to the payer's bank whatever it holds. The payloads the till builds are plain ASCII (TextoBRCode).

// EMV field: id, two-digit length (of the value's UTF-8 bytes), value.
QString CampoEMV(const QString &id, const QString &valor);
// CRC-16/CCITT-FALSE (start 0xFFFF, polynomial 0x1021, no final XOR) of the bytes, four upper-case hex
// digits.
QString CRC16CCITT(const QByteArray &bytes);
// That CRC over the payload's UTF-8 bytes, the bytes the QR carries.
QString CRC16PIX(const QString &payload);
// A text for a BR Code field: accents and every other character outside ASCII dropped ("SÃO JOSÉ" is
// "SAO JOSE"); with maximo above 0 cut to that many characters, without the blanks a cut leaves at its end.
QString TextoBRCode(const QString &texto, int maximo = 0);
