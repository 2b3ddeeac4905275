#include "uFrmRegistraDescAcres.h"

#include <QLabel>

TFrmRegistraDescAcres::TFrmRegistraDescAcres(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Desconto/Acrescimo"));
    LbDescricao = new QLabel(this);
    LbQuantidade = new QLabel(this);
    LbValorUnit = new QLabel(this);
}
TFrmRegistraDescAcres::~TFrmRegistraDescAcres() = default;
void TFrmRegistraDescAcres::Confirmar() {}
void TFrmRegistraDescAcres::Cancelar() {}
bool TFrmRegistraDescAcres::ValidaValor() {
    return true;
}
void TFrmRegistraDescAcres::FormKeyPress(QChar &) {}
bool TFrmRegistraDescAcres::eventFilter(QObject *w, QEvent *e) {
    return TFrmPadrao::eventFilter(w, e);
}
