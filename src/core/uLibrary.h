// The shared routines of the terminal: the save routine, generator ids, ad-hoc queries on the main
// connection, the error and operation logs, message boxes, the wait dialog, modal forms, and the text,
// number, date and validation utilities every screen and data module calls. Free routines with no class, as
// the system has them.
#pragma once

#include "Dialogs.h"
#include "SqlExpr.h"
#include "SysUtils.h"

#include <memory>
#include <QString>
#include <utility>

// ---- Text -------------------------------------------------------------------------------------------------

// The digits of the text, in order.
QString SomenteNumeros(const QString &texto);
// The digits and "X", "/", "+", "-", ".", ",", "x" of the text, in order (typed quantity-times-code entries).
QString SomenteNumerosSinais(const QString &texto);
// The trimmed text left-padded with "0" to the length; a longer text is returned trimmed.
QString StrZero(const QString &texto, int tamanho);
// Side 0 pads on the left, side 1 on the right, up to the length; any other side or a longer text: unchanged.
QString CompletaEspacos(const QString &texto, int lado, int tamanho);
QString CompletaSublinhado(const QString &texto, int lado, int tamanho);
// Every character equal to the one-character text becomes the replacement (which may be longer or empty).
QString SubstituiCaractere(const QString &texto, const QString &caractere, const QString &substituto);
// The text without the punctuation and symbols that the fiscal and server texts refuse.
QString RemoveCaracteresEspeciais(const QString &texto);

// ---- Numbers ----------------------------------------------------------------------------------------------

// The value with the given decimals (decimal comma), left-padded with blanks to the length (slip columns).
QString FormataNumero(int tamanho, int decimais, double valor);
// An amount as the cashier types it in an amount field: the decimal comma, and thousand points where they
// group the whole part by threes ("1.000,00", "99.999.999,99"); a text without points as StrToFloat reads
// it. False for points anywhere else ("1.00,00", "10.5").
bool TryStrToValor(const QString &texto, double &valor);
// The same, raising StrToFloat's conversion error for a text that is no amount.
double StrToValor(const QString &texto);
// An amount as the amount fields show it: thousand points and two decimals (",0.00": "1.000,00").
QString FormataValor(double valor);
// "P": (100 + percentage) / 100; "N": (100 - percentage) / 100; any other kind: 0.
double FatorPercentual(const QString &tipo, double percentual);
// Money rounding of ABNT NBR 5891 (a dropped 5 followed only by zeros keeps the last digit even), with the
// tolerance 0.00001 on what follows the 5; the result in four-decimal fixed point.
Currency ArredondaABNT(int decimais, double valor);
inline constexpr double cToleranciaABNT = 0.00001;

// ---- Dates ------------------------------------------------------------------------------------------------

// Days added to the clock of the system by DataAtual and HoraAtual; 0.0, nothing changes it.
extern double gDiferencaHora;
// The date part of (now + gDiferencaHora).
TDateTime DataAtual();
// The time of day of (now + gDiferencaHora).
TDateTime HoraAtual();
// The same date-time on the last day of its month.
TDateTime UltimoDiaMes(TDateTime data);
bool AnoBissexto(TDateTime data);
// A short-format date text written as "MM-DD-YYYY" (dates in server SQL texts); an unreadable text reads as
// day 0.
QString FormataDataMMDDYYYY(const QString &data);

// ---- Literals of server SQL texts -------------------------------------------------------------------------

// The text itself, or "Null" when it is blank, "'" or "''".
QString ValorOuNull(const QString &texto);
// Every "," becomes "."; "0.00" for an empty text.
QString PontoDecimal(const QString &texto);

// ---- Validation -------------------------------------------------------------------------------------------

// Check digits of a CNPJ or CPF written with or without "/", "-", "."; the last two characters are the check
// digits as typed. Any other non-digit raises EConvertError.
bool ValidaCNPJ(const QString &texto);
bool ValidaCPF(const QString &texto);
// Eleven digits only, not all equal, with correct check digits.
bool ValidaCPFNumeros(const QString &texto);
// Thirteen digits with a correct check digit.
bool ValidaEAN13(const QString &codigo);
// A postal code: eight digits, written plain or as 99999-999.
bool ValidaCEP(const QString &cep);

// ---- Scrambler of older stored forms ----------------------------------------------------------------------

// XOR of each character's low byte with the key; its own inverse for texts below code 256. It only hides
// older stored values; secrets are kept in the protected storage.
QString Criptografa(const QString &texto, quint8 chave);
// Key of the [SERVIDOR] values of ConfigZel.ini.
inline constexpr quint8 cChaveServidor = 0x5A;
// Key of the older stored user passwords and of the scrambled values of ArqVerifica.ini.
inline constexpr quint8 cChaveSenha = 0x3C;

// ---- Program, network and the self-update -----------------------------------------------------------------

// The four-number version of the build ("major.minor.release.build").
QString VersaoExecutavel();
// The first IPv4 address of the machine that is not the loopback; "127.0.0.1" when there is none.
QString IPLocal();
// Longest wait of one download, in milliseconds, with no data arriving.
inline constexpr int cTempoMaximoDownload = 60000;
// Downloads the URL into the file (never from a cache); True on a complete download with a 2xx answer.
// The file is replaced only when the whole download arrived. Besides the silence above, the whole download
// is bounded in time and size by the installation settings DOWNLOAD_TEMPO_MAXIMO (seconds) and
// DOWNLOAD_TAMANHO_MAXIMO (MiB): a server that drips or sends without end is given up.
bool BaixaArquivoURL(const QString &url, const QString &arquivo);
// The network layer keeps no HTTP cache, so there is nothing to purge; kept for the update steps that call
// it.
void LimpaCacheInternet();
// Extracts every entry of the ZIP file into its folder; False on any failure, or when an entry's path would
// leave the folder (then nothing is written).
bool ExtraiZip(const QString &arquivoZip);

// ---- Dialogs ----------------------------------------------------------------------------------------------

class QWidget;
class TfAguarde;

// The wait dialog on screen, nullptr while none exists.
extern TfAguarde *gFormAguarde;

// Yes/No box "Confirmação" with the question icon; Yes is the default button when padraoSim is set. True on
// Yes.
bool Confirma(const QString &texto, bool padraoSim);
// Box with the caption, the warning icon and an OK button.
void Aviso(const QString &titulo, const QString &texto);
// Shows (mostra set) or closes the shared wait dialog; the form, when given, is disabled while the dialog
// shows. The message panel shows only for a non-blank text. Pending messages are processed before returning.
void MostraAguarde(QWidget *form, bool mostra, const QString &texto);
// For key-press handlers: Enter on any control but a grid becomes no key, and the focus moves to the next
// control.
void EnterParaTab(QWidget *form, QChar &key);

// Creates a form of the class, shows it modally and frees it, also when showing raises. The form is the
// routine's own: the caller's form variable is not assigned (the system passes it and never reads it
// afterwards).
template <class TForm, class... TArgs> void AbreFormModal(TArgs &&...args) {
    const std::unique_ptr<TForm> form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    ShowModal(*form);
}

// ---- Connections and values of the run --------------------------------------------------------------------

class TSQLConnection;
class TDataSet;
class TClientDataSet;
class TFrameBotoes;
class QTableView;

// The connections, set by the connection module (tests set them): the till database (main), the restaurant
// tables database, the two invoice-number sequence databases, and the integration server.
extern TSQLConnection *gConexaoPrincipal;
extern TSQLConnection *gConexaoRetaguarda;
extern TSQLConnection *gConexaoSequencia;
extern TSQLConnection *gConexaoSequenciaSVR;
extern TSQLConnection *gConexaoServidor;

// The one transaction descriptor of the save routine.
extern TTransactionDesc gTransacaoDBX;

extern int gIDEmpresa;      // company of the logged user; 1 until the login sets it
extern QString gIPServidor; // server address
extern QString gURLSuporte; // support address
extern int gModoNFCe;       // mode flag of the program start
extern int gPausaTEF;       // pause between the steps of the card-payment exchange, in milliseconds

// Cash totals of a till's day or of one session, filled by TotaisCaixaDia and TotaisSessaoCaixa.
extern Currency gTotalEntradasCaixa;
extern Currency gTotalSaidasCaixa;

// The last fiscal-printer data read: serial, grand total, and the printer's date and time of day.
struct TDadosECF {
    QString Serial;
    double GT = 0;
    TDateTime Data = 0;
    TDateTime Hora = 0;
};
extern TDadosECF gDadosECF;

// ---- Save and ids -----------------------------------------------------------------------------------------

// A new random transaction id (0 to 65634), read committed, started on the main connection.
void IniciaTransacao();

// One transaction held for a scope: begun when made, rolled back when it goes unless Confirma() committed it
// (with any inner level a failed step left open). Inside another transaction of the connection it is a
// savepoint of that one. The save routine, the closing's booking, the session closing and the server's
// pushes and pulls each hold one.
class TTransacao {
public:
    // On the main connection with the save routine's descriptor (IniciaTransacao).
    TTransacao();
    // On the given connection with a descriptor of the caller's.
    explicit TTransacao(TSQLConnection *conexao, const TTransactionDesc &desc = {});
    ~TTransacao();
    TTransacao(const TTransacao &) = delete;
    TTransacao &operator=(const TTransacao &) = delete;

    // Commits this level; the guard then has nothing left to undo, whether or not the commit went through.
    void Confirma();
    // Rolls this level back now.
    void Desfaz();
    bool Aberta() const { return FAberta; }

private:
    TSQLConnection *FConexao;
    TTransactionDesc FDesc;
    int FNivel = 0; // the connection's depth with this level open
    bool FAberta = false;
};
// The save routine of every dataset: posts a pending edit, applies the pending changes with no tolerated
// error and commits; with nothing pending it begins no transaction. A failure of the system's errors (a
// refused post included) shows its text in a plain box and rolls the save back; the result says whether the
// save went through. Other errors pass through (rolled back).
bool GravaTransacao(TClientDataSet *dataset);
inline bool GravaTransacao(TClientDataSet &dataset) {
    return GravaTransacao(&dataset);
}
// The save routine as one step of the caller's transaction: the same post, apply and message, but inside an
// open transaction it opens no savepoint of its own. For saves whose failure the caller answers by undoing
// its whole transaction, and for saves of one row change (its one statement, refused, undoes itself); outside
// a transaction it is the save routine.
bool GravaNaTransacao(TClientDataSet *dataset);
// Posts a pending edit into the dataset's change log without writing it: it goes to the database with the
// dataset's next save. A refused post is told as the save routine tells it, and answers false.
bool PostaPendente(TClientDataSet *dataset);
// Next value of the generator <nome>_ID (the table name is passed: ZELIMO reads ZELIMO_ID).
int RetornaProximoID(const QString &nome);
// max(id) + 1 of the table; 0 for an empty table.
int RetornaMaxID(const QString &tabela);
// Restarts the sequence <nome>_ID at 0.
void ReiniciaSequencia(const QString &nome);

// ---- Ad-hoc queries on the main connection (gConexaoServidor for SaldoContaCorrente) ----------------------
// A missing row gives 0, an empty text or False; a failing statement raises to the caller.

double TotalZelimo(int idZelimo);
bool AtualizaEstoque(int idProduto, double quantidade);
double RetornaEstoque(int idProduto);
int RetornaTipoProduto(int idProduto);
bool ExisteNumeroZelimo(const QString &numero);
bool EstoqueSuficiente(int idProduto, double quantidade);
bool ExisteFechamentoEstoque(TDateTime data);
QString RetornaDescricaoProduto(int idProduto);
int QuantidadePagamentosVinculados(int idZelimo);
int UltimoCOO(const QString &caixa);
// The customer's balance on the server: credits ('C') add, every other entry subtracts.
double SaldoContaCorrente(const QString &codigoCliente);
// Fills gTotalEntradasCaixa and gTotalSaidasCaixa for the open sessions of the till on that day.
void TotaisCaixaDia(const QString &caixa, TDateTime data);
// The same for one session, every movement of it whatever its day (one kept open past midnight).
void TotaisSessaoCaixa(int idCaixa);
// The till's session sales are booked into: the first of its open sessions, whatever its opening day (ID 0
// when none is open).
struct TSessaoAberta {
    int ID = 0;
    TDateTime Abertura = 0;
};
TSessaoAberta SessaoAberta(const QString &caixa);
TDateTime SomaHorasOS(int idOS);
QString TextoRealizadoOS(int idOS);
void AtualizaPrecoFornecedor(int idProduto, int idFornecedor, TDateTime data, double valor);
// Tank, pump and nozzle of a fuel zelimo's item and its totaliser readings; left unchanged when no row.
void DadosAbastecimento(int idZelimo, QString &tanque, QString &bomba, QString &bico,
                        double &encerranteInicial, double &encerranteFinal);
void AtualizaStatusAbastecimento(int idZelimo, int status);
double QuantidadeVendidaBico(int idProduto, int idBico, int status, TDateTime data);
double QuantidadePlacasBico(int idBico, TDateTime data);

// ---- Logs -------------------------------------------------------------------------------------------------

// Rewrites "C:\nfce\exec\log\<day folder>\<name>.log" with the routine and the failure (the day folder is
// made when missing). An I/O failure raises EInOutError to the caller.
void GravaLogErro(const QString &nomeArquivo, const QString &rotina, const QString &falha);
// A web call that got no answer: the operator's words and the network library's own (detalhe) go to the
// error log for support, when the library said anything; a log that cannot be written hides nothing.
void GravaLogFalhaRede(const QString &nomeArquivo, const QString &rotina, const QString &erro,
                       const QString &detalhe);
// Today's short date with "/" and ":" replaced by ".".
QString DataParaNomeArquivo();
// One line of the operation log, stamped with the server's time; LOG_OPERACAO is created when missing.
void RegistraLogOperacao(int idZelimo, const QString &texto);
bool ExisteTabelaLogOperacao();
void CriaTabelaLogOperacao();

// ---- Grids and button frames ------------------------------------------------------------------------------

// Title click of a grid: sorts the client dataset by the column's field (not for blob, memo, calculated or
// lookup fields) and marks that title.
void OrdenaGridColuna(TClientDataSet *dataset, QTableView *grade, int coluna);
// Enables the frame's buttons by the dataset's state; nothing when either is missing or the dataset is
// closed.
void HabilitaBotoesFrame(TFrameBotoes *frame, TDataSet *dataset);
