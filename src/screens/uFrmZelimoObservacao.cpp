#include "uFrmZelimoObservacao.h"

TfrmZelimoObservacao::TfrmZelimoObservacao(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Observação do Item"));
}
TfrmZelimoObservacao::~TfrmZelimoObservacao() = default;
void TfrmZelimoObservacao::Ok() {}
void TfrmZelimoObservacao::Sair() {}
void TfrmZelimoObservacao::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
}
