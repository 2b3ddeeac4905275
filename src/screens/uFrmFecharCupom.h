// "Fechamento do Cupom": the payments of the open zelimo (cash, card, PIX, ticket, PicPay, on account), the
// sale-level discount and the change. Opened modally by the closing road on the current row of
// DmVarnel->CdsZelimos; hands back whether the zelimo is fully paid (sOK) and the change to give (sTroco).
// The static PIX BR Code payload and its CRC are built here too.
#pragma once

#include "SysUtils.h"
#include "uFrmPadrao.h"

#include <optional>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QWidget;

// Payment kinds of ZELIMO_FORMAPAG.TIPO_DOCUMENTO.
enum TTipoDocumento : int {
    tdDinheiro = 0,
    tdPicPay = 1,
    tdCartao = 2,
    tdPromissoria = 3,
    tdTicket = 4,
    tdBoleto = 5,
    tdOutros = 6,
    tdPix = 8,
};
// The DESCRICAO written with a payment kind ("" for an unknown kind).
QString DescricaoTipoDocumento(int tipo);

class TFrmFecharCupom : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmFecharCupom(QWidget *parent = nullptr);
    ~TFrmFecharCupom() override;

    // ---- Public fields -----------------------------------------------------------------------------------

    bool xDAVSRV = false;  // in: the zelimo came from a server pre-sale document (its payments stay)
    bool sOK = false;      // out: fully paid and saved
    double sTroco = 0;     // out: the change to give
    int sFormaPag = 0;     // kind of the payment in progress
    QString sVincular;     // VINCULAR of the payment in progress ('S'/'N')
    double sValorPago = 0; // the total after a discount

    // The one record of the totals shown (CdsTotalPago), in four-decimal fixed point.
    struct TTotalPago {
        Currency TATALPAGO, RESTANTE, RECEBIDO;
        Currency DINHEIRO, CREDITO, CHEQUE, TICKET, OUTROS, CARNET;
    } CdsTotalPago;

    // ---- Controls ----------------------------------------------------------------------------------------

    QLabel *LbValorTotal = nullptr, *LbPago = nullptr, *LbFalta = nullptr, *LbTroco = nullptr;
    QLabel *LbDinheiro = nullptr, *LbCredito = nullptr, *LbCarnet = nullptr, *LbTicket = nullptr,
           *LbCheque = nullptr, *LbOutros = nullptr, *LbDesconto = nullptr;
    QLineEdit *DbRecebido = nullptr; // RECEBIDO, the only editable value
    QToolButton *BtnTeclado = nullptr;
    QWidget *PnTouch = nullptr; // the numeric keypad
    QTimer *Timer1 = nullptr;   // once, 500 ms after creation

    QAction *ActDinheiro = nullptr, *ActCredito = nullptr, *ActPix = nullptr, *ActTichet = nullptr,
            *ActPicPay = nullptr, *ActOutros = nullptr, *ActDesconto = nullptr,
            *ActIdentificaCliente = nullptr, *ActLimparFormaPag = nullptr;

    // ---- Operations --------------------------------------------------------------------------------------

    // What the screen does when shown (run queued once the dialog's own loop runs; tests call it directly).
    void FormShow();
    void ActDinheiroExecute();
    void ActCreditoExecute();
    void ActPixExecute();
    void ActTichetExecute();
    void ActPicPayExecute();
    void ActOutrosExecute();
    void ActDescontoExecute();
    void ActLimparFormaPagExecute();
    // The pending payments dropped (when apaga) and the zelimo's totals back to its items, not yet saved.
    void LimpaFormasPag(bool apaga);
    // The pending payments dropped (when apaga) and the zelimo's addition, discount and change cleared, not
    // yet saved.
    void ApagaFormasPag(bool apaga);
    // F8: the customer of the zelimo (identification dialog), then the zelimo and its items reloaded.
    void ActIdentificaClienteExecute();
    // Records a payment of kind sFormaPag with the value RECEBIDO.
    void ActIncluirExecute();
    // Closes the screen as paid when the payments cover the total.
    void VerificaPagamentoTotal();
    // The totals by kind from the zelimo's payments, read again first unless recarrega is false (the rows
    // in memory are then the table's).
    void AtualizaTotaisFormas(bool recarrega = true);
    // Credit left to the customer on the integration server; 0 when unreachable.
    // The customer's credit on the server; none when it could not be read (the operator was told why).
    std::optional<double> RetornaLimiteCredito(int idCliente);
    // Reads RECEBIDO from its edit (the money parser; a non-number raises the conversion error).
    void PostaRecebido();
    // F7 is offered only while the zelimo has no payment rows.
    void HabilitaDesconto();

    // ---- Static PIX -------------------------------------------------------------------------------------

    // The BR Code payload of a static PIX charge. Key, name and city are taken as stored but transliterated
    // to ASCII (accents dropped), so lengths, CRC and the QR's bytes agree.
    static QString MontaPayloadPix(const QString &chave, const QString &nome, const QString &cidade,
                                   double valor);
    // CRC-16/CCITT-FALSE over the low byte of each character: four upper-case hexadecimal digits.
    static QString CalculaCRC16(const QString &texto);
    // Two decimals, "." as the separator, no thousands separator ("25.20").
    static QString FormataValorPix(double valor);
    // Builds the payload and shows the QR-code dialog; True when the operator confirmed it paid.
    bool GeraQRCodePix(const QString &chave, const QString &nome, const QString &cidade, double valor);

    // Ends the dialog; what the screen posted and did not write yet is written first.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyPress(QChar &key) override;

private:
    void CriaTela();
    void CriaAcoes();
    void MostraTotais();
    void FocaRecebido();
    // The value test of F1 to F6: RECEBIDO above 0, else the warning and the silent abort.
    void ExigeValorPositivo();
    // A charge for the PIX: True when paid (static QR confirmed, dynamic charge concluded, or no key set).
    bool CobraPix(double valor, bool &confirmado);
    // Ends the dialog from the event loop (never from inside the show or a nested loop).
    void Fecha(int resultado);
    // The zelimo's posted changes not yet written (the totals of the show) saved; an edit still open stays
    // open as it was.
    void GravaTotaisPendentes();
    int Decimais() const;
    QString Mascara() const;
    int IDZelimo() const;

    class QGridLayout *FGrade = nullptr;
    int FLinhaBotoes = 0;
    bool FShowPedido = false; // the show work was queued
    bool FMostrado = false;   // the show work ran
};
