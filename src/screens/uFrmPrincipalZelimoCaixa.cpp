// The cash commands of the main window: opening, closing with its report, supply, withdrawal, the closing
// slip and the order-entry screen.
#include "uFrmPrincipalZelimo.h"

void TFrmPrincipalZelimo::ActAbreCaixaExecute() {}
void TFrmPrincipalZelimo::ActFechaCaixaExecute() {}
void TFrmPrincipalZelimo::btSuprimentoClick() {}
void TFrmPrincipalZelimo::btSangriaClick() {}
void TFrmPrincipalZelimo::btVendasClick() {}
void TFrmPrincipalZelimo::ImprimeFechamentoCaixaClick() {}
