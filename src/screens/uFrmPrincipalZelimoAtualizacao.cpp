// The self-update of the main window: the automatic and manual checks, the executable swap and the server
// address.
#include "uFrmPrincipalZelimo.h"

void TFrmPrincipalZelimo::timeAtualizacaoTimer() {}
void TFrmPrincipalZelimo::VerificaNovaVersao() {}
bool TFrmPrincipalZelimo::FormCloseQuery() {
    return true;
}
void TFrmPrincipalZelimo::ProcurarAtualizacaoClick() {}
void TFrmPrincipalZelimo::ActAlteraIPServerExecute() {}
bool AtualizacaoDevida(const QString &, const QString &) {
    return false;
}
bool VersaoManualMenor(const QString &, const QString &) {
    return false;
}
bool EnderecoServidorValido(const QString &) {
    return false;
}
QString ImpressoraRelatorio(const QString &s) {
    return s;
}
QString TFrmPrincipalZelimo::NomeArquivo(const QString &s) {
    return s;
}
QString TFrmPrincipalZelimo::ArquivoPrograma(const QString &s) {
    return s;
}
QString TFrmPrincipalZelimo::URLAtualizacao() {
    return {};
}
