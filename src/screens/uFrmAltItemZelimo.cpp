#include "uFrmAltItemZelimo.h"

TFrmAltItemZelimo::TFrmAltItemZelimo(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Alterar valor do item do zelimo"));
}
TFrmAltItemZelimo::~TFrmAltItemZelimo() = default;
bool TFrmAltItemZelimo::ColunaEditavel(const QString &) {
    return false;
}
void TFrmAltItemZelimo::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
}
void TFrmAltItemZelimo::done(int resultado) {
    TFrmPadrao::done(resultado);
}
