// The sales screen: codes typed or scanned into one field are queued and turned into items of the open
// zelimo by a 500 ms timer, one per tick; the commands of the screen open the zelimo, remove items, add
// notes, read the scale, open the drawer and reach the other order commands. TFrmEmiZelimoTouch is the same
// screen with a panel of large buttons for touch terminals.
#pragma once

#include "uFrmPadrao.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLayout;
class QMenu;
class QStatusBar;
class QTableView;
class QTimer;
class TDBGridModel;
class TDmVarnel;
class TFuncoesPAF;
enum class TDesfechoNCN : int;
class TRelatorio;

// The code field: only the characters a code, a quantity and its "x" are made of pass (so an upper-case
// "X" typed on the keyboard is dropped, as a scanner's characters are filtered alike), at most 20; leaving
// the field submits what it holds, unless the focus only went to a message box or a popup.
class TEdtProduto : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdtProduto(QWidget *parent = nullptr);

    // True when the typed character may enter the field.
    static bool CaractereAceito(QChar ch);

    // Called when the field is left (the exit submission) and when it is entered.
    std::function<void()> OnExit;
    std::function<void()> OnEnter;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

class TFrmEmiZelimo : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmEmiZelimo(QWidget *parent = nullptr);
    ~TFrmEmiZelimo() override;

    // ---- Public state of the zelimo being entered ---------------------------------------------------------

    bool sDAV = false;           // it came from a pre-sale document
    bool sDAVSRV = false;        // it came from the server's pre-sale documents
    bool xAtivaDesconto = false; // the next item asks for a discount or surcharge
    double pPesoBalanca = 0;     // weight read by F11 and not yet used
    double xValDesc = 0, xValAcres = 0;

    // ---- Controls ----------------------------------------------------------------------------------------

    TEdtProduto *EdtProduto = nullptr;
    QLabel *PnInforma = nullptr; // banner: screen state, last item, card-payment messages
    QLabel *EdtQuant = nullptr, *EdtPreco = nullptr, *EdtTotalItem = nullptr, *EdtTotalCupom = nullptr,
           *LbTroco = nullptr, *LbQtdeItens = nullptr, *LbOperador = nullptr, *LbCaixa = nullptr;
    QLabel *Image = nullptr, *ImgProduto = nullptr;
    QTableView *DBGrid1 = nullptr;
    TDBGridModel *DataItensCupom = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *Panels[6] = {}; // the six status panels
    QTimer *TimerItens = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // ---- Commands ----------------------------------------------------------------------------------------

    QAction *ActIncluirNFCe = nullptr, *ActConsultaProd = nullptr, *ActCancelarNFCe = nullptr,
            *ActCancelarItem = nullptr, *ActConsultaPreco = nullptr, *ActIdentifica = nullptr,
            *ActLePesoBalanca = nullptr, *ActIncluirObservacaoProduto = nullptr, *ActAcionarGaveta = nullptr,
            *ActFecharMesa = nullptr, *ActFechamentoNFCe = nullptr, *ActTEFAdm = nullptr,
            *ActListaComandas = nullptr, *ActEncerrar = nullptr, *ActAtivaDescItem = nullptr,
            *ActConsultaContaCorrente = nullptr, *ActImprimirDAV = nullptr, *ActInformaCPF = nullptr,
            *ActLiberaNFCe = nullptr, *ActReimpressao = nullptr, *ActIncluirItem = nullptr,
            *ActVendaTEF = nullptr, *ActPrevenda = nullptr, *ActAbastecimento = nullptr;
    // Popup-menu items with their own keys.
    QAction *MnuIncluirZelimo = nullptr, *MnuAlterarValorItens = nullptr, *MnuCancelarZelimo = nullptr,
            *MnuFecharZelimoDAV = nullptr, *MnuReimprimir = nullptr, *MnuIncluirObservacao = nullptr,
            *MnuFechamentoZelimo = nullptr, *Verificagerenciador1 = nullptr, *MnuImportarZelimo = nullptr,
            *MnuRecargaPrePago = nullptr, *MnuImprimirDAVServidor = nullptr, *MnuFecharMesa = nullptr;

    // ---- Operations --------------------------------------------------------------------------------------

    // The item-queue timer's tick: one queued code becomes an item (tests call it directly). No error leaves
    // it: an escaped one is shown in the default error box and its code has left the queue.
    void TimerItensTimer();
    // Turns the first queued code into an item; False with the refusal in Mensagem.
    bool IncluiItemFila(QString &Mensagem);
    // The exit submission of the code field: queues what it holds.
    void EdtProdutoExit();
    void AtualizaTotais();
    void HabilitaAcoes(bool Habilitar);

    // The item queue (CdsListaProd): codes waiting for the timer, first in front.
    const std::deque<QString> &CdsListaProd() const { return FFila; }
    void EsvaziaFila();

    void ActIncluirNFCeExecute();
    void ActConsultaProdExecute();
    void ActCancelarItemExecute();
    void ActConsultaPrecoExecute();
    void ActIdentificaExecute();
    void ActLePesoBalancaExecute();
    void ActIncluirObservacaoProdutoExecute();
    void ActAcionarGavetaExecute();
    void ActAtivaDescItemExecute();
    void ActEncerrarExecute();
    // Alt+G: the card-payment manager's administrative function (uFrmEmiZelimoTEF.cpp).
    void ActTEFAdmExecute();

    // ---- Closing road, reprint and cancelling (uFrmEmiZelimoFechamento.cpp, uFrmEmiZelimoCancela.cpp)
    // -------

    // Alt+F: payments, card transactions, order document, booking, receipts and slips, reset.
    void ActFechamentoNFCeExecute();
    // One card transaction of the payment row on CdsZelimoFP; True when approved.
    bool RealizaTEF(int Tipo, int Controle);
    // The receipt of transaction Controle printed, then the transaction confirmed; False when undone.
    bool ImprimeConfirmaTEF(const QString &FormaPag, const QString &COO, int Controle, double Valor);
    // The receipt of transaction Controle printed; False when the operator gave up printing (the transaction
    // is then undone). The transaction stays pending, its saved copy kept.
    bool ImprimeComprovanteTEF(const QString &FormaPag, const QString &COO, int Controle, double Valor);
    // Confirms (CNF) transaction Controle of a booked sale and cleans up its exchange files and copy. A
    // confirmation the manager did not take keeps its copy for the recovery at start, which confirms it with
    // its booked zelimo.
    static void ConfirmaTEF(TFuncoesPAF &paf, int Controle);
    // F10: reprint of a closed zelimo, or an open one put back on the screen.
    void Reimpressodezelimos1Click();
    // F5: authorisation, then CancelaZelimo.
    void ActCancelarNFCeExecute();
    void CancelaZelimo(int IDUsuario);
    // Cancels the zelimo on the screen or, with none, the last one of this till.
    void CancelaUltimoZelimo(bool SemConfirmar, int IDUsuario);

    // Books a confirmed sale on the current row of CdsZelimos in one till transaction: its session and
    // CONFIRMADA, the stock, the receivables and the cash movement commit together or not at all. Raises
    // with the reason when anything fails (then nothing of it is kept). A zelimo the database holds booked
    // already is not booked again: then nothing is done, CdsZelimos is read again and the answer is false.
    static bool BaixaVenda(TDmVarnel &dm);
    // Cancels the zelimo on the current row of CdsZelimos in one till transaction: the canceller and the
    // cancel mark (a fuel delivery never sold left among the pending ones instead when VoltaAbastecimento),
    // and for a booked sale its open receivables cancelled, what its booking took out of the stock given back
    // and, for a fuel sale, its delivery sent back to the pending ones as a new zelimo (its litres staying
    // out of the tank). False, with nothing changed, when the database holds it cancelled already; raises
    // with the reason when anything fails (then nothing of it is kept).
    static bool GravaCancelamento(TDmVarnel &dm, int IDUsuario, bool VoltaAbastecimento);
    // Whether the stored zelimo is booked, by what only the booking writes (never by CONFIRMADA, which the
    // pre-sale documents carry before their closing); Trava: its row held for the caller's transaction.
    static bool ZelimoBaixado(int IDZelimo, bool Trava = false);
    // The order document of the configured layout for the current zelimo (layout 1 draws its pickup number).
    // Raises when the printer is missing.
    void ImprimeDocumentoZelimo(bool reimpressao);

    // Text of the on-account slip being printed (the "cupomtef" variable of its page).
    QStringList CupomTEF;
    // The last document sent to the promotions service (a sale or a cancellation).
    QString MemoJSon;

    // ---- Order sources (uFrmEmiZelimoOrigens.cpp) -----------------------------------------------------------

    void ActFecharMesaExecute();            // Alt+D: a tab into a new zelimo, or added to the open one
    void ActListaComandasExecute();         // Alt+P: the open tables
    void CarregaZelimoMesa(int ID);         // a zelimo made of tables onto the screen; the table taken
    void FecharzelimoDAV1Click();           // F9: a local pre-sale document
    void ImprimirDAVServidor1Click();       // Alt+F9: a pre-sale document of the server
    void ActAbastecimentoExecute();         // a pending fuel delivery
    void Importarzelimodoarquivo1Click();   // Alt+I: the order import file
    void Alterarvalordeitens1Click();       // F3: the item values
    void CarregaZelimo(int ID);             // reloads a zelimo and replays its items, numbering on from them
    void ActConsultaContaCorrenteExecute(); // Alt+F8: the customer's account and credit
    void Realizarrecargadeprpago1Click();   // Alt+R: prepaid top-ups, with no sale in progress
    // The file chooser of the import (tests replace it).
    std::function<QString()> OpenDialog1;

    // Every command of the screen, actions and menu items with their own keys.
    QList<QAction *> Acoes() const;
    // The picture file the product picture shows ("" for none).
    QString ImagemProduto() const { return FImagemProduto; }

    // What the screen does when it is shown (run once, by the first show).
    void FormShow();
    // The touch variant's keyboard button: closes any keyboard window, starts the keyboard program.
    void AbreTecladoVirtual();

protected:
    // touch: the variant with the button panel.
    TFrmEmiZelimo(QWidget *parent, bool touch);

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A click on the screen's own surface (its background, no control) asks for a pending fuel delivery.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void CriaTela(bool touch);
    // The column beside the items: the picture, the current item, the total, the change, operator and till.
    QLayout *CriaColunaValores();
    void CriaAcoes();
    void CriaPainelTouch();
    // The control's type, in pixels on a 1024 x 768 screen, kept to be scaled with the screen.
    void Fonte(QWidget *controle, int px, bool negrito);
    void AjustaFontes();
    void MostraImagemProduto(const QString &codigo);
    void FocaCodigo();
    void EdtProdutoEnter();
    void ContaItens();

    // The dialogs of the item entry and of the commands.
    void MostraMensagemProd(const QString &mensagem);
    double PedePrecoProduto();
    void RegistraDescAcres(double quantidade);
    int ConsultaProdutos();
    bool Liberacao();
    int EscolheItemZelimo(int idZelimo);
    void EditaObservacaoItem();
    // The steps of an item entry: the zelimo opened when none is (aborts when it cannot be); the code read
    // into a quantity and a price (False with the refusal in Mensagem; aguardaPeso: the scale gave no weight,
    // nothing to add); the line and the zelimo's tax burden saved together (False when either was refused).
    void AbreZelimoEntrada();
    bool PreparaItemFila(const QString &codigo, double &quant, double &preco, bool &aguardaPeso,
                         QString &Mensagem);
    bool GravaItemFila(double quant, double preco);
    // The items of the loaded zelimo shown one by one (products by EAN13 or by id); the running item number
    // goes on from the highest of them.
    void ReproduzItens(bool porEAN13);
    // A pre-sale document loaded when it may still be taken (confirmed, not cancelled, not printed).
    void CarregaPreVenda(int id);

    // The closing road's steps: the zelimo that may be closed (aborts otherwise); the closing screen (False
    // when it was left unpaid); the cards, the document, the receipts and the booking (False when an earlier
    // closing had booked it); a failure told and read again (True when the zelimo turns out booked); the
    // booked sale's confirmations, report, slips and reset.
    int ZelimoParaFechar();
    bool PagamentosFechamento(double &troco);
    bool ExecutaFechamento(int id, double troco);
    bool FechamentoFalho(int id, const QString &falha);
    void ConcluiFechamento(int id, bool baixadaAgora);
    void CartoesFechamento(int idZelimo);
    void ComprovantesTEF(int idZelimo);
    void DesfazPendentesTEF(int idZelimo, int aPartirDe);
    // What the undo of the closing's cards came to, for the cashier: which were undone and which not.
    QString TextoDesfeitasTEF() const;
    // The transactions of the booked sale confirmed, each once.
    void ConfirmaAprovadasTEF();
    // The manager transactions approved by the closing in progress, until each is confirmed or undone; the
    // network, value and NSU name it to the cashier, Desfecho tells what its undo came to.
    struct TAprovadaTEF {
        int ID, Controle, Tipo;
        bool Liquidada;
        QString Rede, NSU;
        double Valor;
        std::optional<TDesfechoNCN> Desfecho;
    };
    std::vector<TAprovadaTEF> FAprovadasTEF;
    void ReportaVenda(int idZelimo);
    void SlipsFechamento();
    void ReiniciaTela();
    int SenhaRetirada();
    // A zelimo the screen could not read again after a failed step (the database out of reach; after a
    // closing nobody knows then whether it was booked) is read before the screen takes another zelimo or
    // closing: booked, the screen is free; else it is back on the screen. Raises while the database is still
    // out of reach.
    void ReleZelimoIncerto();
    // The zelimo read again after a failed step; a read the database refuses too leaves it for
    // ReleZelimoIncerto instead of raising out of the undoing.
    void RecarregaZelimo(int idZelimo) noexcept;
    int FZelimoIncerto = 0;

    std::deque<QString> FFila;
    bool FFilaEsvaziada = false; // the entry emptied the queue: nothing left to drop
    bool FProcessando = false;   // a tick is at work (its dialogs run nested loops)
    bool FMostrado = false;
    bool FTouch = false;
    QString FImagemProduto;
    std::vector<std::pair<QWidget *, int>> FFontes;
    double FEscala = 0;
};

class TFrmEmiZelimoTouch : public TFrmEmiZelimo {
    Q_OBJECT
public:
    explicit TFrmEmiZelimoTouch(QWidget *parent = nullptr);
};

extern TFrmEmiZelimo *FrmEmiZelimo;
