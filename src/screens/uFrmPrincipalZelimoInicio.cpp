// The start-up chain of the main window and the commands that open other subsystems' work.
#include "uFrmPrincipalZelimo.h"

void TFrmPrincipalZelimo::Timer1Timer() {}
void TFrmPrincipalZelimo::ConfiguracaoClick() {}
void TFrmPrincipalZelimo::EnviarDadosServidorClick() {}
void TFrmPrincipalZelimo::AtualizarDadosCaixaClick() {}
void TFrmPrincipalZelimo::ResumoCaixaResumidoClick() {}
void TFrmPrincipalZelimo::ResumoCaixaDetalhadoClick() {}
void TFrmPrincipalZelimo::MotivoSangriaClick() {}
void TFrmPrincipalZelimo::VendasPorClienteClick() {}
void TFrmPrincipalZelimo::MovimentoCaixaClick() {}
void TFrmPrincipalZelimo::MovimentoCaixaPeriodoClick() {}
