#include "uFrmPrecoProduto.h"

TFrmPrecoProduto::TFrmPrecoProduto(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Preço do Produto"));
}
TFrmPrecoProduto::~TFrmPrecoProduto() = default;
void TFrmPrecoProduto::ConsultaPreco() {}
void TFrmPrecoProduto::FormKeyPress(QChar &) {}
bool TFrmPrecoProduto::eventFilter(QObject *w, QEvent *e) {
    return TFrmPadrao::eventFilter(w, e);
}
