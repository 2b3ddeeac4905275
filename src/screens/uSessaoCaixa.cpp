/*
 * Looks up the till's open session, then loads by its opening date.
 */
#include "uSessaoCaixa.h"

#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

// With an ID of 0 the && stops before Dados_Caixa, so nothing is loaded.
bool CarregaSessaoAberta(TDmVarnel &dm) {
    const TSessaoAberta sessao = SessaoAberta(dm.PAFECF->gCaixa);
    return sessao.ID > 0 && dm.Dados_Caixa(sessao.Abertura, true);
}
