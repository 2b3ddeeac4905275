// Reprint and recovery (F10) and the cancelling of the open zelimo, an issued one (F5) and the last one.
#include "uFrmEmiZelimo.h"

#include "DBClient.h"
#include "Paths.h"
#include "uDmVarnel.h"
#include "uFrmEmiZelimoDados.h"
#include "uFrmImpZelimo.h"
#include "uFrmLiberacao.h"
#include "uFrmNFCeEmitida.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QScopeGuard>

using namespace EmiZelimoDados;

// ---- Reprint and recovery ---------------------------------------------------------------------------------

void TFrmEmiZelimo::Reimpressodezelimos1Click() {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    if (TemRegistro(z)) {
        MessageDlg(QStringLiteral("Existe um registro em aberto. Resolva antes de prosseguir!"), mtWarning,
                   mbOK);
        FocaCodigo();
        Abort();
    }
    int id = 0;
    {
        TFrmImpZelimo lista(this);
        ShowModal(lista);
        id = lista.sIDZelimo;
    }
    if (id <= 0 || !dm.Dados_Zelimo(id, 0)) return;
    if (Campo(z, "CONFIRMADA")->AsString() != QLatin1String("S")) {
        // A zelimo never closed comes back on the screen to go on selling, its item numbering going on
        // from its lines (a stopped terminal left it with a running number of 0).
        CarregaZelimo(id);
        dm.Dados_ZelimoFP(id);
        AtualizaTotais();
        return;
    }
    dm.Dados_ZelimoItens(id);
    dm.Dados_ZelimoFP(id);
    const QString numero = Campo(z, "ZELIMO_NUM")->AsString();
    const auto esvazia = qScopeGuard([] { EsvaziaZelimo(); });
    // Every layout reprints on the configured printer.
    ImprimeDocumentoZelimo(true);
    RegistraLogOperacao(id, QStringLiteral("Reimpressão do registro numero: ") + numero);
}

// ---- Cancelling -------------------------------------------------------------------------------------------

void TFrmEmiZelimo::ActCancelarNFCeExecute() {
    int usuario = 0;
    {
        TFrmLiberacao liberacao(this);
        ShowModal(liberacao);
        if (!liberacao.sOk) return;
        usuario = liberacao.sIDUsuario;
    }
    CancelaZelimo(usuario);
}

void TFrmEmiZelimo::CancelaZelimo(int IDUsuario) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    const auto marca = [&] {
        z->Edit();
        Campo(z, "IDUSUARIOCANC")->SetAsInteger(IDUsuario);
        Campo(z, "CANCELADO")->SetAsString(QStringLiteral("S"));
        if (!GravaTransacao(z)) Abort();
        // The restaurant table the zelimo came from is open again in the tables database.
        if (Campo(z, "ID_MESA")->AsInteger() > 0) dm.AlteraStatusMesa(Campo(z, "ID_MESA")->AsInteger(), 0);
    };
    const auto fim = [&] {
        EsvaziaZelimo();
        AtualizaTotais();
        ContaItens();
        PnInforma->setText(QStringLiteral("Caixa Livre"));
    };
    if (!TemRegistro(z)) {
        int id = 0;
        {
            TFrmNFCeEmitida lista(this);
            ShowModal(lista);
            id = lista.sIDZelimo;
        }
        if (id <= 0 || !dm.Dados_Zelimo(id, 0)) return;
        const QString numero = Campo(z, "ZELIMO_NUM")->AsString();
        marca();
        dm.CancelaTextoVendaScanTech(id, MemoJSon);
        RegistraLogOperacao(id, QStringLiteral("Cancelamento do registro numero: ") + numero);
        fim();
        return;
    }
    if (DmVarnel->PAFECF->gCancNFCeEmitida) {
        MessageDlg(QStringLiteral("Não é permitido cancelar NFC-e antes do envio!"), mtInformation, mbOK);
        return;
    }
    const int id = Campo(z, "ID")->AsInteger();
    const QString numero = Campo(z, "ZELIMO_NUM")->AsString();
    marca();
    RegistraLogOperacao(id, QStringLiteral("Cancelamento antes de fechar o registro numero: ") + numero);
    fim();
}

void TFrmEmiZelimo::CancelaUltimoZelimo(bool SemConfirmar, int IDUsuario) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    if (!TemRegistro(z)) {
        // Without a fiscal printer no zelimo has a receipt number: then there is no last one to cancel.
        const int coo = UltimoCOO(dm.PAFECF->gCaixa);
        if (coo <= 0 || !dm.Dados_Zelimo(coo, 1)) {
            MessageDlg(QStringLiteral("Não há zelimo para cancelar!"), mtWarning, mbOK);
            Abort();
        }
        if (Campo(z, "CANCELADO")->AsString() == QLatin1String("S")) {
            MessageDlg(QStringLiteral("Ultimo cupom já esta cancelado!!!"), mtWarning, mbOK);
            Abort();
        }
    }
    if (!SemConfirmar && !Confirma(QStringLiteral("Confirma o Cancelamento do Cupom Fiscal?"), true)) {
        FocaCodigo();
        return;
    }
    EsvaziaFila();
    HabilitaAcoes(false);
    const auto depois = qScopeGuard([this, &dm] {
        HabilitaAcoes(true);
        EsvaziaZelimo();
        sDAV = false;
        sDAVSRV = false;
        AtualizaTotais();
        ContaItens();
        PnInforma->setText(QStringLiteral("Caixa Livre"));
        const QString fundo = FindFile(ProgramFolder() + QStringLiteral("fundovenda.jpg"));
        if (FileExists(fundo)) ImgProduto->setPixmap(QPixmap(fundo));
        FocaCodigo();
        (void)dm;
    });
    const int id = Campo(z, "ID")->AsInteger();
    const int mesa = Campo(z, "ID_MESA")->AsInteger();
    try {
        // The canceller, the stock given back and the cancel mark in one transaction: a stop or a failure
        // at any step leaves the zelimo as it was, its stock not returned. Only a booked sale took its stock
        // out: a pre-sale document is confirmed long before it is closed.
        TTransacao transacao;
        if (ZelimoBaixado(id, true) && Campo(z, "CANCELADO")->AsString() != QLatin1String("S")) {
            dm.Dados_ZelimoItens(id);
            if (!dm.Movimenta_Estoque(1, dm.CdsZelimoItens))
                throw Exception(QStringLiteral("Estoque não devolvido"));
        }
        z->Edit();
        Campo(z, "IDUSUARIOCANC")->SetAsInteger(IDUsuario);
        if (Campo(z, "ABASTECIMENTO")->AsString() != QLatin1String("S")) {
            Campo(z, "CANCELADO")->SetAsString(QStringLiteral("S"));
        } else {
            // A fuel zelimo goes back to the pending deliveries.
            Campo(z, "STATUS_ABASTEC")->SetAsInteger(1);
            for (const char *campo : {"COO", "CCF", "GNF"})
                Campo(z, campo)->SetAsInteger(0);
        }
        if (!GravaNaTransacao(z)) return;
        transacao.Confirma();
    } catch (...) {
        for (TClientDataSet *ds : {dm.CdsZelimos, dm.CdsProdutos})
            if (ds->Active() && ds->IsEditing()) ds->Cancel();
        throw;
    }
    // The restaurant table the zelimo came from is open again in the tables database.
    if (mesa > 0) dm.AlteraStatusMesa(mesa, 0);
}
