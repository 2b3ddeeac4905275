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
#include "uLibraryCaixa.h"
#include "uLibraryLancamento.h"
#include "uSessaoCaixa.h"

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

namespace {

// The last zelimo cancelled already: nothing to cancel.
void JaCancelado() {
    MessageDlg(QStringLiteral("Ultimo cupom já esta cancelado!!!"), mtWarning, mbOK);
}

// A cancel that could not be written: the operator is told why, and nothing of it was kept.
void CancelamentoFalho(const std::exception &e) {
    MessageDlg(QStringLiteral("Falha ao cancelar o zelimo. Nada foi gravado: ") + TextoErro(e), mtError,
               mbOK);
}

// The session whose figures the sale is in: that of its sale movement (none when the booking wrote none).
int SessaoDaVenda(int id) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(
        QStringLiteral("select first 1 m.id_caixa from caixa_mov m where m.idzelimo = :pID and m.dc = "
                       "'C' and coalesce(m.origem, '') <> '%1' order by m.id")
            .arg(QLatin1String(cOrigemCancelamento)));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
}

// A cancel books where it happens: a sale of another session than the till's open one (closed since, or
// another till's) keeps that session's figures as they were, and its cash is handed back from the open
// session's drawer, booked there as the cancel of that sale, tied to the zelimo. With no session open the
// refund would be booked nowhere: the cancel is refused and nothing of it is kept.
void LancaDevolucao(TDmVarnel &dm, int id) {
    const int venda = SessaoDaVenda(id);
    const TSessaoAberta aberta = SessaoAberta(dm.PAFECF->gCaixa);
    if (venda <= 0 || venda == aberta.ID) return;
    if (aberta.ID <= 0 || !CarregaSessaoAberta(dm))
        throw Exception(QStringLiteral("Não há caixa aberto para devolver o valor deste zelimo, vendido em "
                                       "um caixa já fechado. Abra o caixa e cancele o zelimo novamente."));
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select coalesce(sum(%1), 0) from zelimo_formapag fp where fp.idzelimo = :pID")
                    .arg(SQLDinheiroGaveta(QStringLiteral("fp"))));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
    q.Open();
    const Currency dinheiro = Currency::FromDouble(q.Fields(0)->AsFloat());
    TClientDataSet *mov = dm.CdsCaixaMov;
    dm.Dados_CaixaMov(0);
    mov->Append();
    Campo(mov, "HISTORICO")
        ->SetAsString(QStringLiteral("CANCELAMENTO CUPOM No: ") +
                      Campo(dm.CdsZelimos, "ZELIMO_NUM")->AsString());
    Campo(mov, "ORIGEM")->SetAsString(QLatin1String(cOrigemCancelamento));
    // The sale's change above its cash (a ticket's change) comes back into the drawer.
    Campo(mov, "DC")->SetAsString(dinheiro < Currency() ? QStringLiteral("C") : QStringLiteral("D"));
    Campo(mov, "VALOR")->SetAsCurrency(dinheiro < Currency() ? Currency() - dinheiro : dinheiro);
    Campo(mov, "IDZELIMO")->SetAsInteger(id);
    GravaNoLancamento(mov);
}

} // namespace

bool TFrmEmiZelimo::GravaCancelamento(TDmVarnel &dm, int IDUsuario, bool VoltaAbastecimento) {
    TClientDataSet *z = dm.CdsZelimos;
    const int id = Campo(z, "ID")->AsInteger();
    bool jaCancelado = false;
    // One transaction, run again from the database when it lost to another till's: the zelimo read again
    // under its lock tells whether it is cancelled already (then nothing changes: its stock went back with
    // that cancel) and whether a booking took its stock out and generated its receivables. The cancel mark,
    // the receivables, the delivery sent back and the stock given back commit together, so a failure or a
    // stop at any step leaves the zelimo as it was, its stock not returned; the stock walk goes last, as in
    // the booking.
    const auto cancela = [&](int) {
        const bool baixado = ZelimoBaixado(id, true);
        if (z->IsEditing()) z->Cancel();
        if (!dm.Dados_Zelimo(id, 0)) throw Exception(QStringLiteral("Zelimo não encontrado"));
        jaCancelado = Campo(z, "CANCELADO")->AsString() == QLatin1String("S");
        if (jaCancelado) return;
        const bool abastecimento = Campo(z, "ABASTECIMENTO")->AsString() == QLatin1String("S");
        z->Edit();
        Campo(z, "IDUSUARIOCANC")->SetAsInteger(IDUsuario);
        if (VoltaAbastecimento && abastecimento && !baixado) {
            // A fuel delivery never sold stays among the pending ones.
            Campo(z, "STATUS_ABASTEC")->SetAsInteger(1);
            for (const char *campo : {"COO", "CCF", "GNF"})
                Campo(z, campo)->SetAsInteger(0);
            GravaNoLancamento(z);
            return;
        }
        Campo(z, "CANCELADO")->SetAsString(QStringLiteral("S"));
        GravaNoLancamento(z);
        // A zelimo never booked took nothing out and generated nothing.
        if (!baixado) return;
        dm.CancelaContasZelimo(id);
        LancaDevolucao(dm, id);
        // What the booking took out is told by the zelimo's own mark, whatever its classification says now,
        // and the mark is cleared with the cancel, so it is given back once. A fuel sale's delivery goes back
        // to the pending ones as a new zelimo, sold again from there: its litres left the pump, so they are
        // not given back to the tank but marked on that zelimo, whose sale does not take them again.
        const TEstoqueZelimo estoque = dm.EstoqueZelimo(id);
        if (abastecimento && dm.ReabreAbastecimentos(id, estoque != TEstoqueZelimo::Nenhum) > 0)
            dm.Dados_Zelimo(id, 0);
        if (estoque == TEstoqueZelimo::Nenhum) return;
        dm.MarcaEstoqueZelimo(id, TEstoqueZelimo::Nenhum);
        if (estoque == TEstoqueZelimo::Baixado) {
            dm.Dados_ZelimoItens(id);
            if (!dm.Movimenta_Estoque(1, dm.CdsZelimoItens, abastecimento))
                throw Exception(QStringLiteral("Estoque não devolvido"));
        }
    };
    try {
        ExecutaLancamento(cancela);
    } catch (...) {
        for (TClientDataSet *ds : {dm.CdsZelimos, dm.CdsZelimoItens, dm.CdsProdutos})
            if (ds->Active() && ds->IsEditing()) ds->Cancel();
        try {
            dm.Dados_Zelimo(id, 0);
        } catch (const std::exception &) {
            // The failure below is what the operator is told.
        }
        throw;
    }
    return !jaCancelado;
}

void TFrmEmiZelimo::CancelaZelimo(int IDUsuario) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    // The cancel written; false when the zelimo was cancelled already (then nothing changed).
    const auto marca = [&] {
        const int mesa = Campo(z, "ID_MESA")->AsInteger();
        try {
            if (!GravaCancelamento(dm, IDUsuario, false)) return false;
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            CancelamentoFalho(e);
            Abort();
        }
        // The restaurant table the zelimo came from is open again in the tables database.
        if (mesa > 0) dm.AlteraStatusMesa(mesa, 0);
        return true;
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
        // An issued sale gives its stock and its receivables back with its cancel.
        if (!marca()) {
            // Another till cancelled it since the list was read.
            MessageDlg(QStringLiteral("A NFCe selecionada já esta cancelada!"), mtWarning, mbOK);
            fim();
            return;
        }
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
    if (!marca()) {
        JaCancelado();
        fim();
        return;
    }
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
            JaCancelado();
            Abort();
        }
    }
    if (!SemConfirmar && !Confirma(QStringLiteral("Confirma o Cancelamento do Cupom Fiscal?"), true)) {
        FocaCodigo();
        return;
    }
    EsvaziaFila();
    HabilitaAcoes(false);
    const auto depois = qScopeGuard([this] {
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
    });
    const int mesa = Campo(z, "ID_MESA")->AsInteger();
    try {
        if (!GravaCancelamento(dm, IDUsuario, true)) {
            JaCancelado();
            return;
        }
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        CancelamentoFalho(e);
        return;
    }
    // The restaurant table the zelimo came from is open again in the tables database.
    if (mesa > 0) dm.AlteraStatusMesa(mesa, 0);
}
