// The central data module: every dataset of the till database the screens and the business operations use,
// the one terminal object PAFECF, and the settings copied from the company's CONFIG row.
// Its members are defined by topic in uDmVarnel<Topic>.cpp. Every dataset is one declaration row (TDeclaracao,
// its parts and events named): the master data, tax, fiscal and in-memory rows in uDmVarnelDatasets.cpp, the
// zelimo rows in uDmVarnelZelimo.cpp, the cash, stock and account rows in uDmVarnelCaixa.cpp; Declaracoes()
// lists the tables in creation order, and a topic adds its rows to its own table (or a new table there). The
// declared fields come from the till column layouts (uLayoutTabelas) through Layout().
#pragma once

#include "ArquivoTexto.h"
#include "DB.h"

#include <functional>
#include <memory>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <span>
#include <utility>
#include <vector>

class TSQLQuery;
class TSQLConnection;
class TDataSetProvider;
class TClientDataSet;
class TFuncoesPAF;
struct TDadosRecarga;
class FiscalPrinter;
class QPlainTextEdit;
class TRelatorio;

// What a zelimo has out of the stock (ZELIMO.ESTOQUE_BAIXADO), the mark its booking and its cancel go by:
// nothing; the lines its booking took out; or only the litres of its fuel delivery, which an earlier sale of
// that delivery took out (a delivery sent back to the pending ones by the cancel of that sale).
enum class TEstoqueZelimo { Nenhum, Baixado, Abastecimento };

class TDmVarnel {
public:
    // The module's create event. ecf: the component data module's fiscal printer, handed to the terminal
    // object.
    explicit TDmVarnel(FiscalPrinter *ecf = nullptr);
    ~TDmVarnel(); // the module's destroy event
    TDmVarnel(const TDmVarnel &) = delete;
    TDmVarnel &operator=(const TDmVarnel &) = delete;

    // ---- Fields of the module --------------------------------------------------------------------------

    double SALDO = 0, VTACF = 0, VTANF = 0, AFER = 0, VESPEB = 0; // fuel-report totals
    std::unique_ptr<TFuncoesPAF> PAFECF;                          // the terminal object
    int sNumItem = 0;                                             // running item number of the open zelimo
    QString sChavePix, sEstabelecePix, sCidadePix;                // static PIX data
    // The open text file of the Sintegra and SPED Fiscal writers (their caller opens it before the first
    // register and puts it in place with Conclui after the last); MovimentacaoECF opens its own.
    std::unique_ptr<TArquivoTexto> sArquivo;
    int sTotalReg = 0;
    // SPED Fiscal line counts: of the current block (1 when a block starts), of the file, and of the current
    // run of lines of register sControleReg not yet added to ControleLinhaBloco.
    int sLBloco = 0, sLArquivo = 0, sLRegistro = 0;
    double sTotalICMSSaida = 0, sTotalICMSEntrada = 0; // output ICMS summed by block C for block E
    QString sControleReg;
    QString sVerProc;
    int sIDFuncionario = 0; // employee of the logged operator
    int sTipoCupmNFCe = 0;
    QString vUsarReferencia, sZelSenhaCozinha;
    bool sScanTech = false; // promotions service enabled

    // CONFIG mirrors kept by the module (the program-wide ones are in uMirrors.h); CarregaDadosEmpresa fills
    // them, and until its first call after login they hold these initial values.
    QString sZelIncObs, sZelSeqSegundaVia, sImpressoraPadrao, vCUPOMONLINE, vTelaTouch, vPIXONLINE;
    int sTipoImpressao = 0;
    int sFormas = 0, sVersaoDF = 0, sAmbiente = 0;
    QString sLogoMarca;
    bool sSalvaArq = false;
    QString sPathArq, sCertificado, sSenha, sSerial, sUFWS;
    QString sHost, sPorta, sUsuario, sSenhaWS;
    QString sSMPTHost, sSMTPPort, sSMTPUsu, sSMTPPass;
    QString sToken, sIDToken;
    QString sPinpad_port, sPinpad_paramsstring, sPinpad_file;
    int sPinpad_level = 0, sPinpad_msgalign = 0;
    QString sPinpad_msgwordwrap, sPesq_satisfacao, sPinPadLinha1, sPinPadLinha2;
    QString sUsarPinpaCPF;
    QString sSCACodEmp, sSCACodLocal, sSCAUsuario, sSCASenha, sSCAURL1, sSCAURL2, sSCAURL3;
    int sSCAIntervalo = 0;

    // ---- Datasets: query, provider and client dataset per table ------------------------------------------

    // Generic pairs whose SQL their users set at run time.
    TSQLQuery *QryConsulta = nullptr;
    TDataSetProvider *DspConsulta = nullptr;
    TClientDataSet *CdsConsulta = nullptr;
    TSQLQuery *QryRelatorios = nullptr;
    TDataSetProvider *DspRelatorios = nullptr;
    TClientDataSet *CdsRelatorios = nullptr;
    TSQLQuery *QryAux = nullptr;

    // Master data.
    TSQLQuery *QryContatos = nullptr, *QryContatosADC = nullptr, *QryContatoAux = nullptr,
              *QryCliForAux = nullptr;
    TDataSetProvider *DspContatos = nullptr, *DspContatosADC = nullptr, *DspContatoAux = nullptr,
                     *DspCliForAux = nullptr;
    TClientDataSet *CdsContatos = nullptr, *CdsContatosADC = nullptr, *CdsContatoAux = nullptr,
                   *CdsCliForAux = nullptr;
    TSQLQuery *QryEndereco = nullptr, *QryTipoEnd = nullptr, *QryUF = nullptr, *QryCodCidade = nullptr,
              *QryAgenda = nullptr;
    TDataSetProvider *DspEndereco = nullptr, *DspTipoEnd = nullptr, *DspUF = nullptr, *DspCodCidade = nullptr,
                     *DspAgenda = nullptr;
    TClientDataSet *CdsEndereco = nullptr, *CdsTipoEnd = nullptr, *CdsUF = nullptr, *CdsCodCidade = nullptr,
                   *CdsAgenda = nullptr;
    TSQLQuery *QryFuncionarios = nullptr, *QryUsuarios = nullptr, *QryGrupo = nullptr, *QrySubGrupo = nullptr;
    TDataSetProvider *DspFuncionarios = nullptr, *DspUsuarios = nullptr, *DspGrupo = nullptr,
                     *DspSubGrupo = nullptr;
    TClientDataSet *CdsFuncionarios = nullptr, *CdsUsuarios = nullptr, *CdsGrupo = nullptr,
                   *CdsSubGrupo = nullptr;
    TSQLQuery *QryProdutos = nullptr, *QryProdutos2 = nullptr, *QryTabela = nullptr, *QryProdutoAux = nullptr;
    TDataSetProvider *DspProdutos = nullptr, *DspProdutos2 = nullptr, *DspTabela = nullptr,
                     *DspProdutoAux = nullptr;
    TClientDataSet *CdsProdutos = nullptr, *CdsProdutos2 = nullptr, *CdsTabela = nullptr,
                   *CdsProdutoAux = nullptr;
    TSQLQuery *QryProdutoClassificacao = nullptr, *QryProdutoComposto = nullptr,
              *QryProdutoFornecedor = nullptr, *QryTabelaComissao = nullptr;
    TDataSetProvider *DspProdutoClassificacao = nullptr, *DspProdutoComposto = nullptr,
                     *DspProdutoFornecedor = nullptr, *DspTabelaComissao = nullptr;
    TClientDataSet *CdsProdutoClassificacao = nullptr, *CdsProdutoComposto = nullptr,
                   *CdsProdutoFornecedor = nullptr, *CdsTabelaComissao = nullptr;
    TSQLQuery *QryZelimoClass = nullptr, *QryFormaPag = nullptr, *QryContador = nullptr,
              *QryEmpresa = nullptr, *QryConfig = nullptr, *QryDadosTecnicos = nullptr,
              *QryBandeiras = nullptr;
    TDataSetProvider *DspZelimoClass = nullptr, *DspFormaPag = nullptr, *DspContador = nullptr,
                     *DspEmpresa = nullptr, *DspConfig = nullptr, *DspDadosTecnicos = nullptr,
                     *DspBandeiras = nullptr;
    TClientDataSet *CdsZelimoClass = nullptr, *CdsFormaPag = nullptr, *CdsContador = nullptr,
                   *CdsEmpresa = nullptr, *CdsConfig = nullptr, *CdsDadosTecnicos = nullptr,
                   *CdsBandeiras = nullptr;

    // Stock row of a product for a company (the product's after-scroll loads it).
    TSQLQuery *QryEstoque = nullptr;
    TDataSetProvider *DspEstoque = nullptr;
    TClientDataSet *CdsEstoque = nullptr;

    // Tax reference data.
    TSQLQuery *QryNCM = nullptr, *QryProduto_Aliquota = nullptr, *QryCST = nullptr, *QryCFOP = nullptr,
              *QryCest = nullptr, *QryCSTPISCOFINS = nullptr;
    TDataSetProvider *DspNCM = nullptr, *DspProduto_Aliquota = nullptr, *DspCST = nullptr, *DspCFOP = nullptr,
                     *DspCest = nullptr, *DspCSTPISCOFINS = nullptr;
    TClientDataSet *CdsNCM = nullptr, *CdsProduto_Aliquota = nullptr, *CdsCST = nullptr, *CdsCFOP = nullptr,
                   *CdsCest = nullptr, *CdsCSTPISCOFINS = nullptr;

    // Fiscal-document control rows.
    TSQLQuery *QryControleDoc = nullptr;
    TDataSetProvider *DspControleDoc = nullptr;
    TClientDataSet *CdsControleDoc = nullptr;

    // In-memory datasets, created empty at start.
    TClientDataSet *CdsRegistros = nullptr, *CdsClienteAux = nullptr, *ControleLinhaBloco = nullptr,
                   *CdsListaEstoque = nullptr, *CdsReg60A = nullptr;

    // ---- Loaders: each closes the dataset, sets its SQL and parameters, opens it; True when rows came ----

    bool Dados_Contato(int fID);
    bool Dados_Contato(const QString &fTipoContato);
    bool Dados_ContatoCPF(const QString &fCNPJCPF);
    bool Dados_ContatoADC(int fID);
    bool Dados_ContatoAux();
    bool Dados_CliFor(const QString &fTipoContato);
    bool Dados_Endereco(const QString &fCep);
    bool Dados_Endereco(const QString &fCep, const QString &fRua);
    bool Dados_UF();
    bool Dados_CodCidade(const QString &pNome, bool ValidarCidade);
    bool Dados_Agenda(int fIDFunc, TDateTime fDatai, TDateTime fDataf, const QString &fConcluido);
    bool Dados_Funcionario(int fIDFunc);
    bool Dados_Funcionario();
    bool Dados_Usuarios(const QString &fUsuario);
    bool Dados_Usuarios();
    bool Dados_Grupo();
    bool Dados_SubGrupo(int fIDGrupo);
    bool Dados_Produto(int fID);
    bool Dados_Produto(const QString &fEAN13);
    bool Dados_Produto();
    bool Dados_Produto2();
    bool Dados_ProdutoAux();
    bool Dados_ProdClassificacao();
    bool Dados_ProdClassificacao(int pID);
    bool Dados_ProdComposto(int fID);
    bool Dados_ProdFornecedor(int fIDProduto);
    bool Dados_TabelaComissao(int fIDProduto);
    bool Dados_ZelimoClassificacao(int fTipo, int fID);
    bool Dados_FormaPagto();
    bool Dados_Contador();
    bool Dados_Contador(int pID);
    bool Dados_Empresa();
    bool Dados_Empresa(int fID);
    bool Dados_Config(int fID);
    bool Dados_DadosTecnicos();
    bool Dados_Bandeiras(const QString &fTipo);
    bool Dados_Estoque(int pIDProduto, int pIDEmpresa);
    bool Dados_DocECF(int pID);
    bool Dados_DocECF(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa);

    // Tax reference data.
    bool Dados_NCM();
    bool Dados_NCM(const QString &pCodigo, int pExcecao);
    bool Dados_Produto_Aliquota(int pIDProd, const QString &pUF);
    bool Dados_CST();
    bool Dados_CFOP();
    bool Dados_CSTPISCOFINS();
    bool Dados_Cest(const QString &pNCM);

    // ---- Operations of master data -----------------------------------------------------------------------

    void Grava_Endereco(const QString &fCep, const QString &fEnd, const QString &fBairro,
                        const QString &fCidade, const QString &fUF);
    void Gera_UF(const QStringList &fUF);
    static QString retorna_Descricao(const QString &fUF);
    // Whether a contact other than pIDExcluir (0: none excluded) holds that document.
    bool VerificaExisteCPFCad(const QString &pCPFCNPJ, int pIDExcluir = 0);
    bool Adciona_UsuarioPadrao();
    void CarregaDadosEmpresa();
    // PIX settings from the integration server (uDmVarnelPix.cpp): the static key, merchant and city of
    // CONFIGURACAO; the dynamic-PIX settings of CONFIG_PIX (True when a row was read); the settings into
    // dados.cnf (nothing calls it).
    void CapturaChavePix();
    bool LerConfiguracaoPIX();
    void GravarConfiguracaoPIX();
    // The invoice component and its report from the company's invoice settings (nothing calls it; defined
    // with the invoice builder, beside the component data module).
    void AtualizaConfigAcBr();
    QString RetornaNomeGerente(int IDOperador);
    void OtimizarBancoDados(const QString &Tipo);
    void VerificaDescontoAtacado(int pID) {}

    // The clear text of a sealed credential column of the current CONFIG row (screens show it masked).
    QString CredencialConfig(const QString &campo) const;
    // CONFIG columns kept in the protected form: the setting's name as the operator knows it, and the
    // longest clear text it takes (its column holds the sealed form of that many characters).
    struct TCredencialConfig {
        const char *Campo;
        const char *Rotulo;
        int Limite;
    };
    static std::span<const TCredencialConfig> CredenciaisConfig();
    static const QStringList &CamposCredenciaisConfig();
    static const TCredencialConfig *CredencialConfigDe(const QString &campo);

    // Sale price from the purchase price and the margin by the price-from-margin rule (0 mark-up,
    // 1 margin on the price, other 0), rounded to the given decimals.
    static double PrecoPelaMargem(double precoCompra, double margem, int tipoCalcPerc, int decimais);

    // ---- Tax-burden table and tax reference data -------------------------------------------------------

    // One record of the IBPT tax-burden file.
    struct TRegistroIBPT {
        QString Codigo, Excecao, Descricao;
        int Tabela = 0;
        double AliqNacional = 0, AliqImportacao = 0, AliqEstadual = 0, AliqMunicipal = 0;
    };
    // Reads the semicolon-separated table file IBPT publishes; False (and no records) when it cannot.
    static bool LeTabelaIBPT(const QString &arquivo, QList<TRegistroIBPT> &registros,
                             QString *falha = nullptr);
    void ImportaDadosTabelaNCM();
    // The file chooser of the import (OpenDialog1); tests replace it.
    std::function<QString()> OpenDialog1;

    bool CalcularTributoZelimo(int pIDZelimo, const QString &pCST, const QString &pCFOP);

    // ---- Dataset events ----------------------------------------------------------------------------------

    void CdsContatosNewRecord(TDataSet *DataSet);
    void CdsContatosBeforePost(TDataSet *DataSet);
    void CdsContatosADCNewRecord(TDataSet *DataSet);
    void CdsEnderecoNewRecord(TDataSet *DataSet);
    void CdsAgendaNewRecord(TDataSet *DataSet);
    void CdsFuncionariosNewRecord(TDataSet *DataSet);
    void CdsUsuariosNewRecord(TDataSet *DataSet);
    void CdsUsuariosBeforePost(TDataSet *DataSet);
    void CdsGrupoNewRecord(TDataSet *DataSet);
    void CdsGrupoAfterScroll(TDataSet *DataSet);
    void CdsSubGrupoNewRecord(TDataSet *DataSet);
    void CdsProdutosNewRecord(TDataSet *DataSet);
    void CdsProdutosBeforePost(TDataSet *DataSet);
    void CdsProdutosAfterScroll(TDataSet *DataSet);
    void CdsProdutosAfterApplyUpdates(TDataSet *DataSet);
    void CdsEstoqueNewRecord(TDataSet *DataSet);
    void CdsProdutoClassificacaoNewRecord(TDataSet *DataSet);
    void CdsProdutoCompostoNewRecord(TDataSet *DataSet);
    void CdsProdutoCompostoBeforePost(TDataSet *DataSet);
    void CdsProdutoFornecedorNewRecord(TDataSet *DataSet);
    void CdsProdutoFornecedorBeforePost(TDataSet *DataSet);
    void CdsTabelaComissaoNewRecord(TDataSet *DataSet);
    void CdsZelimoClassNewRecord(TDataSet *DataSet);
    void CdsFormaPagNewRecord(TDataSet *DataSet);
    void CdsContadorNewRecord(TDataSet *DataSet);
    void CdsEmpresaNewRecord(TDataSet *DataSet);
    void CdsEmpresaAfterScroll(TDataSet *DataSet);
    void CdsConfigNewRecord(TDataSet *DataSet);
    void CdsConfigBeforePost(TDataSet *DataSet);
    void CdsDadosTecnicosNewRecord(TDataSet *DataSet);
    void CdsDadosTecnicosBeforePost(TDataSet *DataSet);
    void CdsProduto_AliquotaNewRecord(TDataSet *DataSet);
    void CdsControleDocNewRecord(TDataSet *DataSet);
    void CdsControleDocBeforePost(TDataSet *DataSet);

    // ---- Declaration of the datasets ---------------------------------------------------------------------

    // A declared field of an in-memory dataset (formats are set by the module's creation).
    struct TDefCampo {
        const char *Nome;
        TFieldType Tipo;
        int Tamanho = 0;
        unsigned Marcas = 0; // fdKey, fdRequired
    };
    // Where a dataset's declared fields come from: the column layout of a till table (all its dataset
    // columns, or those of the comma-separated list, in that order), or a list of its own.
    struct TCampos {
        const char *Layout = nullptr;
        const char *Colunas = nullptr;
        std::span<const TDefCampo> Proprios = {};
        constexpr TCampos() = default;
        constexpr TCampos(const char *layout, const char *colunas, std::span<const TDefCampo> proprios)
            : Layout(layout), Colunas(colunas), Proprios(proprios) {}
        template <std::size_t N> constexpr TCampos(const TDefCampo (&proprios)[N]) : Proprios(proprios) {}
    };
    // Fields from the column layout of a till table: all its dataset columns, or those listed in order.
    static constexpr TCampos Layout(const char *tabela, const char *colunas = nullptr) {
        return {tabela, colunas, {}};
    }
    using TEvento = void (TDmVarnel::*)(TDataSet *);
    enum class TBase { Caixa, Retaguarda, Memoria }; // till database, tables database, in memory
    // One dataset: its members, connection, provider table name ("" = taken from the SQL), design-time SQL
    // lines, declared fields (none = the query's columns) and the events bound to it.
    struct TDeclaracao {
        TClientDataSet *TDmVarnel::*Cds;
        TSQLQuery *TDmVarnel::*Qry = nullptr; // none for an in-memory dataset
        TDataSetProvider *TDmVarnel::*Dsp = nullptr;
        const char *Nome; // the client dataset's name; its query and provider swap "Cds" for "Qry" and "Dsp"
        TBase Base;
        const char *Tabela;
        const char *Sql; // lines separated by '\n'
        TCampos Campos;
        TEvento OnNewRecord = nullptr;
        TEvento BeforePost = nullptr;
        TEvento AfterScroll = nullptr;
        TEvento AfterApplyUpdates = nullptr;
        TEvento OnCalcFields = nullptr;
    };
    // The declaration tables of every topic, in the order the module creates them.
    static std::vector<std::span<const TDeclaracao>> Declaracoes();
    static std::span<const TDeclaracao> DeclaracoesCadastros();
    static std::span<const TDeclaracao> DeclaracoesTributos();
    static std::span<const TDeclaracao> DeclaracoesFiscais();
    static std::span<const TDeclaracao> DeclaracoesMemoria();

    // The declared fields of a dataset, with the display and edit formats of the creation's step 2.
    TFieldDefs DefinicaoCampos(const TCampos &campos) const;
    TFieldDef DefinicaoCampo(const TDefCampo &campo) const;

    // ---- Zelimos: orders, items, payments and taxes ------------------------------------------------------

    TSQLQuery *QryZelimos = nullptr, *QryZelimoItens = nullptr, *QryZelimoFP = nullptr,
              *qryZelimoItemObs = nullptr, *qryZelimoSenha = nullptr, *QryZelimoCompItem = nullptr;
    TDataSetProvider *DspZelimos = nullptr, *DspZelimoItens = nullptr, *DspZelimoFP = nullptr,
                     *dspZelimoItemObs = nullptr, *dspZelimoSenha = nullptr, *DspZelimoCompItem = nullptr;
    TClientDataSet *CdsZelimos = nullptr, *CdsZelimoItens = nullptr, *CdsZelimoFP = nullptr,
                   *cdsZelimoItemObs = nullptr, *cdsZelimoSenha = nullptr, *CdsZelimoCompItem = nullptr;

    // Opens the zelimo (or keeps an ordinary one in progress). False when the new zelimo was refused or its
    // save failed (the save showed why); Mensagem holds the fiscal printer's failure.
    bool IncluirCupomExecute(QString &Mensagem, bool pDAV, bool pPV);
    // Asks the operator for the number of the new zelimo; True only for a free number at the first try.
    bool InformaNumzel();
    // Copies the current customer into the zelimo (pTipo 0) or into the edited service order (pTipo 1).
    void PreencheDadosCliente(int pTipo);
    // Sells the current item of the current product on the fiscal printer; False with the reason in
    // Mensagem.
    bool RegistraItemECF(QString &Mensagem, const QString &sQuant);
    // Fiscal data check of the current product before it is sold; every failed check warns.
    bool VerificaDadosProduto();
    // Appends the current product as a line of the saved zelimo and recalculates every line, all in one
    // transaction (the caller's when one is open). False on the limits, on a refused save and on any error;
    // then nothing of the entry is stored. A database whose disk cannot take the entry raises EFalhaDisco,
    // and one whose server is gone or silent EConexaoPerdida, for the caller to tell once.
    bool InsereItemCupom(double pQuant, double pAcres, double pDesc, double pPreco);
    // sNumItem set to the highest NUM_ITEM of the loaded items (0 with none), so the next line of the zelimo
    // never repeats a number whatever road put the lines there.
    void ContinuaNumeroItem();
    double RetornaQtdeProdCupom(int IDZelimo, int IDProduto);
    void AtualizaPrecoItem(int IDZelimo, int IDProduto, double Preco);
    // Re-posts every line of the zelimo and writes the lines whose values changed, in one transaction (the
    // caller's when one is open).
    void RecalculaTotalTributoItens(int pIDZelimo);
    // Adds the tax burden of the zelimo's current line to the zelimo and saves it: the line's total rounded
    // to the till's decimals times the rates of the loaded NCM row (none without one), national into the
    // total and federal burdens, state and municipal into theirs. False when the save was refused (the save
    // routine said why); a database whose disk cannot take it raises EFalhaDisco, and one whose server is gone
    // or silent EConexaoPerdida, the zelimo back to what the database holds.
    bool SomaCargaTributariaItem();
    // Renews the digests of the zelimo and its lines.
    void AjustarMD5Zelimo(int IDZelimo);
    bool Dados_Zelimo(int fID, int pCOO); // pCOO 1: fID is the receipt counter
    bool Dados_Zelimo(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa, int pTipo);
    bool Dados_ZelimoItens(int fID); // in line order
    bool Dados_ZelimoItemObs(int fID, int fIDItem);
    bool Dados_ZelimoFP(int fID);
    bool Dados_ZelimoCompItem(int fIDZel, int fIDItemZel);

    // Totals of a zelimo's lines that are not cancelled, rounded to the till's decimals.
    double RetornaTotalCupom(int pIDCupom);          // lines each rounded
    double RetornaTotalDescItensCupom(int pIDCupom); // lines each rounded
    double RetornaTotalBaseICMS(int pIDCupom);
    double RetornaTotalValICMS(int pIDCupom);
    double RetornaTotalBasePIS(int pIDCupom);
    double RetornaTotalValPIS(int pIDCupom);
    double RetornaTotalBaseCOFINS(int pIDCupom);
    double RetornaTotalValCOFINS(int pIDCupom);
    double RetornaTotalCupomSemDesconto(int pIDCupom);
    void RetornaTotaisTribZelimo(double &BaseICMS, double &ValorICMS, double &BasePIS, double &ValorPIS,
                                 double &BaseCOFINS, double &ValorCOFINS, int pIDCupom);
    double RetornaAMenorDiferencaDoPercDesconto(int pIDCupom);
    double RetornaTotalFormaPafCupom(int pID); // every payment

    bool VerificaCampos();
    void ApagaRegistroItem(int IDItem);
    void VerificaRateiaDescontoNota(int pID);

    void CdsZelimosNewRecord(TDataSet *DataSet);
    void CdsZelimosBeforePost(TDataSet *DataSet);
    void CdsZelimoItensNewRecord(TDataSet *DataSet);
    void CdsZelimoItensBeforePost(TDataSet *DataSet);
    void CdsZelimoItensAfterApplyUpdates(TDataSet *DataSet);
    void CdsZelimoFPNewRecord(TDataSet *DataSet);
    void CdsZelimoFPBeforePost(TDataSet *DataSet);
    void cdsZelimoItemObsNewRecord(TDataSet *DataSet);
    void cdsZelimoSenhaNewRecord(TDataSet *DataSet);
    void CdsZelimoCompItemNewRecord(TDataSet *DataSet);

    static std::span<const TDeclaracao> DeclaracoesZelimos();

private:
    void CalculaItem(TDataSet *DataSet);      // the item's before-post rules but the stamp
    void CarimbaDocumento(TDataSet *DataSet); // the zelimo's counters and the digest of a line or payment
    // Re-posts every loaded line in memory (refused ones cancelled as they were saved) with the products of
    // the zelimo read once; the caller applies the lines that changed.
    void RepostaItens(int pIDZelimo);
    // What a line's before-post reads of its product, loaded once for a whole recalculation or handed down
    // by the item entry.
    struct TProdutosRecalculo;
    TProdutosRecalculo *FProdutosRecalculo = nullptr;
    // The products of the zelimo being entered, as its entries read them: each entry's product replaces
    // what was held of it; lines whose product is not held (a zelimo recovered or copied) are read once.
    TProdutosRecalculo &ProdutosDoZelimo(int pIDZelimo);
    std::shared_ptr<TProdutosRecalculo> FProdutosZelimo;
    int FIDProdutosZelimo = 0;
    // The entry's re-post of every earlier line, worked out in memory from the held products: only a line
    // whose stored values change (or that its rules now refuse) is posted; the caller applies them.
    // pSoProduto (0: none) is the product read anew when the lines stand as the last entry left them: then
    // only its lines are worked out, unless the order's stamp or the sale rules changed.
    void RepostaItensAlterados(TProdutosRecalculo &pProdutos, int pIDNovaLinha, int pSoProduto);

public:
    // ---- Cash sessions, stock and accounts (uDmVarnelCaixa.cpp, uDmVarnelEstoque.cpp, uDmVarnelContas.cpp,
    // uDmVarnelRetaguarda.cpp) ----------------------------------------------------------------------------

    int sTipoConta = 0;   // TIPO of a new bill: 0 receivable, 1 payable
    int sProcessoQui = 0; // 1 while a settlement is being recorded

    TSQLQuery *QryCaixa = nullptr, *QryCaixaMov = nullptr, *QryMovimentoEst = nullptr,
              *QryFechamentoEst = nullptr, *QryContas = nullptr, *QryContasAux = nullptr,
              *QryCheques = nullptr, *QryCompras = nullptr, *QryComprasItens = nullptr, *QryOS = nullptr,
              *QryOSHoras = nullptr;
    TDataSetProvider *DspCaixa = nullptr, *DspCaixaMov = nullptr, *DspMovimentoEst = nullptr,
                     *DspFechamentoEst = nullptr, *DspContas = nullptr, *DspContasAux = nullptr,
                     *DspCheques = nullptr, *DspCompras = nullptr, *DspComprasItens = nullptr,
                     *DspOS = nullptr, *DspOSHoras = nullptr;
    TClientDataSet *CdsCaixa = nullptr, *CdsCaixaMov = nullptr, *CdsMovimentoEst = nullptr,
                   *CdsFechamentoEst = nullptr, *CdsContas = nullptr, *CdsContasAux = nullptr,
                   *CdsCheques = nullptr, *CdsCompras = nullptr, *CdsComprasItens = nullptr, *CdsOS = nullptr,
                   *CdsOSHoras = nullptr;

    bool Dados_Caixa(TDateTime fData, bool Aberto);
    bool Dados_CaixaMov(int fID);
    bool VerificaCaixaAberto(QString &NomeOperador, TDateTime &DataCaixa);
    bool RetornaDadosCaixa(QString &NomeOperador, int &IDCaixa);
    void GravaFechamentoCaixaDiario(TDateTime DataFechamento);
    bool VerificaSaldoCaixaRetirada();
    bool Grava_MovCaixa(const QString &fHistorico, const QString &fOrigem, const QString &fDC,
                        Currency fValor);

    // fSemAbastecimento: the lines of a fuel delivery (those with their nozzle) are left out; their litres
    // are the tank's, taken once when the delivery is first sold.
    bool Movimenta_Estoque(int fTipoMov, TDataSet *fItens, bool fSemAbastecimento = false);
    // The zelimo's stock mark, read and written by statement in the caller's transaction.
    TEstoqueZelimo EstoqueZelimo(int pIDZelimo);
    void MarcaEstoqueZelimo(int pIDZelimo, TEstoqueZelimo pMarca);
    void Grava_TabMovEst(int fTipoMov, int fIdProduto, double fQuant);
    bool Dados_MovimentoEst(int fID);

    bool Gerar_Contas(int fTipo, int fIDZelimo, int fIDOS, int fIDContato, int fQuantPagtos, int fQuantDias,
                      const QString &fContato, const QString &fDocContato, TDateTime fDataBase, double fValor,
                      qint64 fNumSequencia);
    bool Dados_Contas(int fID);
    bool Dados_ContasZelimo(int fIDZelimo, int fTipo);
    // A cancelled sale's receivables: its open instalments (the ones the sale road generated) become
    // cancelled, by statement in the caller's transaction; settled ones stay. Answers how many it cancelled.
    int CancelaContasZelimo(int fIDZelimo);
    void AlteraDtVectoContaReceber(int pIDConta, TDateTime pDtVecto);
    void AlteraNumeroContaReceber(int pIDConta, const QString &pNumeroconta);

    // Back office that no screen opens.
    bool Dados_Cheque(int fID);
    bool Dados_Compras(int fID);
    bool Dados_ComprasItens(int fID);
    bool Dados_OS(int pID);
    bool Dados_OS(TDateTime pDatai, TDateTime pDataf, int pStatus);
    bool Dados_OSHoras(int pID);
    bool Dados_FechamentoEst(int fID);
    bool Dados_PDV(const QString &pCaixa); // the DADOS_PDV row of till pCaixa into CdsPDV
    bool VerificaCamposCompra();
    bool VerificaFechamentoInicial();
    bool VerificaFechamentoAnterior(const QString &fMes, const QString &fAno);
    void GravaFechamentoInicial(const QString &fMes, const QString &fAno);
    void GravaFechamentoProd(int fIDProd, const QString &fMes, const QString &fAno, double fQuant);
    bool GeraRelatorioEstoqueComposto(const QString &fNomeArquivo);

    void CdsCaixaNewRecord(TDataSet *DataSet);
    void CdsCaixaMovNewRecord(TDataSet *DataSet);
    void CdsMovimentoEstNewRecord(TDataSet *DataSet);
    void CdsFechamentoEstNewRecord(TDataSet *DataSet);
    void CdsContasNewRecord(TDataSet *DataSet);
    void CdsContasBeforePost(TDataSet *DataSet);
    void CdsContasAfterApplyUpdates(TDataSet *DataSet);
    void CdsChequesNewRecord(TDataSet *DataSet);
    void CdsComprasNewRecord(TDataSet *DataSet);
    void CdsComprasItensNewRecord(TDataSet *DataSet);
    void CdsComprasItensBeforePost(TDataSet *DataSet);
    void CdsOSNewRecord(TDataSet *DataSet);
    void CdsOSBeforePost(TDataSet *DataSet);
    void CdsOSHorasNewRecord(TDataSet *DataSet);
    void CdsOSHorasBeforePost(TDataSet *DataSet);

    static std::span<const TDeclaracao> DeclaracoesCaixa();

    // ---- Restaurant tables, tabs and prepaid top-ups (uDmVarnelMesas.cpp, uDmVarnelMesasConferencia.cpp) ----

    // The register of tables and the top-ups live in the till database; the open tables and their lines in
    // the tables database (gConexaoRetaguarda), which the programs that keep the tables share.
    TSQLQuery *QryMesas = nullptr, *QryMesasAbertas = nullptr, *QryMesasItens = nullptr, *QryRecargas = nullptr;
    TDataSetProvider *DspMesas = nullptr, *DspMesasAbertas = nullptr, *DspMesasItens = nullptr,
                     *DspRecargas = nullptr;
    TClientDataSet *CdsMesas = nullptr, *CdsMesasAbertas = nullptr, *CdsMesasItens = nullptr,
                   *CdsRecargas = nullptr;

    bool Dados_Mesa();
    bool Dados_MesasAbertas(); // the open ones (status 0)
    // The open table or tab whose number, as text, is the one given (a table number that is no number never
    // stops the search).
    bool Dados_MesasAbertas(const QString &Comanda);
    bool Dados_MesasItens(int pID);
    // Copies open table pIDMesa into a new zelimo, or appends it to the current one; the id of the zelimo,
    // 0 when the table is not found. The table is taken first (status 3, refused when another till took it
    // in between) and the zelimo is written in one till transaction: on any failure nothing of it stays, the
    // table gets back the status it had, and the error reaches the caller.
    int RegistraFechamentoMesa(int pIDMesa);
    int RegistraFechamentoMultiMesas(int pIDMesa);
    // Takes open table pIDMesa for this till: status 3 where the status is still pStatusLido. False when
    // the row changed meanwhile (another till or program took it).
    bool ReservaMesa(int pIDMesa, int pStatusLido);
    void AlteraStatusMesa(int pIDCupom, int pStatus);
    // The table's check slip on the raw text printer; a table that does not exist prints nothing. Raises
    // when the printer does not take the job.
    void EmitirConferenciaMesaNFCe(int pID);
    // The bytes of that slip (empty for a table that does not exist).
    QByteArray TextoConferenciaMesa(int pID);
    // The same slip as a management report of the fiscal printer, counted in the check-slip counter (CER).
    // A table that does not exist prints nothing; a report the printer does not open (with no fiscal
    // printer, always) shows its error and counts nothing.
    void EmitirConferenciaMesa(int pID);
    bool VerificaComandaEmitida(int pIDMesa);
    int LocalizaIDMesa(const QString &pNumMesa);
    int RetornaUltimaSeqComanda();
    // Runs the till database's REGISTRA_COMANDAS with the number of tabs and the first number; a failure
    // of the procedure reaches the caller.
    void RegistraSequenciaComandas(int pQuantComandas, int pPriNumero);
    // Imports the open tab pNumComanda of the integration server as an open table of the tables database
    // (its lines those of the server sale whose product the till knows); the new table's id, 0 when the
    // server has no open sale of that tab. A tab already issued here is warned about and aborted. The
    // table and its lines are written in one transaction of the tables database: on a failure none stays.
    int ImportaDadosTabelasMesa(const QString &pNumComanda, bool pConferencia);
    bool Dados_Recargas(TDateTime pData);
    // Records the top-up the card-payment manager just confirmed, from the terminal's reply fields (or as
    // given). Any error is shown and nothing is recorded; the answer says whether the row was written.
    bool GravaDadosRecarga(const QString &pDDD, const QString &pCelular);
    bool GravaDadosRecarga(const TDadosRecarga &pRecarga);
    // The recovery at start records a top-up whose confirmation it settled; one this till already recorded
    // (a stop after its row and before its copy went) is not recorded again.
    bool GravaRecargaConfirmada(const TDadosRecarga &pRecarga);

    void CdsMesasNewRecord(TDataSet *DataSet);
    void CdsMesasAbertasNewRecord(TDataSet *DataSet);
    void CdsMesasItensNewRecord(TDataSet *DataSet);
    void CdsMesasAbertasAfterScroll(TDataSet *DataSet);
    void CdsMesasItensCalcFields(TDataSet *DataSet);
    void CdsRecargasNewRecord(TDataSet *DataSet);

    static std::span<const TDeclaracao> DeclaracoesMesas();

private:
    int CopiaMesa(int pIDMesa, bool pNovoZelimo);
    void CopiaItensMesa(int pIDMesa);
    bool LinhasConferenciaMesa(int pID, QStringList &pLinhas);
    // The steps of the tab import that write the tables database (inside its transaction).
    int GravaComandaImportada(TSQLQuery &pVenda, const QString &pNumComanda, bool pConferencia);

public:
    // ---- Pull of master data from the integration server (src/sync/uDmVarnelSincroniza*.cpp) ----------

    // The full pull: customers (every active one, or those changed today), employees and users, card
    // brands, products (all active, or changed today), take-N-pay-M rules, promotions and the promotions
    // service's tables. Nothing while a zelimo is being edited; errors reach the caller.
    void SincronizaDadosCaixa(bool Clientes, bool Produtos);
    // Customers and products changed today, take-N-pay-M rules, promotions and their products.
    void SincronizaTabelaPreco();
    // The id of the local tax classification of a rate code and rate, made when missing; 0 when none.
    int RetornaClassificacaoTributaria(const QString &pCodigo, double pAliquota);
    // The server values one product row of the till is rewritten from.
    struct TProdutoServidor {
        QString Nome, Referencia, CodBarra, PesoUnidade, CodigoNCM, CodCest, CstPisCofins, CodBenef;
        int Setor = 0, Classificacao = 0, Tributacao = 0, CodProdutoPai = 0;
        bool CodProdutoPaiNulo = true, ProdutoPai = false;
        QString Fracionado;
        double QtdAtacado = 0, AliquotaICMS = 0, ValorCusto = 0, Preco = 0, Comissao = 0, MargemLucro = 0,
               BaseST = 0, AliquotaPIS = 0, AliquotaCOFINS = 0, PrecoAtacado = 0, PercFCP = 0;
    };
    // Rewrites the till's product of that id from the server values in one transaction (the old row stays
    // when the new one is refused) and, when asked, marks the server's product synchronised. Shows its own
    // failures.
    void Grava_ProdutoCaixa(int pID, const TProdutoServidor &pProduto, bool pAtualizaServidor);

    // ---- Promotions service (src/sync/uDmVarnelScantech.cpp) -------------------------------------------

    // Applies the valid promotions of the promotions service to the zelimo's items as item discounts.
    void AplicaDescontoScantech(int fIDZelimo);
    // Quantity of the zelimo's items (cancelled ones too) with that barcode.
    double RetornaQtdeCodBarraZelimo(const QString &pCodBarra, int pIDZelimo);
    bool ExisteItemQtdeMaiorUm(int pIDZelimo);
    // The document of the zelimo's sale or cancellation for the promotions service (empty when there is
    // nothing to report).
    void MontaJsonVendaScanTech(QString &MemoTxt, int pIDZelimo, bool pCancelamento);
    void MarcaSincScanTech(int pIDZelimo);
    // Report a sale or a cancellation to the promotions service; MemoTxt receives the document sent.
    void EnviaTextoVendaScanTech(int fIDZelimo, QString &MemoTxt);
    void CancelaTextoVendaScanTech(int fIDZelimo, QString &MemoTxt);
    // Longest wait of one call to the promotions service, in milliseconds (the operator waits for it).
    int TempoMaximoScantech = 10000;
    // Shows the document of a refused cancellation (the screens install the viewer form).
    std::function<void(const QString &Texto)> MostraJsonScantech;

    // The state of one run of the pull, shared by its steps.
    struct TSincronizacao;

private:
    void SincronizaClientes(TSincronizacao &s, bool Clientes);
    void SincronizaFuncionarios(TSincronizacao &s);
    void SincronizaBandeiras(TSincronizacao &s);
    void SincronizaProdutos(TSincronizacao &s, bool Produtos);
    void SincronizaPromocoes(TSincronizacao &s);
    void SincronizaProdutosPromocao(TSincronizacao &s);
    void SincronizaPromocoesScantech(TSincronizacao &s);
public:
    // ---- Fiscal registers and the fuel station (datasets and loaders: uDmVarnelRegistros.cpp; the
    // operations: src/fiscal) ----------------------------------------------------------------------------

    TSQLQuery *Qry60M = nullptr, *Qry60A = nullptr, *QryReg61 = nullptr, *QryDavPV = nullptr;
    TDataSetProvider *Dsp60M = nullptr, *Dsp60A = nullptr, *DspReg61 = nullptr, *DspDavPV = nullptr;
    TClientDataSet *Cds60M = nullptr, *Cds60A = nullptr, *CdsReg61 = nullptr, *CdsDavPV = nullptr;
    // The till's own row of DADOS_PDV (its printer identification and the unsent mark), loaded by Dados_PDV.
    TSQLQuery *QryPDV = nullptr;
    TDataSetProvider *DspPDV = nullptr;
    TClientDataSet *CdsPDV = nullptr;
    TSQLQuery *QryConfigPosto = nullptr, *QryBicos = nullptr, *QryBombas = nullptr, *QryTanques = nullptr,
              *QryPlacasAbastec = nullptr, *QryAbastecimentos = nullptr;
    TDataSetProvider *DspConfigPosto = nullptr, *DspBicos = nullptr, *DspBombas = nullptr, *DspTanques = nullptr,
                     *DspPlacasAbastec = nullptr, *DspAbastecimentos = nullptr;
    TClientDataSet *CdsConfigPosto = nullptr, *CdsBicos = nullptr, *CdsBombas = nullptr, *CdsTanques = nullptr,
                   *CdsPlacasAbastec = nullptr, *CdsAbastecimentos = nullptr;

    bool Dados_60M(int pID);
    bool Dados_60M(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa); // empty till: every till
    bool Dados_60M(const QString &pNumSerie, int pCRZ);
    bool Dados_60A(int pID60m);
    bool Dados_61(TDateTime pDatai, TDateTime pDataf); // this till
    // Pending DAVs and pre-sales: pTipo 1 DAVs only, 2 pre-sales only; DataDav 0 every date.
    bool Dados_DavPrevendaAbertos(int pTipo, TDateTime DataDav);

    bool Dados_Abastecimentos(); // pending fuel deliveries
    bool Dados_ConfigPosto();
    bool Dados_PlacaAbastec();
    bool Dados_Bicos();
    bool Dados_Bicos(const QString &pNumBico); // by its number at the concentrator
    bool Dados_Bomba();
    bool Dados_Bomba(int pIDBomba);
    bool Dados_Tanque();
    bool Dados_Tanque(int pIDTanque);
    bool Dados_ProdutoPosto(); // CdsProdutos with the fuels

    void Cds60MNewRecord(TDataSet *DataSet);
    void Cds60MBeforePost(TDataSet *DataSet);
    void Cds60ANewRecord(TDataSet *DataSet);
    void Cds60ABeforePost(TDataSet *DataSet);
    void CdsReg61NewRecord(TDataSet *DataSet);
    void CdsConfigPostoNewRecord(TDataSet *DataSet);
    void CdsBicosNewRecord(TDataSet *DataSet);
    void CdsBombasNewRecord(TDataSet *DataSet);
    void CdsTanquesNewRecord(TDataSet *DataSet);
    void CdsPlacasAbastecNewRecord(TDataSet *DataSet);

    // Sintegra registers and the PAF-ECF movement file (src/fiscal/uDmVarnelFiscalSintegra.cpp).
    void ProcessaRegistro10(TDateTime pDatai, TDateTime pdataf, const QString &pEstrutura, const QString &pNatureza,
                            const QString &pFinalidade);
    void ProcessaRegistro11();
    void ProcessaRegistro60m(TDateTime pDatai, TDateTime pdataf, bool p60d, bool p60i, bool p60r);
    void ProcessaRegistro61(TDateTime pDatai, TDateTime pdataf);
    void ProcessaRegistro61r(TDateTime pDatai, TDateTime pdataf);
    void ProcessaRegistro70(); // no register 70 data: writes no line
    void ProcessaRegistro75(TDateTime pDatai, TDateTime pdataf);
    void ProcessaRegistro90();
    void RetornaFaixaOrdem61(TDateTime pDatai, TDateTime pDataf, QString &pInicial, QString &pFinal);
    void SomaTotalRegistro(const QString &pRegistro, int pTotal);
    TArquivoTexto &ArquivoAberto(); // sArquivo; EInOutError when none is open
    // The movement file of till pCaixa; False, with the reason shown and no file, when the fiscal printer's
    // data cannot be read.
    bool MovimentacaoECF(const QString &fNomeArquivo, const QString &pCaixa, TDateTime fDatai, TDateTime fDataf);
    void CriaRegistroR01(TDateTime pDatai, TDateTime pDataf, const QString &pVersao);
    void CriaRegistroR02R03(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa);
    void CriaRegistroR04R05(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa);
    void CriaRegistroR06(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa);
    void CriaRegistroR07(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa);

    // SPED Fiscal (EFD ICMS/IPI) file, one operation per block (src/fiscal/uDmVarnelFiscalSped.cpp): on the
    // open sArquivo, blocks 0, C, D, E, G, H, 1 and 9 in this order with one period; block 0 restarts the
    // counts. pArquivo names the file and is not used. GeraArquivoSPED does it all and puts the file in place.
    void GeraBloco0(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraBlocoC(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraBlocoD(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraBlocoE(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraBlocoG(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraBlocoH(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraBloco1(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraBloco9(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    void GeraArquivoSPED(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf);
    // Writes one register line with its closing "|" and counts it; a line of six characters or fewer (a code
    // with no field) is neither written nor counted.
    void GravaLinhaArquivo(const QString &fConteudo);
    void AtualizaControleLinhaBloco(const QString &pRegistro, int pQuant); // an empty code is ignored
    // The text between the (pPosicao - 1)-th and the pPosicao-th delimiter; with fewer, what follows the last.
    static QString RetornaCampoDelimitado(const QString &pTexto, const QString &pDelimitador, int pPosicao);

    static std::span<const TDeclaracao> DeclaracoesRegistros();

    // Fiscal-floor operations (src/fiscal/uDmVarnelFiscal*.cpp); nothing below the fiscal floor calls them.

    // True when the stored digest of the row matches the one recomputed over its dataset's declared fields:
    // 0 zelimo pID, 1 its item pID1, 2 and 3 product pID, 4 the technical data, 5 reduction pID, 6 its
    // totaliser pID1, 7 control row pID, 8 zelimo pID's payment pID1; other kinds true; a row not found false.
    bool VerificaMD5Registro(int pTipo, int pID, int pID1);
    bool GravaDadosUltimaReducaoZ(bool Pendente);
    QString RetornaCOOInicialRegistro();
    QString RetornaCOOInicialRegistro(const QString &pNumSerie); // that printer's reductions only
    bool VerificaJornadaGravada(int crz, const QString &NumSerieECF);
    bool GravaFechamentoReg60M();
    bool GravaFechamentoReg60A();
    bool CriaRegistro60A(const QString &pAliq, double pTotal);
    double RetornaTotalAliquota(int pPosicao);
    // The terminal object's printer identification from till pCaixa's DADOS_PDV row; False, the fields left
    // as they are, when the till has no row.
    bool RetornaDadosImpressora(const QString &pCaixa);
    void DavEmitidos(const QString &pNomeArquivo, TDateTime pDatai, TDateTime pDataf, bool pArquivo,
                     TDataSet *pDataEmpresa);
    bool LocalizaCancelaPrevendaPendente(TDateTime pData);
    bool LocalizaEmiteAbastecPendente();
    void Imprime_ParametrosPAFECF();

    void RegistraAbastecimentos(const QString &pNumBico, const QString &pData, const QString &pHora,
                                double pEncerrante, double pLitros, double pValUnit, double pTotal);
    // The deliveries of a cancelled fuel sale (its lines with their nozzle) written again as pending zelimos,
    // in the caller's transaction, each marked with its litres out of the tank when pLitrosBaixados; answers
    // how many. Leaves CdsZelimos and CdsZelimoItens on the last one written.
    int ReabreAbastecimentos(int pIDZelimo, bool pLitrosBaixados);
    void GravaEncerranteBico(const QString &pNumBico, double pEncerrante);
    double RetornaEnceranteFinal(int pIDProd);
    bool GeraCupomSaldoRemanescente(TDateTime pData);
    bool AbastecimentosPendentes();
    void EmiteControleEncerranteReducaoZ(TDateTime DataMovimento);
    bool Encerrantes(TDateTime pDatai, TDateTime pDataf, const QString &pArquivo);
    bool ManutencaoBombas(TDateTime pDatai, TDateTime pDataf, const QString &pArquivo);

    // Invoice documents (src/fiscal/uDmVarnelNFe*.cpp; nothing calls them yet). The builder fills the invoice
    // component's document list from a stored zelimo; the terminal neither signs nor sends the document.
    // False when it could not be filled (the reason was shown).
    bool GerarNFe(int pID, bool Apropria, bool NFCe, bool ContingenciaOff);
    int RetornaNumeroDocRetaguardanovo(); // the lowest free number of the till's pool; 0 when none
    // Marks a free pool number as used by the zelimo; False when it is not free (another till took it).
    bool Grava_Sequencial_Usado(const QString &ID, const QString &NUMERO_DOC);
    int RetornaNumeroDocRetaguarda(); // the next number agreed between the two sequence databases
    int RetornaNumeroDocServidor(const QString &CNPJ); // 0 when the server sequence database is unreachable
    void AtualizaContadorLocal(int Numero);
    void AtualizaContadorServidor(int Numero);
    int RetornaNumPriNFe();    // the lowest document number of the company's documents with a key; 0 none
    int RetornaUltimoNumNFe(); // the highest one; 0 none
    bool VerificaDuplicidadeNFCe(const QString &NumDoc);
    // Records an authorised document on the zelimo (status 100 unless told).
    void GravaChaveNFEZelimo(const QString &pChaveNFe, const QString &pProtocol, const QString &pRecibo,
                             const QString &pDisgValue, const QString &pVersaoApp, const QString &NumLote,
                             const QString &NomeArqXML, int TipoEmiss, int pIDZelimo,
                             const QString &pStatus = QStringLiteral("100"));
    void GravaArquivoXML(const QString &Chave_nfe, const QString &Arquivoxml);
    bool LocalizaXMLBanco(QPlainTextEdit &MemoResp, const QString &ChaveNFe);
    void LoadXML(const QPlainTextEdit &MyMemo, QPlainTextEdit &MyWebBrowser); // shown as text, read-only
    // Asks the tax authority whether the document was authorised; records it when it was (100 or 150).
    bool TestaNotaJaEnviada(int pIDZelimo, const QString &pChaveNFe);
    bool Grava_CancelamentoNFCe(const QString &ChaveNFe, const QString &Status);
    void LiberaNFCeNovaEmissao(int pID);
    bool VerificaNFeContingencia();
    void LeArqIniNFe();
    void GravaArqIniNFe();
    // The NFC-e receipt (DANFC-e) of the component's first document: 72 mm, endless height.
    TRelatorio frxReport1() const;

private:
    int TomaNumeroDocPool(int pID);

public:

public:
    // ---- Pushes to the integration server (defined in src/sync) --------------------------------------------

    // The per-sale push of a closed zelimo: this till's open session, its unsent supplies and withdrawals,
    // the sale with its items, ticket change and on-account debit (the sale whole or not at all; an item
    // whose product the server lacks waits, with the zelimo, for a later push, and the operator is told the
    // product). The session's and the movements' writers show their failures; the server's refusal of the
    // sale or its items is logged, a refused on-account debit shown; a server that cannot be reached
    // (EServidorInacessivel) and any other failure raise, once. What was not sent stays unsent.
    void EnviaZelimoServidor(int IDZelimo);
    // Server rows shared with the full push; each shows its failure and answers whether the server holds the
    // row, except a server gone away, which raises EServidorInacessivel. The session copy is found by its
    // till id, till and opening day; a movement or an account entry the server holds already is not written
    // again.
    bool GravaFluxoCaixaServidor(int pIDFunc, int pCaixa, TDateTime pData, bool pFechado, int pIDCaixa);
    bool GravaTrocoRetiradaServidor(const QString &pTipo, int pCodFluxoCaixa, double pValor, int pCaixa,
                                    int pIDMov);
    bool GravaContaCorrenteServidor(const QString &pData, int pCodFluxoCaixa, double pValor, int pCodVenda,
                                    const QString &pDC, int pCodCliente);
    // The full push: every cash session of the last 30 days (Caixas) or the unsent ones, unsent supplies and
    // withdrawals, every unsent sale whatever its day (each whole or not at all; a cancelled one cancelled on
    // the server with its on-account debit reversed), the unsent payments of those sales with their card
    // receivables, then the contingency forwarding. Does nothing while CdsZelimos is edited.
    void SincronizaDadosServidor(bool Caixas);
    // Contingency forwarding: this till's zelimos issued offline, with their items and payments, each in one
    // server transaction, the server's authorisation taken back, and the month's unsent invoice XML.
    void ImportaNFCeXML();
    // Marks this till's DADOS_PDV row unsent (nothing in the terminal calls it).
    void GravaPDVNaoSincronizado();

private:
    // Steps of the per-sale push: the session's unsent supplies and withdrawals; the sale.
    void EnviaMovimentosSessao(int idCaixa, int chaveFluxo, int ecf);
    void EnviaVendaZelimo(int IDZelimo, int chaveFluxo, int ecf);
    void CriaDatasets();
    void AplicaFormatos();
    void DestroiDatasets();
    // Loader core: closes, sets the SQL lines when given (empty: keep the design-time text), the parameters,
    // opens; True when at least one row came back.
    using TParametros = std::vector<std::pair<const char *, QVariant>>; // QDateTime: a time stamp
    bool Carrega(TClientDataSet *cds, const QStringList &sql, const TParametros &parametros = {});
    bool Carrega(TClientDataSet *cds, const TParametros &parametros) { return Carrega(cds, {}, parametros); }
    TSQLQuery *QueryDe(TClientDataSet *cds) const;

    bool xAtMD5 = false;
    bool xMovEstoque = false; // True while the stock walk saves products: their prices stay as they are //
                              // True while the digest refresh re-posts a zelimo
    QList<std::pair<int, double>> FProdutosNovos; // products inserted, not yet applied: id and stock

    std::vector<std::unique_ptr<TSQLQuery>> FQueries;
    std::vector<std::unique_ptr<TDataSetProvider>> FProviders;
    std::vector<std::unique_ptr<TClientDataSet>> FDatasets;
    std::vector<std::pair<TClientDataSet *, TSQLQuery *>> FQueryDe;
};

extern TDmVarnel *DmVarnel;
