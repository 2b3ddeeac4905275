// The terminal object: the terminal's settings (ArqVerifica.ini), the logged operator, the last card-payment
// exchange, and the operations that drive the devices. Exactly one instance exists: TDmVarnel creates it as
// PAFECF, calls LeArquivoINI at once and keeps it until it is destroyed.
// The card-payment exchange, slips, drawer, scale and the fiscal menu add their members to this class in
// their own uFuncoesPAFECF<Topic>.cpp files.
#pragma once

#include "SysUtils.h"

#include <functional>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class FiscalPrinter;
class QLabel;
class TClientDataSet;
class TSQLConnection;

// The settings file beside the executable (the writer spells it "ArqVerifica.INI": the same file).
inline const QString cArqVerifica = QStringLiteral("ArqVerifica.ini");

// A top-up's row of RECARGAS.
struct TDadosRecarga {
    QString DDD, Celular;
    double Valor = 0;
    QString NSU, NomeRede, Caixa;
    int TipoDocumento = 0; // 0 paid in cash, 2 by card
};

// What an undo (NCN) of a card transaction came to: no saved copy to undo it from, undone (the manager took
// it), or kept aside with its decision for the recovery at the next start.
enum class TDesfechoNCN : int { SemCopia, Desfeita, Pendente };

class TFuncoesPAF {
public:
    TFuncoesPAF();  // CrieInstancia: every field zeroed, nothing read
    ~TFuncoesPAF(); // DestruaInstancia
    TFuncoesPAF(const TFuncoesPAF &) = delete;
    TFuncoesPAF &operator=(const TFuncoesPAF &) = delete;

    // ---- Settings file and general operations ------------------------------------------------------------

    // Reads ArqVerifica.ini into the fields; a missing file gives every settings field its default.
    void LeArquivoINI();
    // Rewrites every key from the fields, pSerial and pTotalizador scrambled into Serial and GTECF,
    // pModeloECF as Modelo. gSerial, gGT and gModeloECF are left as they are; pMD5 is not written.
    void GravaArqINI(const QString &pSerial, const QString &pTotalizador, const QString &pMD5,
                     int pModeloECF);
    void ZeraContadorCER();
    void IncrementaContadorCER();
    void AtualizaINI(bool CapturaMD5Atual); // has no effect
    // Shows Mensagem on Painel with the application in front, then waits Tempo seconds.
    void ExibeMensagem(int Tempo, const QString &Mensagem);
    bool RestauraAplicativo();
    static bool VerificaCaracterString(const QString &Texto, const QString &Caracter);
    static QString RemoveAspas(const QString &pTexto);

    // The path of the settings file (found case-insensitively in the program folder).
    static QString ArquivoINI();
    // The [PORTAS] setting of a system port name ("LPT1", "COM3", a share): where the slips, the drawer and
    // the scale really go on this machine; empty when the file sets none.
    static QString AjustePorta(const QString &porta);

    // ---- Fiscal-printer operations (ACBrECF1, never given a model)
    // -----------------------------------

    bool AbrePortaSerial();
    void FechaPortaSerial();
    bool AbreCupomFiscal();
    bool ImprimeItemECF(const QString &pUnid, const QString &pEAN, const QString &pDesc, const QString &pAliq,
                        const QString &pTipo, const QString &pQuant, const QString &pVal,
                        const QString &pDesconto, const QString &tipoDescAcre);
    bool CancelarItemCupom(const QString &pItem);
    bool IniciaFechamentoCupom(const QString &pTipo, const QString &pVal);
    bool RegistraFormaPagtoCupom(const QString &pFormaPag, const QString &pVal);
    bool TerminaFechamentoCupom(const QString &pMensagem);
    bool CancelaCupomECF();
    bool VerificaCupomAberto();
    bool VerificaJornadaFiscal(); // a failure warns and aborts the caller's action silently
    QString RetornaSerialECF();
    double RetornaGTECF();
    double RetornaVBECF();
    void CapturaContadoresECF();
    void CapturaDadosECF();
    bool VerificacoesPAFECF(QString &Mensagem);
    bool GravaDadosDocECF(const QString &pSigla);
    void FechaRelatorioGerencial(); // closes the open management report; a failure shows the error box
    bool VerificaImpressoraLigada();
    bool VerificaCupomFiscalFechado(int &pIDZelimo);
    void ApagarFormasPagCupom(int pIDZelimo, bool pConfirmado);

    // ---- Fiscal menu, fiscal-printer reports and the authenticated-files list (uFuncoesPAFECFMenu.cpp) ----

    void LeituraX();
    void AbreJornadaFiscal(double pValor);
    void FecharAbreJornadaFiscal(TDateTime DataHora);
    void EmiteReducaoZ(); // the day's own reduction goes through the fiscal day's closing (silent abort)
    void EfetuaSangria(const QString &pValor);
    void EfetuaSuprimento(const QString &pValor);
    void AdicionarAliquotaECF(const QString &pAliq, int pTipo);
    void AdicionarFormaPagtoECF(const QString &pFormaPag);
    QString RetornaVersaoImpressora(); // a failure reaches the caller
    void RetornaDadosImpressora();
    void MemoriaFiscal(const QString &pInicio, const QString &pFim, TDateTime pDatai, TDateTime pDataf,
                       bool pTipo, bool pInterval, bool pTipoLeitura, const QString &pNomeArq, bool pAto);
    bool EspelhoMFD(const QString &pArquivo, const QString &pInicio, const QString &pFim, TDateTime pDatai,
                    TDateTime pDataf, bool pinterval);
    bool ArquivoMFD(const QString &pArquivo, const QString &pInicio, const QString &pFim, TDateTime pDatai,
                    TDateTime pDataf, bool pinterval);
    void CancelarCupomNaoFiscal();
    bool AbreRelatorioGerencial();
    void ImprimeRelatorioGerencial(const QString &pTexto);
    void ImprimirFechamentoCaixa(const QString &Operador, const QString &Caixa, double Valor);
    void EmiteGerencialSangria(const QString &pCaixa, const QString &pOperador, TDateTime pData, double pValor);
    void EmiteGerencialVendaPrazo(TDateTime pData, double pValor, const QString &pCliente);
    void EmiteGerencialTicket(TDateTime pData, double pValor, double pVale, const QString &pCliente,
                              const QString &pCOO);
    void EmiteGerencialPromocional(double pValor, const QString &pCOO);
    void MesasAbertas();      // on the tables database
    void MesasTransferidas(); // on the tables database
    // Empties fCds (ALIQUOTA_TRIB, TOTALIZADOR) and fills it with the day's totals per programmed rate, then
    // CANC, DESC, F, N, I.
    void GuardaDadosJornada(TClientDataSet *fCds);
    // Writes ArqMD5.txt (N1, N2, N3 per authenticated file, N9) beside the executable, signs it with the
    // [RSA] private key and answers the digest of the signed file.
    QString GeraMD5PAFECF();

    // Seconds the printer clock may differ from the computer's before VerificacoesPAFECF reports it.
    static constexpr int cToleranciaHoraECF = 15 * 60;

    // ---- Slips, raw printing, drawer and scale (uFuncoesPAFECFImpressao.cpp, uFuncoesPAFECFSlipsTEF.cpp,
    // uFuncoesPAFECFBalanca.cpp) ------------------------------------------------------------------------------
    // Each printing operation answers whether the printer took the slip; when not, the reason is in
    // sErroImpressao and the caller warns the operator.

    bool EfetuaSuprimentoNFCe(const QString &pCaixa, const QString &pOperador, double pData, double pValor,
                              const QString &pAutorizado);
    bool EfetuaSangriaNFCe(const QString &pCaixa, const QString &pOperador, double pData, double pValor,
                           const QString &pMotivoRetirada, const QString &pAutorizacao);
    bool EmiteGerencialTicketNFCe(double pData, double pValor, double pVale, const QString &pCliente,
                                  const QString &pCOO);
    bool EmiteGerencialPromocionalNFCe(double pValor, const QString &pCOO);
    QStringList RetornaGerencialVendaPrazoNFCe(double pData, double pValor, const QString &pCliente);
    bool EmiteSenhaCozinha(TClientDataSet *CdsZelimo, TClientDataSet *CdsZelimoItens, TClientDataSet *cdsZelimoSenha,
                           TClientDataSet *cdsZelimoItemObs, TClientDataSet *CdsEmpresa);
    bool ImprimirFechamentoZelimo(const QString &Operador, const QString &Caixa, double Valor, int pIDCaixa);
    bool ImprimirFechamentoNFCe(const QString &Operador, const QString &Caixa, double Valor, int pIDCaixa);
    bool ImprimirResumoCaixa(const QString &Operador, const QString &Caixa, double pDataMov, int pIDFunc);
    bool EmiteGerencialVendaPrazoNFCe(double pData, double pValor, const QString &pCliente);
    bool EmiteCupomCancelaento(const QString &pOperador, const QString &pDocumento);
    bool ImprimeTransacaoPOSNFCe(const QString &pCOO, const QString &pNSU, const QString &pBandeira, double pValor);
    bool EmiteGerencialZelimo(TClientDataSet *CdsZelimo, TClientDataSet *CdsZelimoItens, TClientDataSet *CdsZelimoFP,
                              TClientDataSet *CdsEmpresa);
    bool ImprimeTransacaoTEFNFCe(int pTipoRel, int pVias, int pControle, const QString &pFormaPag,
                                 const QString &pCOO, double pValor);
    // The card receipt on the fiscal printer: a linked document (pTipoRel 0) or a management report (1).
    bool ImprimeTransacaoTEF(int pTipoRel, int pVias, int pControle, const QString &pFormaPag,
                             const QString &pCOO, double pValor);
    // Non-fiscal documents on the fiscal printer: 0 linked document, 1 management report.
    bool AbreCupomNaoFiscalECF(int pTipoRel, const QString &pFormaPag, const QString &pCOO, double pValor);
    bool ImprimeLinhaDocNaoFiscalECF(int pTipoRel, const QString &pTexto);
    bool FechaCupomNaoFiscalECF(int pTipoRel);
    bool AbreGavetaDinheiro();
    bool AtivarBalancaCaixa();
    double CapturarPesoBalanca(); // kg; 0 when no weight came, below 0 unstable, negative or overload
    void FinalizaLeitura();

    // ---- Card-payment exchange with the card-payment manager (uFuncoesPAFECFTEF.cpp) ----------------------
    // Requests go to the request folder of the exchange kind gBandeira as "IntPos.tmp" renamed to
    // "IntPos.001"; the manager acknowledges with "INTPOS.STS" and answers with "INTPOS.001" in the reply
    // folder. Every wait is bounded ([TEF] ESPERA_STATUS and ESPERA_RESPOSTA); a request is only counted as
    // sent when its rename succeeded, else the step fails with the reason in sErroTEF.

    bool VerificaGerenciadorPadrao(); // ATV: true when the manager acknowledged within seven seconds
    bool FuncaoVendaTEF(int pTipo);   // 1 CHQ, 2 CRT or ICI; false when the request could not be sent
    bool FuncaoAdministrativaTEF();   // ADM
    bool FuncaoVendaRecarga(const QString &pDDD, const QString &pNumTel, const QString &pCEP); // CEL
    // Reads the reply of the last request into Aprovado, Mensagem and the reply fields; an approved reply
    // with receipt lines is saved as the copy of pControle with its zelimo sidecar. Always answers false.
    bool AnalizaArquivoRetorno(bool &Aprovado, QString &Mensagem, int pControle);
    // CNF from the saved copy (pArquivo, or the copy of pControle). False when the copy is missing, or when
    // the manager did not take or acknowledge it: the copy is then kept aside, with the decision, for the
    // recovery at the next start.
    bool ConfirmaTransacao(int pControle, const QString &pArquivo = QString());
    // NCN from the saved copy; cleans the exchange files and this transaction's copy whether or not the copy
    // existed (the copies of other transactions stay). True when it did. An undo the manager does not
    // acknowledge is kept aside like a confirmation, its outcome told then; sDesfechoTEF tells which.
    bool NaoConfirmaTransacao(int pControle, const QString &pArquivo, bool pExibeMensagemTef);
    bool CancelarTransacaoTEF(); // CNC; nothing sends it
    bool VerificaArquivoSTS();   // the status wait: seven tries one second apart
    // Settles the transactions left pending by a stopped terminal, once each: by the decision already sent
    // for it, else by the zelimo it belongs to.
    void VerificaResolvePendenciaTEF();
    // Discards a kind-0 reply whose field 009 holds "FF".
    void Verifica_Campo9();
    // Logs a warning when an exchange or manager folder can be written by other users (any process that can
    // write the reply folder could fake an approval). The card functions still run.
    void VerificaPermissaoPastasTEF();
    int RetornaNumeroBandeiraTEF(const QString &fArquivo);
    void CarregarDadosPathTEF();
    bool AbreGerenciadorPadrao();
    void ApagaArquivosTEF(int pControle);
    // The copies of transactions 1 to gCartoes: deleted when settled, kept aside while pending.
    void ApagaArquivosTemporariosTEF();

    // The manager's administrative function (Alt+G of the sales screen) and a prepaid top-up: the exchange
    // with transaction number 1, the reply shown, the receipt printed and the transaction confirmed (undone
    // with the dial manager when the operator gives up printing). GravaRecarga stores an approved top-up
    // once the manager took its confirmation (never one that was undone). True when the manager approved.
    bool ExecutaTEFAdministrativo();
    bool ExecutaRecargaTEF(const QString &pDDD, const QString &pNumTel, const QString &pCEP,
                           const std::function<void()> &GravaRecarga);

    // The top-up's row as the last approved reply gives it.
    TDadosRecarga DadosRecarga(const QString &pDDD, const QString &pCelular) const;
    // An approved top-up's row is noted beside its saved copy until the row is written, so the recovery at
    // start records the top-up whose confirmation it settles; it writes the row through this (the data
    // module's), and keeps the copy for the next start when the row could not be written.
    std::function<bool(const TDadosRecarga &)> GravaRecargaConfirmada;

    // The folder of the saved reply copies (the folder of ArqTemp; the program folder while it is unset),
    // the copy of a transaction number, its zelimo and top-up sidecars and the receipt work file.
    QString PastaCopiasTEF() const;
    QString CopiaRespostaTEF(int pControle) const;
    // A copy left pending (its confirmation or undo not acknowledged) moves, with its sidecars, to a name
    // of its own ("INTPOSP" + time + pControle + ".001") that no later transaction's clean-up touches; the
    // next start settles it. Answers where the copy is.
    QString CopiaSeguraTEF(int pControle) const;
    QString GuardaPendenteTEF(const QString &copia, int pControle);
    // The clean-up of the copy of pControle: deleted with its sidecars, or kept aside while pending.
    void LimpaCopiaTEF(int pControle);
    // Saves an approved reply as the copy of pControle: its zelimo sidecar and, for a top-up, its row's
    // note first.
    void SalvaCopiaTEF(int pControle, const QByteArray &bytes);
    static QString ArquivoZelimoTEF(const QString &copia);
    static QString ArquivoRecargaTEF(const QString &copia);
    QString ArquivoImprimeTEF() const;
    // The manager programs by their system names and the names they have on this platform.
    static QString NomeGerenciadorTEF(const QString &nomeSistema);

    QString sErroTEF;        // why the last exchange step failed (empty when it did not)
    TDesfechoNCN sDesfechoTEF = TDesfechoNCN::SemCopia; // what the last NaoConfirmaTransacao did
    bool xRecargaTEF = false; // a top-up is in progress: its copy is saved with its row's note ...
    QString sRecargaDDDTEF, sRecargaCelularTEF; // ... of this area code and phone
    int gIDZelimoTEF = 0;    // the zelimo the next sale's approved copy belongs to (0: none)
    int gTempoImpressora = 30;    // [GERAL] TEMPO_IMPRESSORA: seconds a printing road waits on a printer
    int gEsperaStatusTEF = 10;    // [TEF] ESPERA_STATUS: seconds for an acknowledgement after CNF/NCN
    int gEsperaRespostaTEF = 120; // [TEF] ESPERA_RESPOSTA: seconds for the reply of a request
    QString gSoftwareHouseTEF = QStringLiteral("0000000000"); // [TEF] SOFTWAREHOUSE: the 10-character identifier of the ADM request

    QString sErroImpressao;                  // why the last slip did not print
    bool xSemImpressora = false;             // ... because the till has no printer at all (none set, no default)
    bool FAvisouSemImpressora = false;       // the operator was told so in this run
    // Notes why the last slip did not print (empty: it printed), and whether for want of any printer: the two
    // always together, so a later failure of another kind is never taken for the missing printer.
    void AnotaImpressao(const QString &erro, bool semImpressora = false) {
        sErroImpressao = erro;
        xSemImpressora = semImpressora;
    }
    // The operator is told why the last slip did not print: on a till without a printer, once in the run
    // with the settings that name the printers (later prints are skipped quietly); any other reason each time.
    void AvisaFalhaImpressao();
    // The notice of a till without a printer, once in the run.
    void AvisaSemImpressora();
    static const QString &TextoSemImpressora();
    TSQLConnection *sConexaoLocal = nullptr; // the till database the cash reports read (set by the data module)
    // The fiscal-printer component of the component data module, handed down by the main block through the
    // central data module; without one every fiscal-printer operation fails as with the inactive component.
    FiscalPrinter *ACBrECF1 = nullptr;

    // ---- Fields, in the system's declaration order --------------------------------------------------------

    TClientDataSet *sCdsControleDoc = nullptr;  // CdsControleDoc of the data module (CONTROLEDOCECF)
    TClientDataSet *sCdsDadosTecnico = nullptr; // CdsDadosTecnicos of the data module (DADOS_TECNICOS)
    QString gNomeArqINI;
    QString gSerial, gGT; // [PAFECF] Serial and GTECF, unscrambled
    QString gCaixa;       // [PAFECF] CAIXA: this till's number
    QString gPathArqMenu; // [PAFECF] PATHMENUFISCAL
    int gCDC = 0, gCOO = 0, gGNF = 0, gGRG = 0, gCCF = 0, gCRZ = 0, gCRO = 0;
    int gModeloECF = 0;            // [PAFECF] Modelo
    QString gChavePub, gChavePriv; // [RSA]; the private key is kept sealed in the file
    int sContaCER = 0;             // [TEF] CER
    int sTipoTef = 0;              // [TEF] TIPOTEF
    int gQuantLinhas = 0, gLinhaCorte = 0;
    bool sControleECFAtivo = false; // the sales switch, set once at start
    bool sTEFViaUnica = false;      // [TEF] VIAS
    bool sCartaoQuali = false;      // [TEF] CARTAOQUALI
    bool xQualidade = false;
    bool gImprimeCampo29 = false;
    int gBandeira = 0;
    QString gMD5;
    QString gNOME_APLICACAO, gCONTATO, gFormatoDec, gMascaraDec, gNOME_EXECUTAVEL, gVERSAO, gRazao_social;
    QString gDINHEIRO, gCARTAO, gCHEQUE, gOUTROS, gNP, gCARNE, gBOLETO;            // [FORMAPAGTO]
    int gModeloBal = 0, gHandShake = 0, gParity = 0, gStopBits = 0, gDataBits = 0; // [BALANCA]
    int gBaudRateECF = 0;                                                          // [PAFECF] BaudRate
    int gDecimais = 0;                                                             // [GERAL] DECIMAIS
    int gModelImpTer = 0;                                                          // [GERAL] IMPRESSORA_MODEL
    QString gPortaBal, gDigito;
    QString gMensPromocional, gImpressora, gConexaoImp;
    bool gMFDDLL = false, gSincComanda = false, gVerECFItem = false, gCupomPromo = false,
         gMensContigencia = false, gMotRetirada = false, gCancNFCeEmitida = false, gImprimirNFCe = false;
    double Retirada = 0, gMinPromocional = 0;
    int gConsultaCli = 0;
    int gNumDigito = 0;
    bool gTEF = false, gDAVPV = false, gPosto = false, gRestaurante = false, gVerEstadoECF = false;
    int gCartoes = 0, gBaudRate = 0, gUsarPOS = 0;
    QString gPathReqTEF, gPathRespTEF, gPathGT;
    QString gTEFNumTerm;
    QString gPathTEFDial, gPathTECBAN, gPathHiperTEF;
    double gVendaBruta = 0, gGrandeTotal = 0, gCancelados = 0, gDescontos = 0, gSubstituicao = 0,
           gNaoTributado = 0, gIsentos = 0;
    QString gTotalizadores, gAliquotas;
    QString ArqTemp;
    QString gOperador;
    QString gCodNacional;
    QString pLetraMFAds, pMarcaECF, pModeloECF, pTipoECF;
    QString gPortaECF; // [PAFECF] Porta
    QString pSerial, pVersao, pDataSP, pHoraSP;
    QLabel *Painel = nullptr; // label of the screen running a card exchange
    QString ArqTextoMD5;
    int gIDOperador = 0;
    QString gNSU, gIdentifica, gNomeRede, gValor, gData, gHora, gTransacao, gCodTrans, gFinalizacao,
        gNumeroCupom, gOperacao, gBinCartao;
    double gVrOriginalTEF = 0, gVrSaqueTEF = 0, gVrDescontoTEF = 0;
    bool gAprovado = false;
    quint32 Hwnd = 0;
};
