#include "uFrmPrincipalZelimo.h"

#include "EventGuard.h"
#include "uInicializacao.h"

TFrmPrincipalZelimo *FrmPrincipalZelimo = nullptr;

TFrmPrincipalZelimo::TFrmPrincipalZelimo(TFuncoesPAF *paf, QWidget *parent) : QMainWindow(parent), FPAF(paf) {
    setObjectName(QStringLiteral("FrmPrincipalZelimo"));
    setWindowTitle(QStringLiteral("Emissor de zelimos"));
    resize(1024, 700);
    FrmPrincipalZelimo = this;
    // An error that leaves the creation steps goes to the default error box; the window is still created.
    Guard([this] { FormCreate(); });
}

TFrmPrincipalZelimo::~TFrmPrincipalZelimo() {
    if (FrmPrincipalZelimo == this) FrmPrincipalZelimo = nullptr;
}

void TFrmPrincipalZelimo::FormCreate() {
    CriaJanelaPrincipal(this, FPAF, [this] { VerificaNovaVersao(); });
}

void TFrmPrincipalZelimo::VerificaNovaVersao() {}
