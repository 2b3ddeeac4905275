#include "uFrmPrecoProd.h"

#include <QCloseEvent>

TCalcEdit::TCalcEdit(QWidget *parent) : QLineEdit(parent) {}
double TCalcEdit::Value() const {
    return 0;
}
void TCalcEdit::SetValue(double) {}
void TCalcEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
}

TFrmPrecoProd::TFrmPrecoProd(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Preço do produto"));
    EdtPrecoVenda = new TCalcEdit(this);
}
TFrmPrecoProd::~TFrmPrecoProd() = default;
void TFrmPrecoProd::Confirmar() {}
void TFrmPrecoProd::reject() {}
void TFrmPrecoProd::closeEvent(QCloseEvent *event) {
    event->ignore();
}
