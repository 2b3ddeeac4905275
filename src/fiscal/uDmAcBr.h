// The data module of the device, fiscal-printer, invoice and PIX components. Created first by the main block
// and kept for the process; it has no start-up work of its own. Here it holds what start-up sets.
#pragma once

#include "FiscalPrinter.h"
#include "uNFeDocumento.h"
#include "uPixCD.h"

#include <memory>
#include <QString>
#include <vector>

// SSL library choices of the invoice component.
enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomDelphiSoap, libWinCrypt };

// The invoice component, as far as start-up and the invoice configuration set it.
struct TACBrNFeConfiguracoes {
    TSSLLib SSLLib = TSSLLib::libNone;
    // Set from the company's invoice settings (AtualizaConfigAcBr).
    QString NumeroSerie, SenhaCertificado;         // certificate serial number and its password
    int FormaEmissao = 0;                          // form of issue
    bool Salvar = false;                           // save the files
    QString PathSalvar;                            // ... into
    QString IdCSC, CSC;                            // the consumer-invoice security code and its id
    enum TModeloDF { moNFe, moNFCe } ModeloDF = moNFe;
    QString VersaoDF = QStringLiteral("3.10");     // layout version
    QString PathSchemas;
    bool ExibirErroSchema = true;
    QString FormatoAlerta;
    QString UF;                                    // web-service state
    int Ambiente = 2;                              // 1 production, 2 homologation
    bool Visualizar = true;                        // web-service window
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    // The consultation service: its address when set (else the state's of UF and Ambiente), and the longest
    // wait of one call, in milliseconds.
    QString URLConsulta;
    int TimeOut = 30000;
};

// The invoice report tied to the invoice component.
struct TACBrNFeDANFEFR {
    QString FastFile; // template
    bool LayoutNFCe = false;
    QString PathPDF, Sistema, Usuario, Impressora, Email, Site, Logo;
    bool MostrarPreview = true;
    int NumCopias = 1;
};

class TDmAcBr {
public:
    TDmAcBr();
    ~TDmAcBr();
    TDmAcBr(const TDmAcBr &) = delete;
    TDmAcBr &operator=(const TDmAcBr &) = delete;

    // The SSL-library choice as the connection module reads it: kept as written, and the invoice component
    // set to the library of that name (an unknown name leaves it as it is).
    void BibliotecaSSL(const QString &valor);

    std::unique_ptr<FiscalPrinter> ACBrECF1; // never given a model; the terminal object gets it handed down
    TACBrNFeConfiguracoes ACBrNFe1;
    // The invoice component's document list: the builder (GerarNFe) clears it and fills one document.
    std::vector<TNFe> NotasFiscais;
    TACBrNFeDANFEFR ACBrNFeDANFEFR1;
    QString sDLL; // the SSL library choice, [CRIPTOGRAFIA] SSLLIB of ConfigZel.ini

    // ---- PIX (uDmAcBrPix.cpp): the charge component and the fourteen payment-provider components -------

    TACBrPixCD ACBrPixCD1;
    TACBrPSP ACBrPSPShipay1{0}, ACBrPSPBancoDoBrasil1{1}, ACBrPSPItau1{2}, ACBrPSPSantander1{3},
        ACBrPSPSicredi1{4}, ACBrPSPSicoob1{5}, ACBrPSPPagSeguro1{6}, ACBrPSPGerenciaNet1{7}, ACBrPSPBradesco1{8},
        ACBrPSPPixPDV1{9}, ACBrPSPInter1{10}, ACBrPSPAilos1{11}, ACBrPSPMatera1{12}, ACBrPSPCielo1{13};
    // The provider component of a PIXPSP index; nullptr outside 0 to 13.
    TACBrPSP *PSP(int indice);

    // The general settings of the last CONFIG_PIX read into the charge component and the provider chosen;
    // raises "PSP configurado é inválido" for an index outside 0 to 13.
    void ConfigurarACBrPIXCD();
    // Every provider component from its columns.
    void ConfigurarACBrPSPs();
    // Token cache of dados.cnf, attached to the selected provider when AutManual is on. A token is handed
    // back only for the provider, environment and client id it was issued for.
    void DoAntesAutenticar(QString &aToken, TDateTime &aValidadeToken);
    void DoDepoisAutenticar(const QString &aToken, TDateTime aValidadeToken);

    // ---- Handlers no event is bound to (uDmAcBrEventos.cpp) -------------------------------------------

    // The end of a PIN-pad command: the module drives no PIN pad, the operator is only told.
    void PinPadFimComando();
    // The private key the file-signature component asks for: the terminal's [RSA] CHAVEPRIV setting.
    void ACBrEAD1GetChavePrivada(QString &Chave) const;
    // Banco do Brasil's answers: a GET answered 200 on a "/pix" address gets, on each element of its "pix"
    // array (on the answer itself when it has none) that has a "pagador", the payer in its "infoPagador".
    static void RetornaInfoPagador(const QString &URL, const QString &Metodo, int ResultCode, QString &RespostaHttp);
};

extern TDmAcBr *DmAcBr;
