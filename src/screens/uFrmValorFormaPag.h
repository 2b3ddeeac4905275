// " Informa Desconto ": the value of the sale-level discount of the closing screen.
#pragma once

#include "uFrmPadrao.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class TFrmValorFormaPag : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmValorFormaPag(QWidget *parent = nullptr);
    ~TFrmValorFormaPag() override;

    bool sOK = false;  // confirmed
    double sValor = 0; // the discount; 0 when cancelled

    QGroupBox *GrpValor = nullptr;
    QLineEdit *EdtDesconto = nullptr; // CdsValor.Desconto
    QPushButton *BtnConfirmar = nullptr, *BtnCancelar = nullptr;

    void FormShow();
    void BtnConfirmarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyPress(QChar &key) override;
};
