// Discount or surcharge of the next item: kind (surcharge/discount), mode (value/percentage) and the value;
// the caller applies the percentage.
#pragma once

#include "uEntradaItem.h"
#include "uFrmPadrao.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmRegistraDescAcres : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmRegistraDescAcres(QWidget *parent = nullptr);
    ~TFrmRegistraDescAcres() override;

    // In: the product panel, filled by the caller.
    QLabel *LbDescricao = nullptr;
    QLabel *LbQuantidade = nullptr;
    QLabel *LbValorUnit = nullptr;

    // Out.
    double xValDesc = 0;
    double xValAcres = 0;
    bool xPercentual = false;

    QComboBox *CbxAplicar = nullptr; // "Acrescimo", "Desconto"
    QComboBox *CbxTipo = nullptr;    // "Real", "Percentual"
    QGroupBox *GbValor = nullptr;
    QLineEdit *EdtValor = nullptr;
    QPushButton *BtnConfirmar = nullptr;
    QPushButton *BtnCancelar = nullptr;

    void Confirmar();
    void Cancelar();
    // What leaving the value edit checks; False when the value was refused (message shown, edit refocused).
    bool ValidaValor();

protected:
    void FormKeyPress(QChar &key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TCampoValor Campo() const;   // the discount or the surcharge, as chosen
    bool FValorRecusado = false; // the typed value was refused and the operator told so
};
