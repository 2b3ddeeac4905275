// The closing road of the sales screen (Alt+F, the touch "SubTotal"): the payments through the closing
// screen, the card transactions, the order document, the receipts of the card transactions, the booking of
// the sale in one till transaction, the slips and the reset for the next zelimo.
#include "uFrmEmiZelimo.h"

#include "DBClient.h"
#include "Entrada.h"
#include "Forms.h"
#include "ImpressaoDocumento.h"
#include "Paths.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uDocumentosZelimo.h"
#include "uFrmDadosPOS.h"
#include "uFrmEmiZelimoDados.h"
#include "uFrmFecharCupom.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"
#include "uMirrors.h"
#include "uSessaoCaixa.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QScopeGuard>
#include <utility>
#include <vector>

using namespace EmiZelimoDados;

namespace {

// Transaction codes of a debit sale, by kind of manager.
bool CodigoDebito(int sTipoTef, const QString &codTrans) {
    bool numero = false;
    const int c = codTrans.trimmed().toInt(&numero);
    if (!numero) return false;
    if (sTipoTef == 0) return c >= 20 && c <= 25;
    return c == 32 || c == 33 || c == 34 || c == 36 || c == 38 || c == 42;
}

// A payment row that the manager runs: PicPay or card, linked.
bool Vinculado(TDataSet *fp) {
    const int tipo = Campo(fp, "TIPO_DOCUMENTO")->AsInteger();
    return (tipo == tdPicPay || tipo == tdCartao) && Campo(fp, "VINCULAR")->AsString() == QLatin1String("S");
}

const QString cRotinaFechamento = QStringLiteral("ActFechamentoNFCeExecute");

enum class TDesfechoBaixa { Gravado, NaoGravado, Desconhecido };

// The zelimo and its items read again after a failed step; false when they cannot be read.
bool LeZelimo(TDmVarnel &dm, int id) noexcept {
    try {
        dm.Dados_Zelimo(id, 0);
        dm.Dados_ZelimoItens(id);
        return true;
    } catch (...) {
        return false;
    }
}

// The zelimo read again after a failed closing, and whether the database holds it booked (unknown when it
// cannot be read).
TDesfechoBaixa ReleZelimo(TDmVarnel &dm, int id) noexcept {
    if (!LeZelimo(dm, id)) return TDesfechoBaixa::Desconhecido;
    try {
        return TFrmEmiZelimo::ZelimoBaixado(id) ? TDesfechoBaixa::Gravado : TDesfechoBaixa::NaoGravado;
    } catch (...) {
        return TDesfechoBaixa::Desconhecido;
    }
}

// The value a card payment's receipt tells (withdrawal in, discount out), from its row: also the value the
// cashier is told the card by.
double ValorComprovanteTEF(TClientDataSet *fp) {
    return Campo(fp, "VALOR")->AsFloat() + Campo(fp, "TROCO")->AsFloat() - Campo(fp, "DESCONTO")->AsFloat();
}

} // namespace

bool TFrmEmiZelimo::ZelimoBaixado(int IDZelimo, bool Trava) {
    return SituacaoBaixaZelimo(IDZelimo, Trava) == TSituacaoBaixa::Baixado;
}

// ---- The road ---------------------------------------------------------------------------------------------

void TFrmEmiZelimo::ActFechamentoNFCeExecute() {
    const int id = ZelimoParaFechar();
    EdtProduto->setReadOnly(true);
    const auto restaura = qScopeGuard([this] {
        EdtProduto->setReadOnly(false);
        HabilitaAcoes(true);
    });
    if (!FFila.empty()) {
        MostraMensagemProd(QStringLiteral("Aguarde a impressão de todos os itens!"));
        Abort();
    }
    double troco = 0;
    if (!PagamentosFechamento(troco)) return;

    FAprovadasTEF.clear();
    bool baixadaAgora = true;
    try {
        baixadaAgora = ExecutaFechamento(id, troco);
    } catch (const EAbort &) {
        DesfazPendentesTEF(id, 0);
        throw;
    } catch (const std::exception &e) {
        if (!FechamentoFalho(id, TextoErro(e))) return;
    }
    ConcluiFechamento(id, baixadaAgora);
}

int TFrmEmiZelimo::ZelimoParaFechar() {
    ReleZelimoIncerto();
    if (!TemRegistro(DmVarnel->CdsZelimos)) {
        MostraMensagemProd(QStringLiteral("Não há um zelimo em andamento para fechamento!"));
        FocaCodigo();
        Abort();
    }
    const int id = IDZelimoAtual();
    if (!(TotalZelimo(id) > 0)) {
        MostraMensagemProd(QStringLiteral("Não há itens incluídos no zelimoS!"));
        Abort();
    }
    return id;
}

bool TFrmEmiZelimo::PagamentosFechamento(double &troco) {
    bool pago = false;
    {
        TFrmFecharCupom fechamento(this);
        fechamento.xDAVSRV = sDAVSRV;
        ShowModal(fechamento);
        pago = fechamento.sOK;
        troco = fechamento.sTroco;
    }
    FocaCodigo();
    return pago;
}

bool TFrmEmiZelimo::ExecutaFechamento(int id, double troco) {
    TDmVarnel &dm = *DmVarnel;
    TFuncoesPAF &paf = *dm.PAFECF;
    if (troco > 0) {
        LbTroco->setText(FormatFloat(QStringLiteral("0.00"), troco));
        LbTroco->repaint();
    }
    HabilitaAcoes(false);
    dm.Dados_ZelimoFP(id);
    // Receivables in zero instalments cannot be booked: refused before any card is charged.
    dm.Dados_FormaPagto();
    if (dm.CdsFormaPag->Locate(QStringLiteral("ID"), Campo(dm.CdsZelimos, "ID_FORMAPAG")->AsInteger()) &&
        Campo(dm.CdsFormaPag, "GERAR_CONTA")->AsString() == QLatin1String("S") &&
        Campo(dm.CdsFormaPag, "QUANT_PAGTOS")->AsInteger() <= 0) {
        MessageDlg(QStringLiteral("A forma de pagamento do zelimo não tem parcelas definidas. Verifique o "
                                  "cadastro da forma de pagamento!"),
                   mtWarning, mbOK);
        Abort();
    }
    CartoesFechamento(id);

    // Print decision and the order document; a document that cannot print does not stop the sale.
    if (paf.gImprimirNFCe || Confirma(QStringLiteral("Deseja imprimir a Danfe desta NFCe?"), false)) {
        paf.ExibeMensagem(0, QStringLiteral("Imprimindo relatório de zelimo. Aguarde..."));
        try {
            ImprimeDocumentoZelimo(false);
        } catch (const ESemImpressora &) {
            paf.AvisaSemImpressora();
        } catch (const Exception &e) {
            MessageDlg(QStringLiteral("O documento do zelimo não foi impresso: ") + e.Message() +
                           QStringLiteral("\nA venda será gravada; utilize a reimpressão (F10)."),
                       mtWarning, mbOK);
        }
    } else {
        paf.ExibeMensagem(0, QStringLiteral("Processando aguarde. Aguarde..."));
    }

    // The receipts print before the sale is booked: a receipt that fails undoes its transaction and the
    // ones after it, and the zelimo stays open for another payment. The transactions are confirmed only
    // once the booking committed, so a stop before that leaves them pending for the recovery at start,
    // which undoes them (the zelimo is not booked), and a stop after it leaves them to be confirmed there
    // with their booked zelimo: never a charged card on a zelimo that was not booked.
    if (!FAprovadasTEF.empty()) ComprovantesTEF(id);

    return BaixaVenda(dm);
}

bool TFrmEmiZelimo::FechamentoFalho(int id, const QString &falha) {
    try {
        GravaLogErro(QStringLiteral("Fechamento"), cRotinaFechamento, falha);
    } catch (const std::exception &) {
        // The operator is told below; a log that cannot be written must not hide the failure.
    }
    // The zelimo as the database holds it tells what happened: a commit whose answer the lost server never
    // gave may have booked it, and while it cannot be read nobody knows. Its cards stay pending then, for
    // the recovery to settle by what the zelimo turns out to be.
    switch (ReleZelimo(*DmVarnel, id)) {
    case TDesfechoBaixa::Desconhecido:
        FZelimoIncerto = id;
        MessageDlg(
            QStringLiteral("Falha ao fechar o zelimo. Não foi possível confirmar se ele foi gravado: ") +
                falha,
            mtError, mbOK);
        return false;
    case TDesfechoBaixa::NaoGravado:
        DesfazPendentesTEF(id, 0);
        MessageDlg(QStringLiteral("Falha ao fechar o zelimo. Nada foi gravado: ") + falha, mtError, mbOK);
        return false;
    case TDesfechoBaixa::Gravado:
        break;
    }
    return true;
}

void TFrmEmiZelimo::ConcluiFechamento(int id, bool baixadaAgora) {
    // The sale is booked (by this closing, or by an earlier one whose answer was lost: then it is logged
    // once).
    ConfirmaAprovadasTEF();
    if (baixadaAgora)
        RegistraLogOperacao(id, QStringLiteral("Fechado o registro numero: ") +
                                    Campo(DmVarnel->CdsZelimos, "ZELIMO_NUM")->AsString());
    DmVarnel->PAFECF->AbreGavetaDinheiro();
    ReportaVenda(id);
    SlipsFechamento();
    ReiniciaTela();
}

// ---- Card transactions ------------------------------------------------------------------------------------

void TFrmEmiZelimo::CartoesFechamento(int idZelimo) {
    TDmVarnel &dm = *DmVarnel;
    TFuncoesPAF &paf = *dm.PAFECF;
    TClientDataSet *fp = dm.CdsZelimoFP;
    if (paf.gCartoes <= 0) return;

    // Transactions are numbered by the place of their row among the linked rows, in the rows' stable order:
    // the same number for the request, the saved reply and the receipt, also when a closing runs again.
    struct TLinha {
        int ID, Controle;
    };
    std::vector<TLinha> linhas;
    int n = 0;
    for (fp->First(); !fp->Eof(); fp->Next()) {
        const bool vinculado = Vinculado(fp);
        if (vinculado) ++n;
        linhas.push_back({Campo(fp, "ID")->AsInteger(), vinculado ? n : 0});
    }

    for (const TLinha &l : linhas) {
        if (!fp->Locate(QStringLiteral("ID"), l.ID)) continue;
        const int tipo = Campo(fp, "TIPO_DOCUMENTO")->AsInteger();
        const bool confirmado = Campo(fp, "CONFIRMADO")->AsString() == QLatin1String("S");
        // A payment already confirmed is never charged again.
        if (confirmado) continue;
        if (tipo == tdCartao && Campo(fp, "VINCULAR")->AsString() != QLatin1String("S")) {
            TFrmDadosPOS pos(this);
            ShowModal(pos);
            if (!pos.sOK) {
                MessageDlg(QStringLiteral("Abortado pelo usuário. Tente novamente!"), mtWarning, mbOK);
                FocaCodigo();
                Abort();
            }
            fp->Edit();
            Campo(fp, "TIPO_TEF")
                ->SetAsString(pos.sTipoCartao == 0 ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
            // NOME_REDE holds 20 characters; a longer brand is cut here, not by the dataset.
            Campo(fp, "NOME_REDE")->SetAsString(pos.Bandeira().left(20));
            Campo(fp, "NSU_DOC")->SetAsString(pos.NSU().left(10));
            Campo(fp, "CONFIRMADO")->SetAsString(QStringLiteral("S"));
            Campo(fp, "TROCO")->SetAsFloat(0);
            Campo(fp, "DESCONTO")->SetAsFloat(0);
            if (!GravaTransacao(fp)) Abort();
            continue;
        }
        if (l.Controle == 0) continue;
        while (!RealizaTEF(tipo, l.Controle)) {
            if (!Confirma(QStringLiteral("Erro ao realizar TEF. Tentar novamente?"), true)) {
                FocaCodigo();
                Abort();
            }
            fp->Locate(QStringLiteral("ID"), l.ID);
        }
        fp->Locate(QStringLiteral("ID"), l.ID);
        fp->Edit();
        Campo(fp, "TIPO_TEF")
            ->SetAsString(CodigoDebito(paf.sTipoTef, paf.gCodTrans) ? QStringLiteral("DEBITO")
                                                                    : QStringLiteral("CREDITO"));
        Campo(fp, "NOME_REDE")->SetAsString(paf.gNomeRede.left(20));
        Campo(fp, "NSU_DOC")->SetAsString(paf.gNSU.left(10));
        Campo(fp, "CONFIRMADO")->SetAsString(QStringLiteral("S"));
        if (paf.gVrOriginalTEF > 0) {
            Campo(fp, "TROCO")->SetAsFloat(paf.gVrSaqueTEF);
            Campo(fp, "DESCONTO")->SetAsFloat(paf.gVrDescontoTEF);
        }
        // Named to the cashier by the value of its receipt.
        FAprovadasTEF.push_back(
            {l.ID, l.Controle, tipo, false, paf.gNomeRede, paf.gNSU, ValorComprovanteTEF(fp), {}});
        if (!GravaTransacao(fp)) throw Exception(QStringLiteral("Pagamento aprovado não gravado"));
    }
    (void)idZelimo;
}

bool TFrmEmiZelimo::RealizaTEF(int Tipo, int Controle) {
    TDmVarnel &dm = *DmVarnel;
    TFuncoesPAF &paf = *dm.PAFECF;
    TClientDataSet *fp = dm.CdsZelimoFP;
    paf.ApagaArquivosTEF(Controle);
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
    if (!paf.VerificaGerenciadorPadrao()) {
        paf.RestauraAplicativo();
        MessageDlg(QStringLiteral("Gerenciador padrão desativado e será ativado automaticamente!"),
                   mtInformation, mbOK);
        if (!paf.AbreGerenciadorPadrao()) {
            MessageDlg(QStringLiteral("Erro ao ativar gerenciador padrão automativamente. Proceda a ativação "
                                      "manual!!!"),
                       mtInformation, mbOK);
            return false;
        }
    }
    paf.gValor = SomenteNumeros(FormatFloat(QStringLiteral("0.00"), Campo(fp, "VALOR")->AsFloat()));
    paf.gNumeroCupom = StrZero(QString::number(Campo(dm.CdsZelimos, "COO")->AsInteger()), 6);
    if (paf.sCartaoQuali) {
        paf.xQualidade = false;
        paf.xQualidade = Confirma(QStringLiteral("Confirma o uso do cartão Qualidade?"), false);
    }
    // The approved reply's saved copy names its zelimo, so the recovery at start settles it by that zelimo.
    paf.gIDZelimoTEF = Campo(dm.CdsZelimos, "ID")->AsInteger();
    const bool enviado = paf.FuncaoVendaTEF(Tipo);
    Sleep(1000);
    bool aprovado = false;
    QString mensagem;
    if (enviado) paf.AnalizaArquivoRetorno(aprovado, mensagem, Controle);
    paf.RestauraAplicativo();
    if (aprovado) {
        paf.ExibeMensagem(2, mensagem);
        return true;
    }
    paf.ApagaArquivosTEF(Controle);
    if (mensagem.isEmpty()) mensagem = paf.sErroTEF;
    if (!mensagem.isEmpty()) ShowMessage(mensagem);
    return false;
}

namespace {

// The undo (NCN) of transaction Controle from its own copy. The sale's transactions all run in the exchange
// kind 0: the clean-up of another card leaves the last kind's folders, where this undo would go astray.
void DesfazNaVenda(TFuncoesPAF &paf, int Controle, bool exibe) {
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
    paf.NaoConfirmaTransacao(Controle, QString(), exibe);
}

// A card of the closing as the cashier is told it: network, value and NSU.
QString NomeCartao(const QString &rede, double valor, const QString &nsu) {
    return Trim(rede) + QStringLiteral(" R$ ") + FormatFloat(QStringLiteral("#,##0.00"), valor) +
           QStringLiteral(" NSU ") + nsu;
}

// The exchange files and the copy of transaction Controle cleaned up, the exchange kind kept.
void LimpaTEF(TFuncoesPAF &paf, int Controle) {
    Sleep(500);
    const int bandeira = paf.gBandeira;
    paf.ApagaArquivosTEF(Controle);
    paf.gBandeira = bandeira;
    paf.CarregarDadosPathTEF();
    Sleep(500);
}

} // namespace

bool TFrmEmiZelimo::ImprimeConfirmaTEF(const QString &FormaPag, const QString &COO, int Controle,
                                       double Valor) {
    if (!ImprimeComprovanteTEF(FormaPag, COO, Controle, Valor)) return false;
    ConfirmaTEF(*DmVarnel->PAFECF, Controle);
    return true;
}

bool TFrmEmiZelimo::ImprimeComprovanteTEF(const QString &FormaPag, const QString &COO, int Controle,
                                          double Valor) {
    TFuncoesPAF &paf = *DmVarnel->PAFECF;
    if (paf.sTipoTef == 1) {
        paf.gBandeira = 0;
        paf.CarregarDadosPathTEF();
    }
    const int vias = paf.sTEFViaUnica && paf.gImprimeCampo29 ? 2 : 1;
    int reimpressao = 0;
    // With the first kind of manager the operator's input is held while the receipt prints, and given back
    // before every question and before the confirmation.
    const bool bloqueia = paf.sTipoTef == 0;
    const auto libera = qScopeGuard([] { BlockInput(false); });
    for (;;) {
        if (bloqueia) BlockInput(true);
        const bool impresso = paf.ImprimeTransacaoTEFNFCe(reimpressao, vias, Controle, FormaPag, COO, Valor);
        BlockInput(false);
        if (impresso) return true;
        if (Confirma(QStringLiteral("Impressora não responde. Tentar novamente?"), true)) {
            reimpressao = 1;
            continue;
        }
        Sleep(1000);
        DesfazNaVenda(paf, Controle, true);
        LimpaTEF(paf, Controle);
        return false;
    }
}

void TFrmEmiZelimo::ConfirmaTEF(TFuncoesPAF &paf, int Controle) {
    // The sale's transactions all run in the exchange kind 0.
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
    Sleep(1000);
    const bool confirmada = paf.ConfirmaTransacao(Controle);
    LimpaTEF(paf, Controle);
    if (!confirmada && !paf.sErroTEF.isEmpty()) {
        try {
            GravaLogErro(QStringLiteral("Fechamento"), QStringLiteral("ImprimeConfirmaTEF"), paf.sErroTEF);
        } catch (const std::exception &) {
        }
    }
}

void TFrmEmiZelimo::ConfirmaAprovadasTEF() {
    for (TAprovadaTEF &a : FAprovadasTEF) {
        if (a.Liquidada) continue;
        a.Liquidada = true;
        try {
            ConfirmaTEF(*DmVarnel->PAFECF, a.Controle);
        } catch (const std::exception &e) {
            // The sale is booked: the transaction is never undone here; its copy is settled at start.
            try {
                GravaLogErro(QStringLiteral("Fechamento"), QStringLiteral("ImprimeConfirmaTEF"),
                             TextoErro(e));
            } catch (const std::exception &) {
            }
        }
    }
}

void TFrmEmiZelimo::ComprovantesTEF(int idZelimo) {
    TDmVarnel &dm = *DmVarnel;
    TFuncoesPAF &paf = *dm.PAFECF;
    TClientDataSet *fp = dm.CdsZelimoFP;
    dm.Dados_ZelimoFP(idZelimo);
    for (TAprovadaTEF &a : FAprovadasTEF) {
        if (!fp->Locate(QStringLiteral("ID"), a.ID)) continue;
        const double valor = ValorComprovanteTEF(fp);
        const QString forma = a.Tipo == tdPicPay ? paf.gCHEQUE : paf.gCARTAO;
        // Printed: the transaction is confirmed once the booking committed.
        if (ImprimeComprovanteTEF(forma, QString(), a.Controle, valor)) continue;
        // This one was undone by the receipt step; the ones still pending are undone with it.
        a.Liquidada = true;
        a.Desfecho = paf.sDesfechoTEF;
        if (fp->Locate(QStringLiteral("ID"), a.ID)) {
            fp->Edit();
            Campo(fp, "CONFIRMADO")->SetAsString(QStringLiteral("N"));
            GravaTransacao(fp);
        }
        DesfazPendentesTEF(idZelimo, 0);
        const QString falha =
            QStringLiteral("Erro ao emitir a NFC-e. Utilize a opção para tentar um novo envio!");
        try {
            GravaLogErro(QStringLiteral("Fechamento"), QStringLiteral("ImprimeConfirmaTEF"), falha);
        } catch (const std::exception &) {
            // The operator is told in any case.
        }
        MessageDlg(falha, mtError, mbOK);
        Abort();
    }
}

void TFrmEmiZelimo::DesfazPendentesTEF(int idZelimo, int) {
    if (FAprovadasTEF.empty()) return;
    TFuncoesPAF &paf = *DmVarnel->PAFECF;
    TClientDataSet *fp = DmVarnel->CdsZelimoFP;
    bool desfeitas = false;
    for (TAprovadaTEF &a : FAprovadasTEF) {
        if (a.Liquidada) continue;
        a.Liquidada = true;
        desfeitas = true;
        // Each card from its own copy, whatever happened to the ones before it.
        DesfazNaVenda(paf, a.Controle, false);
        a.Desfecho = paf.sDesfechoTEF;
        // The payment is no longer paid: the next closing charges it again (a card whose undo the manager
        // did not take stays undone by its noted decision, at the next start).
        DmVarnel->Dados_ZelimoFP(idZelimo);
        if (fp->Locate(QStringLiteral("ID"), a.ID)) {
            fp->Edit();
            Campo(fp, "CONFIRMADO")->SetAsString(QStringLiteral("N"));
            GravaTransacao(fp);
        }
    }
    if (!desfeitas) return;
    const QString texto = TextoDesfeitasTEF();
    try {
        GravaLogErro(QStringLiteral("Fechamento"), cRotinaFechamento,
                     QStringLiteral("Transações TEF desfeitas: o zelimo não foi fechado. ") + texto);
    } catch (const std::exception &) {
    }
    MessageDlg(texto, mtWarning, mbOK);
}

QString TFrmEmiZelimo::TextoDesfeitasTEF() const {
    // Each card by what its undo came to; a card kept aside with its undo noted is undone at the next start.
    static const std::pair<TDesfechoNCN, const char *> cDesfechos[] = {
        {TDesfechoNCN::Desfeita, "Desfeita: "},
        {TDesfechoNCN::Pendente, "Não desfeita (será desfeita na próxima inicialização do sistema): "},
        {TDesfechoNCN::SemCopia, "Não desfeita: "},
    };
    bool todas = true;
    QString linhas;
    for (const TAprovadaTEF &a : FAprovadasTEF) {
        if (!a.Desfecho) continue;
        todas = todas && *a.Desfecho == TDesfechoNCN::Desfeita;
        for (const auto &[desfecho, rotulo] : cDesfechos)
            if (desfecho == *a.Desfecho)
                linhas +=
                    QStringLiteral("\r\n") + QString::fromUtf8(rotulo) + NomeCartao(a.Rede, a.Valor, a.NSU);
    }
    if (todas) return QStringLiteral("As transações TEF aprovadas neste fechamento foram desfeitas.");
    return QStringLiteral("Nem todas as transações TEF aprovadas neste fechamento foram desfeitas.") + linhas;
}

// ---- Order document ---------------------------------------------------------------------------------------

int TFrmEmiZelimo::SenhaRetirada() {
    int k = RetornaProximoID(QStringLiteral("ZELIMO_SENHA"));
    if (k > 998) {
        // Drawn again after the restart, so the next zelimo gets the number after it, never the same one.
        ReiniciaSequencia(QStringLiteral("ZELIMO_SENHA"));
        k = RetornaProximoID(QStringLiteral("ZELIMO_SENHA"));
    }
    return k;
}

void TFrmEmiZelimo::ImprimeDocumentoZelimo(bool reimpressao) {
    TDmVarnel &dm = *DmVarnel;
    TFuncoesPAF &paf = *dm.PAFECF;
    TClientDataSet *z = dm.CdsZelimos;
    const int id = IDZelimoAtual();
    const QString impressora = dm.sImpressoraPadrao;
    const auto naoLocalizado = [] {
        Aviso(QStringLiteral("Atenção"), QStringLiteral("Não foi localizado o zelimo para emissão."));
    };
    if (dm.sTipoImpressao == 1) {
        const int k = SenhaRetirada();
        TClientDataSet *senha = dm.cdsZelimoSenha;
        senha->Close();
        senha->FetchParams();
        senha->ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
        senha->Open();
        // A zelimo printed again keeps its first number.
        if (senha->IsEmpty()) {
            senha->Append();
            Campo(senha, "IDZELIMO")->SetAsInteger(id);
            Campo(senha, "DATA")->SetAsDateTime(Now());
            Campo(senha, "SENHA")->SetAsInteger(k);
            GravaTransacao(senha);
        }
        if (dm.sZelSeqSegundaVia == QLatin1String("T")) {
            if (reimpressao) {
                dm.Dados_ZelimoItens(id);
                dm.Dados_Empresa(gIDEmpresa);
                paf.EmiteSenhaCozinha(z, dm.CdsZelimoItens, senha, dm.cdsZelimoItemObs, dm.CdsEmpresa);
            } else {
                auto obs = AbreQryZelItemObserva(id);
                ImprimeDocumento(ModeloCozinha(obs.get(), Campo(senha, "SENHA")->AsInteger(), z).Prepara(),
                                 impressora);
            }
        }
        auto q = AbreQrySenha(id);
        if (q->IsEmpty())
            naoLocalizado();
        else
            ImprimeDocumento(ModeloSenhaZelimo(q.get()).Prepara(), impressora);
    } else if (dm.sTipoImpressao != 0) {
        auto qz = AbreQryZelimo(id);
        if (qz->IsEmpty()) {
            naoLocalizado();
        } else {
            auto qs = AbreQrySenha(id);
            auto qfp = AbreQryFP(id);
            ImprimeDocumento(ModeloResumoZelimo(qz.get(), qs.get(), qfp.get()).Prepara(), impressora);
        }
    } else {
        dm.Dados_ZelimoItens(id);
        dm.Dados_ZelimoFP(id);
        dm.Dados_Empresa(gIDEmpresa);
        ImprimeDocumento(ModeloDocumentoZelimo(z, dm.CdsZelimoItens, dm.CdsZelimoFP, dm.CdsEmpresa).Prepara(),
                         impressora, gCupomDuasVias == QLatin1String("S") ? 2 : 1);
    }
}

// ---- Booking ----------------------------------------------------------------------------------------------

namespace {

// The zelimo's totals as the closing screen works them out from its items, discount and payments.
constexpr const char *cTotaisFechamento[] = {"VALOR",       "DESCONTO_PROD", "ACRESCIMO",   "DESCONTO",
                                             "VALOR_TOTAL", "VALOR_TROCO",   "BASE_ICMS",   "VALOR_ICMS",
                                             "BASE_PIS",    "VALOR_PIS",     "BASE_COFINS", "VALOR_COFINS"};

std::vector<QVariant> TotaisFechamento(TDataSet *z) {
    std::vector<QVariant> totais;
    for (const char *nome : cTotaisFechamento)
        totais.push_back(Campo(z, nome)->Value());
    return totais;
}

void AplicaTotaisFechamento(TDataSet *z, const std::vector<QVariant> &totais) {
    for (size_t i = 0; i < totais.size(); ++i)
        if (TField *campo = Campo(z, cTotaisFechamento[i]); campo->Value() != totais[i])
            campo->SetValue(totais[i]);
}

} // namespace

bool TFrmEmiZelimo::BaixaVenda(TDmVarnel &dm) {
    TClientDataSet *z = dm.CdsZelimos;
    const int id = Campo(z, "ID")->AsInteger();
    bool baixado = false;
    const auto exige = [](bool ok, const char *oque) {
        if (!ok) throw Exception(QString::fromUtf8(oque));
    };
    // One transaction: a failed step undoes the whole, so the saves of the booking are steps of it, with no
    // savepoints and no boxes of their own. A booking that lost to another till's is run again from the
    // database. The stock walk goes last: the rows other tills' sales share are held the shortest time, and
    // the technical-data row it stamps is held only until the commit. Each run reads the zelimo again under
    // its lock and stores in it the totals the closing worked out and the customer paid, the ones it books: a
    // save of the closing whose commit failed leaves the copy in memory looking saved, and the header stored
    // must never stand apart from the movement.
    const std::vector<QVariant> totais = TotaisFechamento(z);
    const auto baixa = [&](int) {
        baixado = ZelimoBaixado(id, true);
        if (baixado) return;
        if (z->IsEditing()) z->Cancel();
        if (!dm.Dados_Zelimo(id, 0)) throw Exception(QStringLiteral("Zelimo não encontrado"));
        const TEstoqueZelimo estoque = dm.EstoqueZelimo(id);
        const bool sessao = CarregaSessaoAberta(dm);
        z->Edit();
        AplicaTotaisFechamento(z, totais);
        // The session is the booking's own mark, so a booking is told by it: the till's open session, also one
        // opened before midnight; 0 when none is open.
        Campo(z, "ID_CAIXA")->SetAsInteger(sessao ? Campo(dm.CdsCaixa, "ID")->AsInteger() : 0);
        Campo(z, "CONFIRMADA")->SetAsString(QStringLiteral("S"));
        GravaNoLancamento(z);

        dm.Dados_FormaPagto();
        if (dm.CdsFormaPag->Locate(QStringLiteral("ID"), Campo(z, "ID_FORMAPAG")->AsInteger())) {
            TClientDataSet *forma = dm.CdsFormaPag;
            if (Campo(forma, "GERAR_CONTA")->AsString() == QLatin1String("S")) {
                const int parcelas = Campo(forma, "QUANT_PAGTOS")->AsInteger();
                exige(parcelas > 0, "Forma de pagamento sem parcelas");
                exige(dm.Gerar_Contas(0, id, 0, Campo(z, "IDCLIENTE")->AsInteger(), parcelas, 30,
                                      Campo(z, "CLIENTE")->AsString(), QString(),
                                      Campo(z, "DATA_ZELIMO")->AsDateTime(),
                                      Campo(z, "VALOR_TOTAL")->AsFloat() / parcelas, 0),
                      "Contas a receber não geradas");
            }
            // The session read above: nothing of the booking changes it.
            if (sessao && TemRegistro(dm.CdsCaixa)) {
                TClientDataSet *mov = dm.CdsCaixaMov;
                dm.Dados_CaixaMov(0);
                mov->Append();
                // The fiscal printer is never active: its receipt number is empty.
                Campo(mov, "HISTORICO")->SetAsString(QStringLiteral("EMISSAO DE CUPOM FISCAL No: "));
                Campo(mov, "ORIGEM")->SetAsString(QStringLiteral("MOVIMENTO"));
                Campo(mov, "DC")->SetAsString(QStringLiteral("C"));
                Campo(mov, "VALOR")->SetAsFloat(Campo(z, "VALOR_TOTAL")->AsFloat());
                Campo(mov, "IDZELIMO")->SetAsInteger(id);
                GravaNoLancamento(mov);
            }
        }
        dm.AjustarMD5Zelimo(id);
        exige(TemRegistro(z) && Campo(z, "CONFIRMADA")->AsString() == QLatin1String("S"),
              "Zelimo não confirmado");

        if (dm.Dados_ZelimoClassificacao(1, Campo(z, "ID_CLASSIFICACAO")->AsInteger()) &&
            Campo(dm.CdsZelimoClass, "BAIXAR_ESTOQUE")->AsString() == QLatin1String("S")) {
            // The digest refresh has just read the items in this transaction: they are the stored ones.
            TClientDataSet *itens = dm.CdsZelimoItens;
            const auto lidos = [&] {
                if (!itens->Active() || itens->IsEditing() || itens->ChangeCount() > 0 || itens->IsEmpty())
                    return false;
                itens->First();
                return Campo(itens, "IDZELIMO")->AsInteger() == id;
            };
            if (!lidos()) dm.Dados_ZelimoItens(id);
            // What the booking takes out is marked, for its cancel to give back. A fuel delivery a cancel
            // sent back to the pending ones has its litres out of the tank already: only its other lines go.
            dm.MarcaEstoqueZelimo(id, TEstoqueZelimo::Baixado);
            exige(dm.Movimenta_Estoque(0, dm.CdsZelimoItens, estoque == TEstoqueZelimo::Abastecimento),
                  "Estoque não movimentado");
        }
    };
    try {
        ExecutaLancamento(baixa);
    } catch (...) {
        for (TClientDataSet *ds : {dm.CdsZelimos, dm.CdsContas, dm.CdsCaixaMov, dm.CdsProdutos})
            if (ds->Active() && ds->IsEditing()) ds->Cancel();
        // The failure is what the operator is told: a database still out of reach leaves the zelimo to the
        // closing's own reading.
        try {
            dm.Dados_Zelimo(id, 0);
        } catch (const EConexaoPerdida &) {
        }
        throw;
    }
    if (!baixado) return true;
    if (z->IsEditing()) z->Cancel();
    dm.Dados_Zelimo(id, 0);
    return false;
}

// ---- Report and push -------------------------------------------------------------------------------------

// The booked sale goes to the promotions service and, where the terminal pushes each sale, to the integration
// server. Neither may undo or hold the sale: what was not sent stays for the full push. A push that failed
// is told once and the closing goes on with its slips.
void TFrmEmiZelimo::ReportaVenda(int idZelimo) {
    TDmVarnel &dm = *DmVarnel;
    TFuncoesPAF &paf = *dm.PAFECF;
    paf.ExibeMensagem(0, QStringLiteral("Enviando cupom scantech. Aguarde..."));
    dm.EnviaTextoVendaScanTech(idZelimo, MemoJSon);
    if (gConexaoServidor && gConexaoServidor->Connected() && dm.vCUPOMONLINE == QLatin1String("S")) {
        paf.ExibeMensagem(0, QStringLiteral("Sincronizando com o servidor. Aguarde..."));
        try {
            dm.EnviaZelimoServidor(idZelimo);
        } catch (const EServidorInacessivel &e) {
            MessageDlg(e.Message() +
                           QStringLiteral("\nO zelimo foi gravado e será enviado no próximo envio."),
                       mtWarning, mbOK);
        } catch (const std::exception &e) {
            MessageDlg(
                QStringLiteral("O zelimo foi gravado, mas não foi enviado ao servidor de integração; ele "
                               "será enviado no próximo envio. Falha: ") +
                    TextoErro(e),
                mtWarning, mbOK);
        }
    }
}

// ---- Slips and reset --------------------------------------------------------------------------------------

void TFrmEmiZelimo::SlipsFechamento() {
    TDmVarnel &dm = *DmVarnel;
    TFuncoesPAF &paf = *dm.PAFECF;
    TClientDataSet *z = dm.CdsZelimos;
    TClientDataSet *fp = dm.CdsZelimoFP;
    const int id = IDZelimoAtual();
    const auto avisa = [&paf](bool impresso) {
        if (!impresso) paf.AvisaFalhaImpressao();
    };
    const double data = Campo(z, "DATA_ZELIMO")->AsDateTime();
    const double total = Campo(z, "VALOR_TOTAL")->AsFloat();
    const QString cliente = Campo(z, "CLIENTE")->AsString();
    const QString documento = Campo(z, "NUMERO_DOC")->AsString();
    dm.Dados_ZelimoFP(id);
    for (fp->First(); !fp->Eof(); fp->Next()) {
        const int tipo = Campo(fp, "TIPO_DOCUMENTO")->AsInteger();
        if ((tipo == tdPromissoria || tipo == tdOutros) &&
            Campo(fp, "VINCULAR")->AsString() == QLatin1String("S")) {
            CupomTEF = paf.RetornaGerencialVendaPrazoNFCe(data, total, cliente);
            try {
                ImprimeDocumento(ModeloVendaPrazo(CupomTEF).Prepara(), dm.sImpressoraPadrao);
            } catch (const ESemImpressora &) {
                paf.AvisaSemImpressora();
            } catch (const Exception &e) {
                MessageDlg(e.Message(), mtWarning, mbOK);
            }
        } else if (tipo == tdTicket && Campo(fp, "TROCO")->AsFloat() > 0) {
            avisa(paf.EmiteGerencialTicketNFCe(data, total, Campo(z, "VALOR_TROCO")->AsFloat(), cliente,
                                               documento));
        }
    }
    if (paf.gCupomPromo && total > paf.gMinPromocional)
        avisa(paf.EmiteGerencialPromocionalNFCe(total, documento));
}

void TFrmEmiZelimo::ReleZelimoIncerto() {
    if (FZelimoIncerto <= 0) return;
    TDmVarnel &dm = *DmVarnel;
    dm.Dados_Zelimo(FZelimoIncerto, 0);
    dm.Dados_ZelimoItens(FZelimoIncerto);
    const bool baixado = ZelimoBaixado(FZelimoIncerto);
    FZelimoIncerto = 0;
    if (baixado) {
        MessageDlg(QStringLiteral("O zelimo ") + Campo(dm.CdsZelimos, "ZELIMO_NUM")->AsString() +
                       QStringLiteral(" foi gravado."),
                   mtInformation, mbOK);
        ReiniciaTela();
        return;
    }
    AtualizaTotais();
    ContaItens();
}

void TFrmEmiZelimo::RecarregaZelimo(int idZelimo) noexcept {
    // An item's step that failed leaves no booking to ask about: only whether the zelimo could be read.
    if (!LeZelimo(*DmVarnel, idZelimo)) FZelimoIncerto = idZelimo;
}

void TFrmEmiZelimo::ReiniciaTela() {
    TDmVarnel &dm = *DmVarnel;
    HabilitaAcoes(true);
    dm.Dados_Zelimo(0, 0);
    dm.Dados_ZelimoItens(0);
    sDAV = false;
    sDAVSRV = false;
    AtualizaTotais();
    ContaItens();
    PnInforma->setText(QStringLiteral("Caixa Livre"));
    if (dm.VerificaSaldoCaixaRetirada()) MostraMensagemProd(QStringLiteral("Favor fazer a retirada!"));
    const QString fundo = FindFile(ProgramFolder() + QStringLiteral("fundovenda.jpg"));
    if (FileExists(fundo)) {
        ImgProduto->setPixmap(QPixmap(fundo));
        FImagemProduto = fundo;
    }
    FocaCodigo();
    Sleep(1000);
    // The screen saver the system started here is left to the desktop's own settings.
}
