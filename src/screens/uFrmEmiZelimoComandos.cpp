// The commands of the sales screen: opening the zelimo, the product search, removing an item, the item
// note, the customer, the scale, the drawer and the discount on the next item.
#include "uFrmEmiZelimo.h"

#include "DBClient.h"
#include "uDmVarnel.h"
#include "uFrmEmiZelimoDados.h"
#include "uFrmIdenticaCliente.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>

using namespace EmiZelimoDados;

namespace {

// The item's total as the tax burden counts it: quantity times value, less discount, plus surcharge,
// rounded to the till's decimals.
double TotalItem(TDataSet *itens) {
    return ArredondaABNT(DmVarnel->PAFECF->gDecimais,
                         Campo(itens, "QUANTIDADE")->AsFloat() * Campo(itens, "VALOR")->AsFloat() -
                             Campo(itens, "DESCONTO")->AsFloat() + Campo(itens, "ACRESCIMO")->AsFloat());
}

} // namespace

void TFrmEmiZelimo::ActIncluirNFCeExecute() {
    TDmVarnel *dm = DmVarnel;
    ReleZelimoIncerto();
    // An ordinary zelimo already on the screen goes on.
    if (TemRegistro(dm->CdsZelimos)) return;
    HabilitaAcoes(false);
    const auto habilita = qScopeGuard([this] { HabilitaAcoes(true); });
    TFuncoesPAF *paf = dm->PAFECF.get();
    paf->xQualidade = false;
    QString Mensagem;
    if (!dm->IncluirCupomExecute(Mensagem, sDAV, false)) return;
    Panels[0]->setText(QStringLiteral("Ultimo Cupom: ") + FormatFloat(QStringLiteral("000000"), paf->gCOO));
    AtualizaTotais();
    PnInforma->setText(QStringLiteral("Caixa Ocupado!"));
    LbTroco->setText(FormatFloat(QStringLiteral("0.00"), 0));
    xValDesc = 0;
    xValAcres = 0;
    xAtivaDesconto = false;
}

void TFrmEmiZelimo::ActConsultaProdExecute() {
    const int id = ConsultaProdutos();
    if (id > 0 && DmVarnel->Dados_Produto(id)) {
        // Appended to what the field holds, so "3x" and a search make "3x" and the code.
        EdtProduto->setText(EdtProduto->text() + Campo(DmVarnel->CdsProdutos, "EAN13")->AsString());
        EdtProdutoExit();
    }
}

void TFrmEmiZelimo::ActCancelarItemExecute() {
    TDmVarnel *dm = DmVarnel;
    if (!FFila.empty()) {
        MostraMensagemProd(QStringLiteral("Aguarde a impressão de todos os itens!"));
        FocaCodigo();
        Abort();
    }
    if (!Liberacao()) return;
    if (!TemRegistro(dm->CdsZelimos)) {
        MessageDlg(QStringLiteral("Não há cupom em aberto no ECF!"), mtWarning, mbOK);
        Abort();
    }
    const int idZelimo = IDZelimoAtual();
    const int numItem = EscolheItemZelimo(idZelimo);
    if (numItem <= 0) return;

    HabilitaAcoes(false);
    const auto habilita = qScopeGuard([this] { HabilitaAcoes(true); });
    TClientDataSet *itens = dm->CdsZelimoItens;
    if (!itens->Locate(QStringLiteral("NUM_ITEM"), numItem)) return;
    const int idProduto = Campo(itens, "IDPRODUTO")->AsInteger();
    // The lowered burden, the removal, the prices and the recalculation commit together: a failure leaves
    // the zelimo as it was.
    IniciaTransacao();
    bool confirmada = false;
    const auto desfaz = qScopeGuard([&] {
        if (confirmada) return;
        try {
            gConexaoPrincipal->Rollback(gTransacaoDBX);
        } catch (...) {
        }
        RecarregaZelimo(idZelimo);
    });
    const bool produto = dm->Dados_Produto(idProduto);
    if (produto) {
        TClientDataSet *p = dm->CdsProdutos;
        dm->Dados_NCM(Campo(p, "CODIGO_NCM")->AsString(), Campo(p, "EXCECAO_NCM")->AsInteger());
        const double aliquota = TemRegistro(dm->CdsNCM) ? Campo(dm->CdsNCM, "ALIQ_NACIONAL")->AsFloat() : 0.0;
        const double total = TotalItem(itens);
        // Only the total burden goes down: the federal, state and municipal burdens keep the item's part.
        TClientDataSet *zelimo = dm->CdsZelimos;
        zelimo->Edit();
        TField *carga = Campo(zelimo, "VALOR_CARGA_TRIB");
        carga->SetAsFloat(carga->AsFloat() - total * aliquota / 100);
        if (!GravaNaTransacao(zelimo)) return;
    }
    itens->Delete();
    if (!GravaNaTransacao(itens)) return;
    dm->VerificaDescontoAtacado(idProduto);
    if (produto &&
        Campo(dm->CdsProdutos, "QUANT_CAIXA")->AsFloat() > dm->RetornaQtdeProdCupom(idZelimo, idProduto))
        dm->AtualizaPrecoItem(idZelimo, idProduto, Campo(dm->CdsProdutos, "PRECO_VENDA")->AsFloat());
    dm->RecalculaTotalTributoItens(idZelimo);
    gConexaoPrincipal->Commit(gTransacaoDBX);
    confirmada = true;
    dm->Dados_ZelimoItens(idZelimo);
    AtualizaTotais();
    FocaCodigo();
}

void TFrmEmiZelimo::ActIncluirObservacaoProdutoExecute() {
    TDmVarnel *dm = DmVarnel;
    if (!TemRegistro(dm->CdsZelimoItens)) {
        MessageDlg(QStringLiteral("É necessário incluir um item no cupom"), mtWarning, mbOK);
        return;
    }
    // Notes exist only where every item gets its note row.
    if (dm->sZelIncObs != QLatin1String("T")) return;
    if (!dm->Dados_ZelimoItemObs(IDZelimoAtual(), Campo(dm->CdsZelimoItens, "ID")->AsInteger())) return;
    dm->cdsZelimoItemObs->Edit();
    EditaObservacaoItem();
}

void TFrmEmiZelimo::ActIdentificaExecute() {
    TDmVarnel *dm = DmVarnel;
    if (!TemRegistro(dm->CdsZelimos)) ActIncluirNFCeExecute();
    if (!TemRegistro(dm->CdsZelimos)) Abort();
    const int idZelimo = IDZelimoAtual();
    AbreFormModal<TFrmIdenticaCliente>(this);
    dm->Dados_Zelimo(idZelimo, 0);
    dm->Dados_ZelimoItens(idZelimo);
    AtualizaTotais();
}

void TFrmEmiZelimo::ActLePesoBalancaExecute() {
    TFuncoesPAF *paf = DmVarnel->PAFECF.get();
    pPesoBalanca = 0;
    if (!(paf->gModeloBal > 0)) {
        MessageDlg(QStringLiteral("Não há balança configurada no sistema. Verifique1"), mtWarning, mbOK);
        Abort();
    }
    const auto libera = qScopeGuard([paf] { paf->FinalizaLeitura(); });
    if (!paf->AtivarBalancaCaixa()) {
        MessageDlg(QStringLiteral("Erro ao inicializar a balança. Verifique a configuração!!!"), mtError,
                   mbOK);
        Abort();
    }
    const double peso = paf->CapturarPesoBalanca();
    if (!(peso > 0)) {
        MessageDlg(QStringLiteral("Erro ao capturar peso da balança. Verifique!"), mtError, mbOK);
        pPesoBalanca = 0;
        return;
    }
    pPesoBalanca = peso;
    Panels[2]->setText(QStringLiteral("Peso: ") +
                       FormatFloat(QStringLiteral("0.000"), ArredondaABNT(3, peso)));
}

void TFrmEmiZelimo::ActAcionarGavetaExecute() {
    if (Liberacao()) DmVarnel->PAFECF->AbreGavetaDinheiro();
}

void TFrmEmiZelimo::ActAtivaDescItemExecute() {
    if (!TemRegistro(DmVarnel->CdsZelimos)) {
        ShowMessage(QStringLiteral("É necessário abrir o cupom para ativar o desconto no item!"));
        return;
    }
    xAtivaDesconto = true;
}
