#include "uFrmImpZelimo.h"

TFrmImpZelimo::TFrmImpZelimo(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Lista de zelimos"));
}
TFrmImpZelimo::~TFrmImpZelimo() = default;
void TFrmImpZelimo::Localizar() {}
void TFrmImpZelimo::Selecionar() {}
void TFrmImpZelimo::FormKeyDown(int &, Qt::KeyboardModifiers) {}
void TFrmImpZelimo::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
}
