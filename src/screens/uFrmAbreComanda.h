// The tab number the operator types (or taps on the on-screen keyboard) to close a tab into a zelimo.
#pragma once

#include "uFrmPadrao.h"

class QLineEdit;
class QPushButton;

class TFrmAbreComanda : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmAbreComanda(QWidget *parent = nullptr);
    ~TFrmAbreComanda() override;

    bool sOk = false;
    int sNumComanda = 0;

    QLineEdit *EdtComanda = nullptr;
    QPushButton *BtnConfirmar = nullptr, *BtnCancelar = nullptr, *BtnTeclado = nullptr;

    void BtnConfirmarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent *event) override;
};
