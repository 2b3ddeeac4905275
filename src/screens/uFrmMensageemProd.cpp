#include "uFrmMensageemProd.h"

#include <QLabel>

TFrmMensageemProd::TFrmMensageemProd(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mensagem de sistema"));
    PnMensagem = new QLabel(this);
}
TFrmMensageemProd::~TFrmMensageemProd() = default;
void TFrmMensageemProd::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
}
