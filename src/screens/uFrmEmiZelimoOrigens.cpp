// The order sources of the sales screen: restaurant tables and tabs (Alt+D, Alt+P), local and server
// pre-sale documents (F9, Alt+F9), pending fuel deliveries, the order import file (Alt+I), the item value
// change (F3) and the replay of a zelimo loaded from elsewhere; beside the sale, the customer account credit
// (Alt+F8) and the prepaid top-up (Alt+R).
#include "uFrmEmiZelimo.h"

#include "DBClient.h"
#include "DialogosComuns.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Paths.h"
#include "uDmVarnel.h"
#include "uEntradaItem.h"
#include "uFrmAbreComanda.h"
#include "uFrmAltItemZelimo.h"
#include "uFrmCupomAbastecimento.h"
#include "uFrmCupomDAVPV.h"
#include "uFrmCupomDAVSRV.h"
#include "uFrmEmiZelimoDados.h"
#include "uFrmFechaMesa.h"
#include "uFrmPesquisaContaCorrente.h"
#include "uFrmRecargaPre.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

using namespace EmiZelimoDados;

namespace {

const QString cNaoImprime = QStringLiteral("Este zelimo não pode ser impresso!!!");

} // namespace

// ---- Replay -----------------------------------------------------------------------------------------------

void TFrmEmiZelimo::ReproduzItens(bool porEAN13) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *itens = dm.CdsZelimoItens;
    // Whatever road put the lines there, the next entry numbers on from them, so F6 finds one line by its
    // number.
    dm.ContinuaNumeroItem();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        if (porEAN13)
            dm.Dados_Produto(Campo(itens, "EAN13")->AsString());
        else
            dm.Dados_Produto(Campo(itens, "IDPRODUTO")->AsInteger());
        PnInforma->setText(Campo(itens, "DESCRICAO")->AsString());
        AtualizaTotais();
        // A cancelled line would be cancelled on a fiscal printer; without one there is nothing to do.
    }
    ContaItens();
}

// ---- Tables and tabs --------------------------------------------------------------------------------------

void TFrmEmiZelimo::ActFecharMesaExecute() {
    TDmVarnel &dm = *DmVarnel;
    if (!TemRegistro(dm.CdsZelimos)) {
        QString numero;
        {
            TFrmAbreComanda comanda(this);
            ShowModal(comanda);
            if (!comanda.sOk) return;
            numero = IntToStr(comanda.sNumComanda);
        }
        if (numero.isEmpty() || !dm.Dados_MesasAbertas(numero)) return;
        const int idMesa = Campo(dm.CdsMesasAbertas, "ID")->AsInteger();
        dm.Dados_MesasItens(idMesa);
        int id = 0;
        try {
            id = dm.RegistraFechamentoMesa(idMesa);
        } catch (const std::exception &e) {
            MessageDlg(TextoErro(e), mtWarning, mbOK);
            return;
        }
        CarregaZelimoMesa(id);
        return;
    }
    if (!Confirma(QStringLiteral("Deseja incluir comanda na mesma nota?"), true)) return;
    const QString numero =
        Trim(InputBox(QStringLiteral("Fechamento de Comanda"), QStringLiteral("Nº da Comanda"), QString()));
    // A typed text that is no number simply finds no tab.
    if (numero.isEmpty() || !dm.Dados_MesasAbertas(numero)) return;
    const int idMesa = Campo(dm.CdsMesasAbertas, "ID")->AsInteger();
    try {
        dm.Dados_MesasItens(idMesa);
        CarregaZelimoMesa(dm.RegistraFechamentoMultiMesas(idMesa));
    } catch (const std::exception &e) {
        GravaLogErro(QStringLiteral("FrmEmiNFCe"), QStringLiteral("ActFecharMesaExecute"),
                     QStringLiteral("Deseja incluir comanda na mesa; ") + TextoErro(e));
        MessageDlg(TextoErro(e), mtWarning, mbOK);
    }
}

void TFrmEmiZelimo::ActListaComandasExecute() {
    int id = 0;
    {
        TFrmFechaMesa mesas(this);
        mesas.sIDZelimo = 0;
        ShowModal(mesas);
        id = mesas.sIDZelimo;
    }
    if (id > 0) CarregaZelimoMesa(id);
}

void TFrmEmiZelimo::CarregaZelimoMesa(int ID) {
    if (ID <= 0) return;
    TDmVarnel &dm = *DmVarnel;
    // No queued code may become an item of the zelimo while it is brought in.
    const bool fila = TimerItens->isActive();
    TimerItens->stop();
    const auto reinicia = qScopeGuard([this, fila] {
        if (fila) TimerItens->start();
    });
    if (!dm.Dados_Zelimo(ID, 0)) return;
    dm.Dados_ZelimoItens(ID);
    if (Campo(dm.CdsZelimos, "COO")->AsInteger() != 0) {
        MessageDlg(cNaoImprime, mtWarning, mbOK);
        EsvaziaZelimo();
        Abort();
    }
    ReproduzItens(false);
    dm.AlteraStatusMesa(Campo(dm.CdsZelimos, "ID_MESA")->AsInteger(), 3);
    FocaCodigo();
}

// ---- Pre-sale documents and fuel deliveries ---------------------------------------------------------------

// A pre-sale document (local or from the server) is taken only while it is confirmed, not cancelled, not
// yet printed and not yet booked (a closed one would be paid twice); otherwise the screen is emptied and the
// command ends.
void TFrmEmiZelimo::CarregaPreVenda(int id) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    const bool existe = dm.Dados_Zelimo(id, 0);
    dm.Dados_ZelimoItens(id);
    if (!existe || Campo(z, "COO")->AsInteger() != 0 ||
        Campo(z, "CONFIRMADA")->AsString() != QLatin1String("S") ||
        Campo(z, "CANCELADO")->AsString() != QLatin1String("N") || ZelimoBaixado(id)) {
        MessageDlg(cNaoImprime, mtWarning, mbOK);
        EsvaziaZelimo();
        sDAV = false;
        sDAVSRV = false;
        Abort();
    }
    sDAV = true;
}

void TFrmEmiZelimo::FecharzelimoDAV1Click() {
    TDmVarnel &dm = *DmVarnel;
    int id = 0;
    bool cancelado = false;
    {
        TFrmCupomDAVPV lista(this);
        lista.sIDZelimo = 0;
        ShowModal(lista);
        id = lista.sIDZelimo;
        cancelado = lista.sCancelado;
    }
    if (id <= 0) return;
    CarregaPreVenda(id);
    ReproduzItens(true);
    if (!cancelado) return;
    TClientDataSet *z = dm.CdsZelimos;
    // A cancelled pre-sale is paid in cash and cancelled at once (the fiscal printer's closing steps do
    // nothing without one).
    dm.Dados_ZelimoFP(id);
    TClientDataSet *fp = dm.CdsZelimoFP;
    fp->Append();
    Campo(fp, "TIPO_DOCUMENTO")->SetAsInteger(0);
    Campo(fp, "DESCRICAO")->SetAsString(QStringLiteral("Dinheiro"));
    Campo(fp, "VALOR")->SetAsFloat(Campo(z, "VALOR_TOTAL")->AsFloat());
    Campo(fp, "TROCO")->SetAsFloat(0);
    if (!GravaTransacao(fp)) return;
    CancelaUltimoZelimo(true, 0);
}

void TFrmEmiZelimo::ImprimirDAVServidor1Click() {
    int id = 0;
    {
        TFrmCupomDAVSRV lista(this);
        lista.sIDZelimo = 0;
        ShowModal(lista);
        id = lista.sIDZelimo;
    }
    if (id <= 0) return;
    CarregaPreVenda(id);
    sDAVSRV = true;
    ReproduzItens(true);
}

void TFrmEmiZelimo::ActAbastecimentoExecute() {
    TDmVarnel &dm = *DmVarnel;
    int id = 0;
    {
        TFrmCupomAbastecimento lista(this);
        lista.sIDZelimo = 0;
        ShowModal(lista);
        id = lista.sIDZelimo;
    }
    if (id <= 0 || !dm.Dados_Zelimo(id, 0)) return;
    dm.Dados_ZelimoItens(id);
    // A delivery already sold has left the pending ones; picked anyway (another till sold it meanwhile) it
    // is not sold twice.
    if (Campo(dm.CdsZelimos, "COO")->AsInteger() != 0 || ZelimoBaixado(id)) {
        MessageDlg(cNaoImprime, mtWarning, mbOK);
        EsvaziaZelimo();
        Abort();
    }
    ReproduzItens(false);
}

// ---- Item values and the reload of a zelimo ---------------------------------------------------------------

void TFrmEmiZelimo::Alterarvalordeitens1Click() {
    TDmVarnel &dm = *DmVarnel;
    if (!TemRegistro(dm.CdsZelimos)) return;
    const int id = Campo(dm.CdsZelimos, "ID")->AsInteger();
    {
        TFrmAltItemZelimo alteracao(this);
        alteracao.sIDZelimo = id;
        ShowModal(alteracao);
    }
    CarregaZelimo(id);
}

void TFrmEmiZelimo::CarregaZelimo(int ID) {
    TDmVarnel &dm = *DmVarnel;
    if (!dm.Dados_Zelimo(ID, 0)) return;
    dm.Dados_ZelimoItens(ID);
    dm.Dados_Contato(Campo(dm.CdsZelimos, "IDCLIENTE")->AsInteger());
    ReproduzItens(true);
    FocaCodigo();
}

// ---- Order import file ------------------------------------------------------------------------------------

namespace {

// The lines of the order file the import takes, read whole before anything is written: a line that does not
// read raises its conversion error here and the file is left as it was. The reading stops at a header whose
// customer is not in the register (clienteAusente); other kinds of line and items before a header are left
// out.
QList<TLinhaArquivoZelimo> LeArquivoZelimo(const QList<QByteArray> &linhas, bool &clienteAusente) {
    QList<TLinhaArquivoZelimo> lidas;
    clienteAusente = false;
    bool cabecalho = false;
    for (QByteArray bytes : linhas) {
        if (bytes.endsWith('\r')) bytes.chop(1);
        const QString texto = FromAnsi(bytes);
        const bool tomada =
            texto.startsWith(QLatin1Char('0')) || (cabecalho && texto.startsWith(QLatin1Char('1')));
        if (!tomada) continue;
        const TLinhaArquivoZelimo linha = LeLinhaArquivoZelimo(texto);
        if (linha.Tipo == TLinhaArquivoZelimo::Cabecalho) {
            if (!DmVarnel->Dados_Contato(linha.Cliente)) {
                clienteAusente = true;
                break;
            }
            cabecalho = true;
        }
        lidas.append(linha);
    }
    return lidas;
}

} // namespace

void TFrmEmiZelimo::Importarzelimodoarquivo1Click() {
    const QString arquivo = OpenDialog1 ? OpenDialog1()
                                        : EscolheArquivo(this, QStringLiteral("Importar zelimo do arquivo"),
                                                         QString(), QString());
    if (arquivo.isEmpty() || !FileExists(arquivo)) return;
    TDmVarnel &dm = *DmVarnel;
    EsvaziaZelimo();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo);
    const QList<QByteArray> conteudo = f.readAll().split('\n');
    f.close();
    bool clienteAusente = false;
    const QList<TLinhaArquivoZelimo> linhas = LeArquivoZelimo(conteudo, clienteAusente);
    bool cabecalho = false;
    for (const TLinhaArquivoZelimo &linha : linhas) {
        if (linha.Tipo == TLinhaArquivoZelimo::Cabecalho) {
            dm.Dados_Contato(linha.Cliente);
            TClientDataSet *z = dm.CdsZelimos;
            dm.Dados_Zelimo(0, 0);
            z->Append();
            dm.PreencheDadosCliente(0);
            Campo(z, "NUMERO_DOC")->SetAsString(linha.NumeroDoc);
            if (!GravaTransacao(z)) {
                clienteAusente = false;
                break;
            }
            dm.Dados_ZelimoItens(Campo(z, "ID")->AsInteger());
            cabecalho = true;
            continue;
        }
        if (!dm.Dados_Produto(linha.Produto)) continue;
        dm.Dados_NCM(Campo(dm.CdsProdutos, "CODIGO_NCM")->AsString(),
                     Campo(dm.CdsProdutos, "EXCECAO_NCM")->AsInteger());
        // The line, its values from the file and the zelimo's tax burden commit together. A line refused
        // at any of them is left out whole; it never lands on the line before it.
        const int idZelimo = Campo(dm.CdsZelimos, "ID")->AsInteger();
        TTransacao transacao;
        TClientDataSet *itens = dm.CdsZelimoItens;
        bool gravada = dm.InsereItemCupom(linha.Quantidade, 0, 0, 0);
        if (gravada) {
            if (!itens->Locate(QStringLiteral("NUM_ITEM"), dm.sNumItem)) itens->Last();
            itens->Edit();
            Campo(itens, "VALOR")->SetAsFloat(linha.Valor);
            Campo(itens, "VALOR_TOTAL")->SetAsFloat(linha.ValorTotal);
            gravada = GravaNaTransacao(itens) && dm.SomaCargaTributariaItem();
        }
        if (!gravada) {
            transacao.Desfaz();
            dm.Dados_Zelimo(idZelimo, 0);
            dm.Dados_ZelimoItens(idZelimo);
            continue;
        }
        transacao.Confirma();
        PnInforma->setText(Campo(itens, "DESCRICAO")->AsString());
        AtualizaTotais();
    }
    if (clienteAusente)
        MessageDlg(QStringLiteral("Cliente não localizado no cadastro. Verifique!"), mtInformation, mbOK);
    ContaItens();
    if (cabecalho) {
        Sleep(500);
        QFile::remove(arquivo);
    }
}

// ---- Customer account credit ------------------------------------------------------------------------------

void TFrmEmiZelimo::ActConsultaContaCorrenteExecute() {
    TDmVarnel &dm = *DmVarnel;
    if (TemRegistro(dm.CdsZelimos)) {
        MessageDlg(QStringLiteral("É necessário concluir a venda atual."), mtWarning, mbOK);
        return;
    }
    TfrmPesquisaContaCorrente conta(this);
    if (!dm.CdsCaixaMov->Active())
        dm.Dados_CaixaMov(TemRegistro(dm.CdsCaixa) ? Campo(dm.CdsCaixa, "ID")->AsInteger() : 0);
    // The dialog fills and saves the movement it is given.
    TClientDataSet *mov = dm.CdsCaixaMov;
    mov->Append();
    Campo(mov, "HISTORICO")->SetAsString(QStringLiteral("CREDITO CONTA CORRENTE"));
    Campo(mov, "ORIGEM")->SetAsString(QStringLiteral("SERVICO"));
    Campo(mov, "DC")->SetAsString(QStringLiteral("C"));
    Campo(mov, "VALOR")->SetAsFloat(0);
    ShowModal(conta);
    if (mov->IsEditing()) mov->Cancel();
    EsvaziaZelimo();
    FocaCodigo();
}

// ---- Prepaid top-up ---------------------------------------------------------------------------------------

void TFrmEmiZelimo::Realizarrecargadeprpago1Click() {
    if (TemRegistro(DmVarnel->CdsZelimos)) return;
    AbreFormModal<TFrmRecargaPre>(this);
    FocaCodigo();
}
