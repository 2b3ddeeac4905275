// "Abre caixa": the employee and the opening amount of a new cash session, appended to the data module's
// session dataset and saved on confirm.
#pragma once

#include "uFrmPadrao.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TFrameConfirmaCancela;

class TFrmAbreCaixa : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmAbreCaixa(QWidget *parent = nullptr);
    ~TFrmAbreCaixa() override;

    double sValor = 0; // opening amount saved; 0 when cancelled

    QComboBox *CbxFuncionario = nullptr;   // employee (CAIXA.IDFUNC), showing FUNCIONARIO.NOME
    QLineEdit *EdtValorAbertura = nullptr; // CAIXA.VALOR_ABERTURA
    TFrameConfirmaCancela *FrameConfirmaCancela = nullptr;
    QPushButton *BtnTeclado = nullptr;

    void FormShow();
    void BtnConfirmarClick();
    void BtnCancelarClick();
    void BtnTecladoClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyPress(QChar &key) override;
    void done(int r) override;

private:
    void DesfazAbertura();

    bool FAnexado = false; // the session row appended and not yet saved or cancelled
};
