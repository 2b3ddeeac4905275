// The dynamic PIX charge screen: an immediate charge at the company's payment provider for the amount, its QR
// code and copy-and-paste text, a countdown, and the charge polled until paid or expired. The closing screen
// sets the five input fields, shows it modally and reads sConfirmado.
#pragma once

#include "SysUtils.h"
#include "uFrmPadrao.h"

class QTimer;

class TFrmPixOnline : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmPixOnline(QWidget *parent = nullptr);
    ~TFrmPixOnline() override;

    // Set by the caller before showing.
    double sValorPix = 0;      // the amount
    int sIDZelVenda = 0;       // the zelimo's id
    QString sNomePagador;      // the order's customer name
    QString sCPFPagador;       // the order's CPF/CNPJ text
    TDateTime DuracaoPix = 0;  // length of the countdown (the closing screen passes five minutes)
    // The result: the charge was paid and recorded.
    bool sConfirmado = false;

    QTimer *TimerGerar = nullptr; // once, 500 ms after showing

    void FormShow();
    void TimerGerarTimer();

protected:
    void showEvent(QShowEvent *event) override;
};
