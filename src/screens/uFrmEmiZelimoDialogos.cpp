// The dialogs the sales screen opens while items are entered and by its commands.
#include "uFrmEmiZelimo.h"

#include "DBClient.h"
#include "TecladoVirtual.h"
#include "uDmVarnel.h"
#include "uFrmEmiZelimoDados.h"
#include "uFrmLiberacao.h"
#include "uFrmListaItensNFCe.h"
#include "uFrmMensageemProd.h"
#include "uFrmPrecoProd.h"
#include "uFrmPrecoProduto.h"
#include "uFrmProdutos.h"
#include "uFrmRegistraDescAcres.h"
#include "uFrmZelimoObservacao.h"
#include "uLibrary.h"

#include <memory>
#include <QLabel>

using namespace EmiZelimoDados;

void TFrmEmiZelimo::MostraMensagemProd(const QString &mensagem) {
    const auto form = std::make_unique<TFrmMensageemProd>(this);
    form->PnMensagem->setText(mensagem);
    ShowModal(*form);
}

double TFrmEmiZelimo::PedePrecoProduto() {
    const auto form = std::make_unique<TFrmPrecoProd>(this);
    ShowModal(*form);
    return form->EdtPrecoVenda->Value();
}

void TFrmEmiZelimo::RegistraDescAcres(double quantidade) {
    TClientDataSet *produto = DmVarnel->CdsProdutos;
    const double preco = Campo(produto, "PRECO_VENDA")->AsFloat();
    const auto form = std::make_unique<TFrmRegistraDescAcres>(this);
    form->LbDescricao->setText(Campo(produto, "DESCRICAO")->AsString());
    form->LbQuantidade->setText(FormatFloat(QStringLiteral("0.000"), quantidade));
    form->LbValorUnit->setText(FormatFloat(QStringLiteral("0.00"), ArredondaABNT(2, preco)));
    ShowModal(*form);
    if (form->xPercentual) {
        // The percentage is of the product's own price, also when another price was typed for the item.
        xValDesc = quantidade * preco * form->xValDesc / 100;
        xValAcres = quantidade * preco * form->xValAcres / 100;
    } else {
        xValDesc = form->xValDesc;
        xValAcres = form->xValAcres;
    }
}

int TFrmEmiZelimo::ConsultaProdutos() {
    const auto form = std::make_unique<TFrmProdutos>(this);
    form->sIDProd = 0;
    ShowModal(*form);
    return form->sIDProd;
}

bool TFrmEmiZelimo::Liberacao() {
    const auto form = std::make_unique<TFrmLiberacao>(this);
    ShowModal(*form);
    return form->sOk;
}

int TFrmEmiZelimo::EscolheItemZelimo(int idZelimo) {
    const auto form = std::make_unique<TFrmListaItensNFCe>(this);
    form->sIDZelimo = idZelimo;
    ShowModal(*form);
    return form->sNumIem;
}

void TFrmEmiZelimo::EditaObservacaoItem() {
    const auto form = std::make_unique<TfrmZelimoObservacao>(this);
    ShowModal(*form);
}

void TFrmEmiZelimo::ActConsultaPrecoExecute() {
    AbreFormModal<TFrmPrecoProduto>(this);
}

void TFrmEmiZelimo::AbreTecladoVirtual() {
    // Only one keyboard runs: the one started before is closed first; the code field keeps the focus.
    ::AbreTecladoVirtual(EdtProduto);
    FocaCodigo();
}
