// The dynamic PIX charge screen: an immediate charge at the company's payment provider for the amount, its QR
// code and copy-and-paste text, a countdown, and the charge polled until paid or expired. The closing screen
// sets the five input fields, shows it modally and reads sConfirmado.
//
// One flow, never re-entered: while a provider call runs (the call waits in a local loop where timers still
// fire) the poll does not start again and the countdown only counts; the end of the countdown and the close
// of the window wait for the call. Before the screen ends on expiry or on close, the charge is consulted once
// more (a payment that came in at the last moment completes) and otherwise removed at the provider, so it
// cannot be paid once the sale has moved on.
#pragma once

#include "Relatorio.h"
#include "SysUtils.h"
#include "uFrmPadrao.h"

#include <QImage>

class QGroupBox;
class QLabel;
class TQuadroQRCode;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

struct TFluxoPagtoDados {
    QString TxID;
    QString E2E;
    QString QRCode;
    double Total = 0;
    int StatusCobranca = 0; // 0 none, 1 active, 2 completed, 3 removed by the receiver, 4 by the provider
    bool EmErro = false;
};

class TFrmPixOnline : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmPixOnline(QWidget *parent = nullptr);
    ~TFrmPixOnline() override;

    // Set by the caller before showing.
    double sValorPix = 0;     // the amount
    int sIDZelVenda = 0;      // the zelimo's id
    QString sNomePagador;     // the order's customer name
    QString sCPFPagador;      // the order's CPF/CNPJ text
    TDateTime DuracaoPix = 0; // length of the countdown (the closing screen passes five minutes)
    // The result: the charge was paid and recorded.
    bool sConfirmado = false;

    TDateTime sDataHoraCria = 0, sDataHoraPaga = 0;
    qint64 FTimeEnd = 0; // remaining milliseconds of the countdown
    TFluxoPagtoDados fFluxoDados;

    QLabel *pnFluxoStatus = nullptr;
    QLabel *pnFluxoTotalStr = nullptr;
    QLabel *Label_Time = nullptr;
    QPushButton *SpbImprimir = nullptr;
    QWidget *pnFluxoQRCode = nullptr;
    TQuadroQRCode *imFluxoQRCode = nullptr;
    QWidget *pnFluxoCopiaECola = nullptr;
    QLineEdit *edFluxoCopiaECola = nullptr;
    QPushButton *btFluxoCopiaECola = nullptr;

    // Once 500 ms after showing; the poll every 5 s; the countdown every second (tests shorten them).
    QTimer *TimerGerar = nullptr, *TimerVerificar = nullptr, *Timer = nullptr;

    void FormShow();
    void TimerGerarTimer();
    void TimerTimer();
    void TimerVerificarTimer();
    void btFluxoCopiaEColaClick();
    void SpbImprimirClick();

    // The payment receipt page (72 x 102 mm) with its variables.
    TRelatorio ModeloRecibo() const;
    QImage ImagemAtual() const { return FImagem; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void CriaCobranca();
    void ConsultaCobranca();
    void AtualizaStatus(int status);
    void AtualizaPaineis();
    void MostraStatus(const QString &texto, const QString &cor);
    void GravaStatusCobranca(const QString &txid, const QString &status);
    void Conclui();
    void Encerra(bool expirou);
    bool EmAndamento() const;

    QImage FImagem;
    bool FOcupado = false;         // a provider call in flight
    bool FExpirouPendente = false; // the countdown ended during a call
    bool FFechaPendente = false;   // the operator closed during a call
    bool FEncerrado = false;       // the last step ran: nothing more is asked of the provider
    QString FFalhaConsulta;        // the refusal of the poll last shown; empty once a poll is accepted
};
