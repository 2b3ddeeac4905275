#include "uFrmEmiZelimo.h"

#include <QKeyEvent>

TFrmEmiZelimo *FrmEmiZelimo = nullptr;

TEdtProduto::TEdtProduto(QWidget *parent) : QLineEdit(parent) {
    setMaxLength(20);
}

bool TEdtProduto::CaractereAceito(QChar) {
    return true;
}

void TEdtProduto::keyPressEvent(QKeyEvent *event) {
    QLineEdit::keyPressEvent(event);
}

void TEdtProduto::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
}

void TEdtProduto::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
}

TFrmEmiZelimo::TFrmEmiZelimo(QWidget *parent) : TFrmEmiZelimo(parent, false) {}

TFrmEmiZelimo::TFrmEmiZelimo(QWidget *parent, bool) : TFrmPadrao(parent) {
    FrmEmiZelimo = this;
}

TFrmEmiZelimo::~TFrmEmiZelimo() {
    if (FrmEmiZelimo == this) FrmEmiZelimo = nullptr;
}

void TFrmEmiZelimo::TimerItensTimer() {}
bool TFrmEmiZelimo::IncluiItemFila(QString &) {
    return false;
}
void TFrmEmiZelimo::EdtProdutoExit() {}
void TFrmEmiZelimo::AtualizaTotais() {}
void TFrmEmiZelimo::HabilitaAcoes(bool) {}
void TFrmEmiZelimo::ActIncluirNFCeExecute() {}
void TFrmEmiZelimo::ActConsultaProdExecute() {}
void TFrmEmiZelimo::ActCancelarItemExecute() {}
void TFrmEmiZelimo::ActConsultaPrecoExecute() {}
void TFrmEmiZelimo::ActIdentificaExecute() {}
void TFrmEmiZelimo::ActLePesoBalancaExecute() {}
void TFrmEmiZelimo::ActIncluirObservacaoProdutoExecute() {}
void TFrmEmiZelimo::ActAcionarGavetaExecute() {}
void TFrmEmiZelimo::ActAtivaDescItemExecute() {}
void TFrmEmiZelimo::ActEncerrarExecute() {}
void TFrmEmiZelimo::FormKeyDown(int &, Qt::KeyboardModifiers) {}
void TFrmEmiZelimo::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
}
void TFrmEmiZelimo::keyPressEvent(QKeyEvent *event) {
    TFrmPadrao::keyPressEvent(event);
}
void TFrmEmiZelimo::FormShow() {}
void TFrmEmiZelimo::CriaTela(bool) {}
void TFrmEmiZelimo::CriaAcoes() {}
void TFrmEmiZelimo::CriaPainelTouch() {}
void TFrmEmiZelimo::MostraImagemProduto(const QString &) {}
void TFrmEmiZelimo::FocaCodigo() {}
void TFrmEmiZelimo::AbreTecladoVirtual() {}

TFrmEmiZelimoTouch::TFrmEmiZelimoTouch(QWidget *parent) : TFrmEmiZelimo(parent, true) {}
