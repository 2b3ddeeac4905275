// Price entry for a product sold without a price: the dialog only closes once a price above 0 is confirmed.
#pragma once

#include "uFrmPadrao.h"

#include <QLineEdit>

// A money edit: shown as the amount fields show it (",0.00"), typed with the decimal comma and thousand
// points where they group.
class TCalcEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCalcEdit(QWidget *parent = nullptr);
    // The typed value; 0 when the text is no amount.
    double Value() const;
    void SetValue(double valor);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

class QPushButton;

class TFrmPrecoProd : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmPrecoProd(QWidget *parent = nullptr);
    ~TFrmPrecoProd() override;

    // The price typed; the caller reads EdtPrecoVenda->Value().
    TCalcEdit *EdtPrecoVenda = nullptr;
    QPushButton *BtnConfirmar = nullptr;

    // "Confirmar": closes with a price above 0, else the warning.
    void Confirmar();

    // Neither Esc nor the frame dismisses the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool FConfirmado = false;
};
