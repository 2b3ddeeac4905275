// Price check (F7 of the order-entry screen): a product looked up by its EAN-13 code shows its retail and
// wholesale prices.
#pragma once

#include "uFrmPadrao.h"

class QLineEdit;

class TFrmPrecoProduto : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmPrecoProduto(QWidget *parent = nullptr);
    ~TFrmPrecoProduto() override;

    // What leaving a non-empty code edit does: pads the code to 13 digits, writes it back and shows the
    // product found by that EAN13 (or the warning).
    void ConsultaPreco();

    QLineEdit *EdtCodigo = nullptr;
    QLineEdit *EdtDescricao = nullptr;
    QLineEdit *EdtPrecoVarejo = nullptr;
    QLineEdit *EdtPrecoAtacado = nullptr;

protected:
    void FormKeyPress(QChar &key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
