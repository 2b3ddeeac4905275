// The item queue of the sales screen: codes leave the code field into the queue, and the timer turns the
// first one into an item of the open zelimo at each tick.
#include "uFrmEmiZelimo.h"

#include "DBClient.h"
#include "EventGuard.h"
#include "FalhaDisco.h"
#include "Forms.h"
#include "uDmVarnel.h"
#include "uEntradaItem.h"
#include "uFrmEmiZelimoDados.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <cmath>
#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

using namespace EmiZelimoDados;

namespace {

const QString cErroGenerico =
    QStringLiteral("Erro generico na inclusão do item. Entre em contato com o suporte técnico!");

} // namespace

// ---- The code field ---------------------------------------------------------------------------------------

void TFrmEmiZelimo::EdtProdutoEnter() {
    EdtProduto->clear();
    if (!TemRegistro(DmVarnel->CdsZelimos)) PnInforma->setText(QStringLiteral("Caixa Livre"));
}

void TFrmEmiZelimo::EdtProdutoExit() {
    const auto fim = qScopeGuard([this] {
        TimerItens->start();
        EdtProduto->setReadOnly(false);
        EdtProduto->clear();
        FocaCodigo();
    });
    const QString texto = SomenteNumerosSinais(EdtProduto->text()).trimmed();
    // Digits that do not make an integer (none, or more than 19) raise the conversion error.
    if (!texto.isEmpty() && StrToInt64(SomenteNumeros(texto)) > 0) {
        EdtProduto->clear();
        EdtProduto->setReadOnly(true);
        FFila.push_back(texto);
    }
}

void TFrmEmiZelimo::EsvaziaFila() {
    FFila.clear();
    FFilaEsvaziada = true;
}

// ---- The timer --------------------------------------------------------------------------------------------

void TFrmEmiZelimo::TimerItensTimer() {
    // The dialogs of an entry run nested loops; a tick that comes meanwhile waits for the next one.
    if (FProcessando) return;
    TimerItens->stop();
    FProcessando = true;
    const auto fim = qScopeGuard([this] {
        FProcessando = false;
        TimerItens->start();
    });
    if (FFila.empty()) return;

    FFilaEsvaziada = false;
    // The code leaves the queue whatever happens to it: a code that cannot be processed is reported once
    // (an escaped error in the default error box), not again at every tick.
    const auto retira = qScopeGuard([this] {
        if (!FFilaEsvaziada && !FFila.empty()) FFila.pop_front();
    });
    Guard([this] {
        QString Mensagem;
        if (!IncluiItemFila(Mensagem)) {
            MostraMensagemProd(Mensagem);
            FocaCodigo();
        }
        Sleep(500);
    });
}

// ---- Item entry -------------------------------------------------------------------------------------------

bool TFrmEmiZelimo::IncluiItemFila(QString &Mensagem) {
    const QString codigo = FFila.empty() ? QString() : FFila.front();
    if (codigo.isEmpty()) {
        Mensagem = QStringLiteral("É necessário informar o código do produto!!!");
        FocaCodigo();
        Abort();
    }

    // With no zelimo on the screen the entry opens one (F2); a refused item leaves it open for the next.
    AbreZelimoEntrada();
    try {
        double quant = 0, preco = 0;
        bool aguardaPeso = false;
        if (!PreparaItemFila(codigo, quant, preco, aguardaPeso, Mensagem)) {
            FocaCodigo();
            return false;
        }
        // No weight: the scale command said why; the zelimo waits for the weight.
        if (aguardaPeso) return true;
        if (!GravaItemFila(quant, preco)) {
            Mensagem = QStringLiteral("Erro ao incluir item no banco de dados. Verifique!");
            FocaCodigo();
            return false;
        }
        HabilitaAcoes(true);
        if (gFormAguarde) MostraAguarde(this, false, QString());
        FocaCodigo();
        return true;
    } catch (const EConexaoPerdida &e) {
        // The database out of reach or its disk failing: what happened and what to do, in our words.
        if (Mensagem.isEmpty()) Mensagem = e.Message();
        return false;
    } catch (const EFalhaDisco &e) {
        if (Mensagem.isEmpty()) Mensagem = e.Message();
        return false;
    } catch (...) {
        if (Mensagem.isEmpty()) Mensagem = cErroGenerico;
        return false;
    }
}

void TFrmEmiZelimo::AbreZelimoEntrada() {
    TDmVarnel *dm = DmVarnel;
    if (dm->CdsZelimos->IsEditing()) GravaTransacao(dm->CdsZelimos);
    if (TemRegistro(dm->CdsZelimos)) return;
    // Another command at work, or the opening refused (it said why): the queued codes go, so the refusal
    // shows once.
    if (!ActIncluirNFCe->isEnabled()) {
        EsvaziaFila();
        Abort();
    }
    ActIncluirNFCeExecute();
    if (!TemRegistro(dm->CdsZelimos)) {
        EsvaziaFila();
        Abort();
    }
}

bool TFrmEmiZelimo::PreparaItemFila(const QString &codigo, double &quant, double &preco, bool &aguardaPeso,
                                    QString &Mensagem) {
    TDmVarnel *dm = DmVarnel;
    TFuncoesPAF *paf = dm->PAFECF.get();
    const auto falha = [&Mensagem](const QString &texto) {
        Mensagem = texto;
        return false;
    };
    // A weight read before the code is taken by this entry, whatever becomes of it.
    const double peso = pPesoBalanca;
    if (peso > 0) {
        Panels[2]->clear();
        pPesoBalanca = 0;
    }
    const TEntradaItem entrada = LeEntradaItem(codigo, peso, {paf->gNumDigito, paf->gDigito});
    if (!entrada.Falha.isEmpty()) return falha(entrada.Falha);
    QString quantidade = entrada.Quantidade;
    const QString &codProduto = entrada.Codigo;

    if (!dm->Dados_Produto(codProduto)) return falha(QStringLiteral("Produto não cadastrado!"));
    TClientDataSet *produto = dm->CdsProdutos;

    if (Campo(produto, "LE_BALANCA")->AsString() == QLatin1String("S") && quantidade == QLatin1String("1") &&
        ActLePesoBalanca->isEnabled()) {
        ActLePesoBalancaExecute();
        if (!(pPesoBalanca > 0)) {
            aguardaPeso = true;
            return true;
        }
        const double pesado = pPesoBalanca;
        Panels[2]->clear();
        pPesoBalanca = 0;
        if (!QuantidadeValida(pesado)) return falha(MsgQuantidadeInvalida());
        quantidade = TextoQuantidade(pesado);
    }

    MostraImagemProduto(codProduto);

    const double precoVenda = Campo(produto, "PRECO_VENDA")->AsFloat();
    if (entrada.Embutido) {
        QString recusa;
        if (!QuantidadeEmbutida(entrada, precoVenda, quantidade, recusa)) return falha(recusa);
    }

    if (!dm->VerificaDadosProduto())
        return falha(QStringLiteral("Produto não pode ser vendido. Verifique as informações cadastrais!"));

    preco = precoVenda > 0 ? precoVenda : PedePrecoProduto();
    if (!(preco > 0)) return falha(QStringLiteral("Produto sem preço de venda. Verifique!!!"));

    quant = StrToFloat(quantidade);
    if (quant != std::trunc(quant) && Campo(produto, "FRACIONADO")->AsString() == QLatin1String("N"))
        return falha(QStringLiteral("Este produto não pode ser vendido com quantidade fracionada!"));

    if (xAtivaDesconto) RegistraDescAcres(quant);
    // Amounts beyond what the till holds get the field's own message, before the entry writes anything.
    if (const QString recusa = RecusaValoresItem(quant, preco, xValDesc, xValAcres); !recusa.isEmpty()) {
        xValDesc = 0;
        xValAcres = 0;
        xAtivaDesconto = false;
        return falha(recusa);
    }
    return true;
}

bool TFrmEmiZelimo::GravaItemFila(double quant, double preco) {
    TDmVarnel *dm = DmVarnel;
    TClientDataSet *produto = dm->CdsProdutos;
    dm->Dados_NCM(Campo(produto, "CODIGO_NCM")->AsString(), Campo(produto, "EXCECAO_NCM")->AsInteger());
    // The item and the zelimo's tax burden commit together.
    IniciaTransacao();
    bool confirmada = false;
    const int idZelimo = Campo(dm->CdsZelimos, "ID")->AsInteger();
    const int numItem = dm->sNumItem;
    const auto desfaz = qScopeGuard([&] {
        if (confirmada) return;
        // The line is undone with the transaction: its number is free again.
        dm->sNumItem = numItem;
        try {
            gConexaoPrincipal->Rollback(gTransacaoDBX);
        } catch (...) {
        }
        RecarregaZelimo(idZelimo);
    });
    // The discount or surcharge armed for this item is spent by it, or by its refusal at any step (the tax
    // burden's save and the commit too).
    const auto gasta = qScopeGuard([this] {
        xValDesc = 0;
        xValAcres = 0;
        xAtivaDesconto = false;
    });
    if (!dm->InsereItemCupom(quant, xValAcres, xValDesc, preco)) return false;

    HabilitaAcoes(false);
    const auto habilita = qScopeGuard([this] { HabilitaAcoes(true); });
    TClientDataSet *itens = dm->CdsZelimoItens;
    if (!itens->Locate(QStringLiteral("NUM_ITEM"), dm->sNumItem)) itens->Last();
    if (!dm->SomaCargaTributariaItem()) return false;
    gConexaoPrincipal->Commit(gTransacaoDBX);
    confirmada = true;
    PnInforma->setText(Campo(itens, "DESCRICAO")->AsString());
    AtualizaTotais();
    return true;
}

// ---- Labels -----------------------------------------------------------------------------------------------

void TFrmEmiZelimo::AtualizaTotais() {
    TDmVarnel *dm = DmVarnel;
    const TFuncoesPAF *paf = dm->PAFECF.get();
    TClientDataSet *itens = dm->CdsZelimoItens;
    double valor = 0, quantidade = 0, desconto = 0, acrescimo = 0;
    if (TemRegistro(itens)) {
        valor = Campo(itens, "VALOR")->AsFloat();
        quantidade = Campo(itens, "QUANTIDADE")->AsFloat();
        desconto = Campo(itens, "DESCONTO")->AsFloat();
        acrescimo = Campo(itens, "ACRESCIMO")->AsFloat();
    }
    EdtPreco->setText(FormatFloat(paf->gFormatoDec, valor));
    EdtQuant->setText(FormatFloat(QStringLiteral("0.000"), quantidade));
    EdtTotalItem->setText(FormatFloat(
        paf->gFormatoDec, ArredondaABNT(paf->gDecimais, valor * quantidade - desconto + acrescimo)));
    const int idZelimo = TemRegistro(dm->CdsZelimos) ? Campo(dm->CdsZelimos, "ID")->AsInteger() : 0;
    EdtTotalCupom->setText(FormatFloat(paf->gFormatoDec, dm->RetornaTotalCupom(idZelimo)));
}

void TFrmEmiZelimo::ContaItens() {
    TClientDataSet *itens = DmVarnel ? DmVarnel->CdsZelimoItens : nullptr;
    const int n = itens && itens->Active() ? itens->RecordCount() : 0;
    LbQtdeItens->setText(FormatFloat(QStringLiteral("000"), n));
}
