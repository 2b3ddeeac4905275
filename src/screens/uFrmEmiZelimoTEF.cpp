// The card-payment manager's commands of the sales screen: the administrative function (Alt+G and the
// popup's "Efetuar TEF Administrativo").
#include "uFrmEmiZelimo.h"

#include "DBClient.h"
#include "Dialogs.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"

#include <QLabel>

void TFrmEmiZelimo::ActTEFAdmExecute() {
    TDmVarnel &dm = *DmVarnel;
    if (dm.CdsZelimos && dm.CdsZelimos->Active() && !dm.CdsZelimos->IsEmpty()) {
        MessageDlg(QStringLiteral("Existe uma NFCe em aberto. Cancele ou finalize antes de usar esta opção!"),
                   mtWarning, mbOK);
        return;
    }
    dm.PAFECF->ExecutaTEFAdministrativo();
    FocaCodigo();
    PnInforma->setText(QStringLiteral("Caixa Livre"));
}
