#include "uFrmListaItensNFCe.h"

TFrmListaItensNFCe::TFrmListaItensNFCe(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Lista de Itens da NFCe"));
}
TFrmListaItensNFCe::~TFrmListaItensNFCe() = default;
void TFrmListaItensNFCe::FormKeyDown(int &, Qt::KeyboardModifiers) {}
void TFrmListaItensNFCe::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
}
