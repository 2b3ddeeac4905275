// The amount dialog of supplies, withdrawals and the closing of a session; the caller sets the caption.
#pragma once

#include "uFrmPadrao.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class TFrmSupSangria : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmSupSangria(QWidget *parent = nullptr);
    ~TFrmSupSangria() override;

    QString sTextoLabel; // in: the caption
    bool vOk = false;    // the amount confirmed
    double sValor = 0;   // the amount; 0 when cancelled

    QGroupBox *GrpValor = nullptr;
    QLineEdit *EdtValor = nullptr; // amount with two decimals, decimal comma
    QPushButton *BtnConfirmar = nullptr, *BtnCancelar = nullptr, *BtnTeclado = nullptr;

    void FormShow();
    void BtnConfirmarClick();
    void BtnCancelarClick();
    void BtnTecladoClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyPress(QChar &key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
