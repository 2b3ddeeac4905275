#include "uSessaoCaixa.h"

#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

bool CarregaSessaoAberta(TDmVarnel &dm) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(
        QStringLiteral("select first 1 data_abertura from caixa where caixa = :pCaixa and fechado = 'N' "
                       "and data_fechamento is null order by id"));
    q.ParamByName(QStringLiteral("pCaixa"))->SetAsString(dm.PAFECF->gCaixa);
    q.Open();
    return !q.IsEmpty() && dm.Dados_Caixa(q.Fields(0)->AsDateTime(), true);
}
