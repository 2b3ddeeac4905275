#include "uFrmFecharCupom.h"

#include "DBClient.h"
#include "EventGuard.h"
#include "Janelas.h"
#include "TecladoNumerico.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uEntradaItem.h"
#include "uFrmIdenticaCliente.h"
#include "uFrmLiberacao.h"
#include "uFrmPixOnline.h"
#include "uFrmQrCode.h"
#include "uFrmValorFormaPag.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uPixCD.h"

#include <cmath>
#include <optional>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TField *C(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QString::fromLatin1(nome));
}

Currency Moeda(double v) {
    return Currency::FromDouble(v);
}

Currency Piso0(Currency v) {
    return v < Currency() ? Currency() : v;
}

// Change is given at most up to this amount.
const Currency cTrocoMaximo = Currency::FromRaw(200 * 10000);

const QString cPerguntaVinculado = QStringLiteral("Deseja emitir documento vinculado para o documento?");

} // namespace

QString DescricaoTipoDocumento(int tipo) {
    switch (tipo) {
    case tdDinheiro:
        return QStringLiteral("Dinheiro");
    case tdPicPay:
        return QStringLiteral("PicPay");
    case tdCartao:
        return QStringLiteral("Cartao");
    case tdPromissoria:
        return QStringLiteral("Nota Promissoria");
    case tdTicket:
        return QStringLiteral("Ticket");
    case tdBoleto:
        return QStringLiteral("Boleto");
    case tdOutros:
        return QStringLiteral("Outros");
    case tdPix:
        return QStringLiteral("Pix");
    default:
        return QString();
    }
}

// ---- Creation ---------------------------------------------------------------------------------------------

TFrmFecharCupom::TFrmFecharCupom(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmFecharCupom"));
    setWindowTitle(QStringLiteral("Fechamento do Cupom"));
    CriaTela();
    CriaAcoes();
    MostraTotais();
    // Closes at once a zelimo that arrives fully paid (a server pre-sale document).
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    GuardedConnect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        if (FMostrado) VerificaPagamentoTotal();
    });
    Timer1->start();
}

TFrmFecharCupom::~TFrmFecharCupom() = default;

void TFrmFecharCupom::CriaTela() {
    const auto rotulo = [this](const QString &texto) {
        auto *l = new QLabel(texto, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    const auto valor = [this](const char *nome, bool vermelho = false) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setPointSize(14);
        f.setBold(true);
        l->setFont(f);
        if (vermelho) l->setStyleSheet(QStringLiteral("color: red"));
        return l;
    };
    LbValorTotal = valor("LbValorTotal");
    LbPago = valor("LbPago");
    LbFalta = valor("LbFalta");
    LbTroco = valor("LbTroco", true);
    DbRecebido = new QLineEdit(this);
    DbRecebido->setObjectName(QStringLiteral("DbRecebido"));
    DbRecebido->setAlignment(Qt::AlignRight);
    QFont fr = DbRecebido->font();
    fr.setPointSize(14);
    DbRecebido->setFont(fr);
    BtnTeclado = new QToolButton(this);
    BtnTeclado->setObjectName(QStringLiteral("BtnTeclado"));
    BtnTeclado->setText(QStringLiteral("..."));
    BtnTeclado->setFocusPolicy(Qt::NoFocus);
    LbDinheiro = valor("LbDinheiro");
    LbCredito = valor("LbCredito");
    LbCarnet = valor("LbCarnet");
    LbTicket = valor("LbTicket");
    LbCheque = valor("LbCheque");
    LbOutros = valor("LbOutros");
    LbDesconto = valor("LbDesconto");

    auto *grade = new QGridLayout;
    int linha = 0;
    const auto adiciona = [&](const QString &texto, QWidget *w) {
        grade->addWidget(rotulo(texto), linha, 0);
        grade->addWidget(w, linha, 1);
        ++linha;
    };
    adiciona(QStringLiteral("VALOR TOTAL"), LbValorTotal);
    adiciona(QStringLiteral("PAGO"), LbPago);
    adiciona(QStringLiteral("FALTA"), LbFalta);
    adiciona(QStringLiteral("TROCO"), LbTroco);
    auto *recebido = new QHBoxLayout;
    recebido->addWidget(DbRecebido);
    recebido->addWidget(BtnTeclado);
    grade->addWidget(rotulo(QStringLiteral("RECEBIDO")), linha, 0);
    grade->addLayout(recebido, linha, 1);
    ++linha;
    FLinhaBotoes = linha;
    FGrade = grade;

    PnTouch = new TTecladoNumerico(this);
    PnTouch->setObjectName(QStringLiteral("PnTouch"));
    PnTouch->hide();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grade);
    layout->addWidget(PnTouch);
    GuardedConnect(BtnTeclado, &QToolButton::clicked, this, [this] {
        PnTouch->setVisible(!PnTouch->isVisible());
        FocaRecebido();
    });
}

void TFrmFecharCupom::CriaAcoes() {
    struct TAcao {
        QAction *TFrmFecharCupom::*Membro;
        const char *Nome;
        const char *Legenda; // the key row's text
        const char *Tecla;
        void (TFrmFecharCupom::*Executa)();
        QLabel *TFrmFecharCupom::*Total; // the kind's total beside the key row
    };
    using F = TFrmFecharCupom;
    static const TAcao acoes[] = {
        {&F::ActDinheiro, "ActDinheiro", "F1 DINHEIRO", "F1", &F::ActDinheiroExecute, &F::LbDinheiro},
        {&F::ActCredito, "ActCredito", "F2 CARTÃO", "F2", &F::ActCreditoExecute, &F::LbCredito},
        {&F::ActPix, "ActPix", "F3 PIX", "F3", &F::ActPixExecute, &F::LbCarnet},
        {&F::ActTichet, "ActTichet", "F4 TICKET", "F4", &F::ActTichetExecute, &F::LbTicket},
        {&F::ActPicPay, "ActPicPay", "F5 PICPAY", "F5", &F::ActPicPayExecute, &F::LbCheque},
        {&F::ActOutros, "ActOutros", "F6 OUTROS", "F6", &F::ActOutrosExecute, &F::LbOutros},
        {&F::ActDesconto, "ActDesconto", "F7 DESCONTO", "F7", &F::ActDescontoExecute, &F::LbDesconto},
        {&F::ActIdentificaCliente, "ActIdentificaCliente", nullptr, "F8", &F::ActIdentificaClienteExecute,
         nullptr},
        {&F::ActLimparFormaPag, "ActLimparFormaPag", nullptr, "Alt+L", &F::ActLimparFormaPagExecute, nullptr},
    };
    int linha = FLinhaBotoes;
    for (const TAcao &a : acoes) {
        auto *acao = new QAction(this);
        acao->setObjectName(QString::fromLatin1(a.Nome));
        acao->setText(QString::fromLatin1(a.Nome));
        acao->setShortcut(QKeySequence(QString::fromLatin1(a.Tecla)));
        acao->setShortcutContext(Qt::WindowShortcut);
        addAction(acao);
        this->*a.Membro = acao;
        if (a.Executa) {
            const auto executa = a.Executa;
            GuardedConnect(acao, &QAction::triggered, this, [this, executa] { (this->*executa)(); });
        }
        if (a.Legenda) {
            auto *botao = new QToolButton(this);
            botao->setObjectName(QStringLiteral("Btn") + QString::fromLatin1(a.Nome).mid(3));
            // The key row's text stays on the button whatever the action goes through.
            botao->setText(QString::fromUtf8(a.Legenda));
            LigaAcao(*botao, *acao);
            botao->setAutoRaise(true);
            botao->setFocusPolicy(Qt::NoFocus);
            botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
            FGrade->addWidget(botao, linha, 0);
            FGrade->addWidget(this->*a.Total, linha, 1);
            ++linha;
        }
    }
    ActLimparFormaPag->setText(QStringLiteral("Limpar Formas de Pagamento adicionadas"));
}

// ---- Show -------------------------------------------------------------------------------------------------

void TFrmFecharCupom::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous() || FShowPedido || FMostrado) return;
    FShowPedido = true;
    // The show work saves the zelimo and may show boxes; run from the dialog's own loop, so a close it
    // asks for ends that loop instead of hiding a dialog whose loop has not started.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FMostrado) Guard([this] { FormShow(); });
        },
        Qt::QueuedConnection);
}

void TFrmFecharCupom::FormShow() {
    FMostrado = true;
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    sOK = false;
    const int id = IDZelimo();
    dm.Dados_ZelimoFP(id);
    dm.Dados_FormaPagto();
    dm.AplicaDescontoScantech(id);
    PnTouch->hide();
    bool apagadas = false;
    if (!xDAVSRV) {
        // The payments just read: without a pending one there is nothing to drop (a statement outside a
        // transaction is a commit). The totals are worked out below from the items.
        TClientDataSet *fp = dm.CdsZelimoFP;
        for (fp->First(); !fp->Eof() && !apagadas; fp->Next())
            apagadas = C(fp, "CONFIRMADO")->AsString() == QLatin1String("N");
        ApagaFormasPag(apagadas);
    }
    dm.VerificaDescontoAtacado(id);

    const Currency pago = Moeda(dm.RetornaTotalFormaPafCupom(id));
    const Currency itens = Moeda(dm.RetornaTotalCupom(id));
    CdsTotalPago.TATALPAGO = pago;
    CdsTotalPago.RESTANTE = Piso0(itens - pago);
    CdsTotalPago.RECEBIDO = CdsTotalPago.RESTANTE;
    if (!z->IsEditing()) z->Edit();
    C(z, "VALOR")->SetAsCurrency(itens);
    C(z, "DESCONTO_PROD")->SetAsFloat(dm.RetornaTotalDescItensCupom(id));
    C(z, "VALOR_TOTAL")
        ->SetAsCurrency(itens + C(z, "ACRESCIMO")->AsCurrency() - C(z, "DESCONTO")->AsCurrency());
    C(z, "VALOR_TROCO")->SetAsCurrency(Piso0(pago - itens));
    // The six tax totals in one read, each rounded as on its own.
    double baseIcms = 0, valorIcms = 0, basePis = 0, valorPis = 0, baseCofins = 0, valorCofins = 0;
    dm.RetornaTotaisTribZelimo(baseIcms, valorIcms, basePis, valorPis, baseCofins, valorCofins, id);
    C(z, "BASE_ICMS")->SetAsFloat(baseIcms);
    C(z, "VALOR_ICMS")->SetAsFloat(valorIcms);
    C(z, "BASE_PIS")->SetAsFloat(basePis);
    C(z, "VALOR_PIS")->SetAsFloat(valorPis);
    C(z, "BASE_COFINS")->SetAsFloat(baseCofins);
    C(z, "VALOR_COFINS")->SetAsFloat(valorCofins);
    // Posted, not yet written: the totals go to the database with the zelimo's next save, the payment's
    // (one commit less a sale), or when the screen is left without one (done).
    PostaPendente(z);
    // The payments as read above, unless pending ones were dropped since.
    AtualizaTotaisFormas(apagadas);
    FocaRecebido();
}

void TFrmFecharCupom::done(int resultado) {
    if (FMostrado) GravaTotaisPendentes();
    TFrmPadrao::done(resultado);
}

void TFrmFecharCupom::GravaTotaisPendentes() {
    TClientDataSet *z = DmVarnel->CdsZelimos;
    if (!z->Active() || z->IsEmpty() || (!z->IsEditing() && z->ChangeCount() == 0)) return;
    if (!z->IsEditing()) {
        GravaTransacao(z);
        return;
    }
    // An edit not confirmed (a discount typed, the screen closed by its window) stays in memory as it was;
    // only what was posted is written.
    std::vector<QVariant> editados;
    for (int i = 0; i < z->FieldCount(); ++i)
        editados.push_back(z->Fields(i)->Value());
    z->Cancel();
    if (z->ChangeCount() > 0) GravaTransacao(z);
    z->Edit();
    for (int i = 0; i < z->FieldCount(); ++i)
        if (z->Fields(i)->Value() != editados[size_t(i)]) z->Fields(i)->SetValue(editados[size_t(i)]);
}

// ---- Payments ---------------------------------------------------------------------------------------------

void TFrmFecharCupom::PostaRecebido() {
    const double recebido = StrToValor(DbRecebido->text());
    // What the money type and the payment rows cannot hold is refused here; zero and negative amounts are
    // told by the payment that meets them.
    if (!std::isfinite(recebido) || std::abs(recebido) >= cValorMaximo + 0.005) {
        MessageDlg(MsgValorInvalido(TCampoValor::Pagamento), mtWarning, mbOK);
        Abort();
    }
    CdsTotalPago.RECEBIDO = Moeda(recebido);
}

void TFrmFecharCupom::ExigeValorPositivo() {
    if (!(CdsTotalPago.RECEBIDO > Currency())) {
        MessageDlg(QStringLiteral("Não é permitido valores zerados ou negativos!"), mtWarning, mbOK);
        Abort();
    }
}

void TFrmFecharCupom::ActDinheiroExecute() {
    PostaRecebido();
    ExigeValorPositivo();
    sFormaPag = tdDinheiro;
    sVincular = QStringLiteral("N");
    ActIncluirExecute();
}

void TFrmFecharCupom::ActPicPayExecute() {
    PostaRecebido();
    ExigeValorPositivo();
    sFormaPag = tdPicPay;
    sVincular = QStringLiteral("N");
    ActIncluirExecute();
}

void TFrmFecharCupom::ActTichetExecute() {
    PostaRecebido();
    ExigeValorPositivo();
    sFormaPag = tdTicket;
    sVincular = QStringLiteral("N");
    ActIncluirExecute();
}

void TFrmFecharCupom::ActPixExecute() {
    PostaRecebido();
    ExigeValorPositivo();
    sFormaPag = tdPix;
    sVincular = QStringLiteral("N");
    ActIncluirExecute();
}

void TFrmFecharCupom::ActCreditoExecute() {
    PostaRecebido();
    ExigeValorPositivo();
    const TFuncoesPAF &paf = *DmVarnel->PAFECF;
    if (paf.gCartoes != 0 && QuantidadePagamentosVinculados(IDZelimo()) >= paf.gCartoes) {
        MessageDlg(QStringLiteral("Numero de transações permitidas já atingido!"), mtInformation, mbOK);
        return;
    }
    sFormaPag = tdCartao;
    switch (paf.gUsarPOS) {
    case 1: // typed from a stand-alone card machine
        sVincular = QStringLiteral("N");
        break;
    case 2: // the operator chooses
        sVincular = Confirma(cPerguntaVinculado, true) ? QStringLiteral("S") : QStringLiteral("N");
        break;
    default: // the card-payment manager runs it
        sVincular = QStringLiteral("S");
        break;
    }
    ActIncluirExecute();
}

void TFrmFecharCupom::ActOutrosExecute() {
    PostaRecebido();
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    dm.Dados_Config(gIDEmpresa);
    const int idCliente = C(z, "IDCLIENTE")->AsInteger();
    if (idCliente == C(dm.CdsConfig, "CLIENTE_PADRAO")->AsInteger()) {
        MessageDlg(QStringLiteral("Não é permitido usar essa forma de pagamento para o cliente padrão!"),
                   mtWarning, mbOK);
        return;
    }
    if (!dm.Dados_Contato(idCliente) || dm.CdsContatos->IsEmpty()) {
        MessageDlg(QStringLiteral("É necessário selecionar o cliente"), mtWarning, mbOK);
        return;
    }
    // The limit holds for what the customer owes by this zelimo: the on-account row this payment merges into
    // counts too.
    Currency naConta = CdsTotalPago.RECEBIDO;
    if (dm.CdsZelimoFP->Locate(QStringLiteral("TIPO_DOCUMENTO"), int(tdOutros)))
        naConta += C(dm.CdsZelimoFP, "VALOR")->AsCurrency();
    // A credit the server could not give was told why; it is no reason to say the limit is exceeded.
    const std::optional<double> limite = RetornaLimiteCredito(idCliente);
    if (!limite) return;
    if (naConta > Moeda(*limite)) {
        MessageDlg(QStringLiteral("O limite de credito do cliente esta sendo excedido."), mtWarning, mbOK);
        return;
    }
    ExigeValorPositivo();
    sVincular = Confirma(cPerguntaVinculado, true) ? QStringLiteral("S") : QStringLiteral("N");
    sFormaPag = tdOutros;
    ActIncluirExecute();
}

void TFrmFecharCupom::ActIncluirExecute() {
    PostaRecebido();
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    TClientDataSet *fp = dm.CdsZelimoFP;
    const int id = IDZelimo();
    const int tipo = sFormaPag;
    const int dec = Decimais();
    const Currency recebido = CdsTotalPago.RECEBIDO;
    const QString campoTipo = QStringLiteral("TIPO_DOCUMENTO");

    // Cash, ticket, on account and PIX keep one row per kind: a new amount replaces the row by the sum.
    const bool funde = tipo != tdPicPay && tipo != tdCartao && fp->Locate(campoTipo, tipo);
    Currency anterior;
    bool anteriorConfirmado = true;
    if (funde) {
        anterior = C(fp, "VALOR")->AsCurrency();
        anteriorConfirmado = C(fp, "CONFIRMADO")->AsString() == QLatin1String("S");
    }
    const Currency valor = recebido + anterior;
    const Currency pago = Moeda(dm.RetornaTotalFormaPafCupom(id)) - anterior + valor;
    const Currency troco =
        Piso0(ArredondaABNT(dec, pago) - ArredondaABNT(dec, C(z, "VALOR_TOTAL")->AsFloat()));
    if (troco > Currency()) {
        if (tipo != tdDinheiro && tipo != tdTicket) {
            MessageDlg(QStringLiteral("Apenas é permitido troco em dinheiro!"), mtWarning, mbOK);
            Abort();
        }
        if (troco > cTrocoMaximo) {
            MessageDlg(QStringLiteral("Valor de troco não pode exceder a R$200,00!"), mtWarning, mbOK);
            Abort();
        }
    }
    if (!z->IsEditing()) z->Edit();
    C(z, "VALOR_TROCO")->SetAsCurrency(troco);
    sTroco = troco.ToDouble();

    // A PIX charge waits for the customer: the zelimo is saved before it, on its own. It asks only for the
    // new amount: what the row held before was charged (and paid) already. Any other payment is saved with
    // the zelimo (its change, and the totals the screen posted when it showed) in one transaction.
    bool confirmado = false;
    std::optional<TTransacao> transacao;
    if (tipo == tdPix) {
        GravaTransacao(z);
        if (!CobraPix(recebido.ToDouble(), confirmado)) return;
    } else {
        transacao.emplace();
    }

    if (funde && fp->Locate(campoTipo, tipo)) fp->Delete();
    fp->Append();
    C(fp, "TIPO_DOCUMENTO")->SetAsInteger(tipo);
    C(fp, "VALOR")->SetAsCurrency(valor);
    C(fp, "VINCULAR")->SetAsString(sVincular);
    C(fp, "DESCRICAO")->SetAsString(DescricaoTipoDocumento(tipo));
    if (tipo == tdDinheiro || tipo == tdTicket) C(fp, "TROCO")->SetAsCurrency(troco);
    // A PIX the customer has paid is no pending payment: clearing the payments must not drop it.
    if (tipo == tdPix && confirmado && anteriorConfirmado)
        C(fp, "CONFIRMADO")->SetAsString(QStringLiteral("S"));
    if (!transacao) {
        GravaTransacao(fp);
    } else if (GravaNaTransacao(fp) && GravaNaTransacao(z)) {
        try {
            transacao->Confirma();
        } catch (...) {
            // A commit that failed (or whose answer was lost) leaves the payments in memory as if saved: they
            // are read again, where the database answers, so that the next payment starts from the stored
            // ones. The booking stores the zelimo's totals itself.
            try {
                AtualizaTotaisFormas();
            } catch (...) {
                // The payment's own failure is the one the operator is told.
            }
            throw;
        }
    } else {
        // The box told why. Both saves go back together; the payments are read again, so that none of
        // this one stays in memory, and the zelimo keeps what it has not written.
        transacao.reset();
        AtualizaTotaisFormas();
        return;
    }

    const Currency pagoAgora = Moeda(dm.RetornaTotalFormaPafCupom(id));
    CdsTotalPago.TATALPAGO = pagoAgora;
    CdsTotalPago.RESTANTE =
        Piso0(ArredondaABNT(dec, C(z, "VALOR_TOTAL")->AsFloat()) - ArredondaABNT(dec, pagoAgora.ToDouble()));
    // The payments as saved: the rows in memory are the table's.
    AtualizaTotaisFormas(false);
    CdsTotalPago.RECEBIDO = CdsTotalPago.RESTANTE;
    MostraTotais();
    FocaRecebido();
    VerificaPagamentoTotal();
}

bool TFrmFecharCupom::CobraPix(double valor, bool &confirmado) {
    TDmVarnel &dm = *DmVarnel;
    confirmado = false;
    if (dm.vPIXONLINE != QLatin1String("S")) {
        if (dm.sChavePix.trimmed().isEmpty()) {
            // Recorded without a QR code: the operator checks the payment himself.
            ShowMessage(QStringLiteral("Chave PIX não configurada!"));
            return true;
        }
        confirmado = GeraQRCodePix(dm.sChavePix, dm.sEstabelecePix, dm.sCidadePix, valor);
        return confirmado;
    }
    TClientDataSet *z = dm.CdsZelimos;
    TFrmPixOnline pix(this);
    pix.sValorPix = valor;
    pix.sIDZelVenda = IDZelimo();
    pix.sNomePagador = C(z, "CLIENTE")->AsString();
    pix.sCPFPagador = C(z, "CNPJCPF")->AsString();
    pix.DuracaoPix = EncodeTime(0, 5, 0, 0);
    ShowModal(pix);
    confirmado = pix.sConfirmado;
    return confirmado;
}

void TFrmFecharCupom::AtualizaTotaisFormas(bool recarrega) {
    TDmVarnel &dm = *DmVarnel;
    TTotalPago &t = CdsTotalPago;
    t.DINHEIRO = t.CREDITO = t.CARNET = t.TICKET = t.CHEQUE = t.OUTROS = Currency();
    if (recarrega || !dm.CdsZelimoFP->Active()) dm.Dados_ZelimoFP(IDZelimo());
    TClientDataSet *fp = dm.CdsZelimoFP;
    for (fp->First(); !fp->Eof(); fp->Next()) {
        const Currency v = C(fp, "VALOR")->AsCurrency();
        switch (C(fp, "TIPO_DOCUMENTO")->AsInteger()) {
        case tdDinheiro:
            t.DINHEIRO += v;
            break;
        case tdPicPay:
            t.CHEQUE += v;
            break;
        case tdCartao:
            t.CREDITO += v;
            break;
        case tdTicket:
            t.TICKET += v;
            break;
        case tdOutros:
            t.OUTROS += v;
            break;
        case tdPix:
            t.CARNET += v;
            break;
        default:
            break;
        }
    }
    fp->First();
    MostraTotais();
    HabilitaDesconto();
}

void TFrmFecharCupom::HabilitaDesconto() {
    TClientDataSet *fp = DmVarnel ? DmVarnel->CdsZelimoFP : nullptr;
    ActDesconto->setEnabled(fp && fp->Active() && fp->IsEmpty());
}

void TFrmFecharCupom::VerificaPagamentoTotal() {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    const int dec = Decimais();
    if (ArredondaABNT(dec, CdsTotalPago.TATALPAGO.ToDouble()) <
        ArredondaABNT(dec, C(z, "VALOR_TOTAL")->AsFloat()))
        return;
    // A zelimo whose save failed is not handed on as paid: the box told why and the screen stays.
    if (!GravaTransacao(z)) return;
    sOK = true;
    Fecha(mrOk);
}

void TFrmFecharCupom::Fecha(int resultado) {
    QMetaObject::invokeMethod(
        this, [this, resultado] { done(resultado); }, Qt::QueuedConnection);
}

// ---- Discount and clearing --------------------------------------------------------------------------------

void TFrmFecharCupom::ActDescontoExecute() {
    HabilitaDesconto();
    if (!ActDesconto->isEnabled()) return;
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    {
        TFrmLiberacao liberacao(this);
        ShowModal(liberacao);
        if (!liberacao.sOk) return;
    }
    TFrmValorFormaPag dialogo(this);
    ShowModal(dialogo);
    if (!dialogo.sOK) Abort();
    const Currency desconto = Moeda(dialogo.sValor);
    if (desconto > C(z, "VALOR")->AsCurrency()) {
        MessageDlg(QStringLiteral("O desconto não pode ser maior que o valor do zelimo!"), mtWarning, mbOK);
        Abort();
    }
    if (desconto > Currency()) {
        if (!z->IsEditing()) z->Edit();
        C(z, "DESCONTO")->SetAsCurrency(desconto);
        C(z, "ACRESCIMO")->SetAsFloat(0);
        const Currency total = C(z, "VALOR")->AsCurrency() - desconto;
        sValorPago = total.ToDouble();
        C(z, "VALOR_TOTAL")->SetAsCurrency(total);
        CdsTotalPago.RESTANTE = total;
        CdsTotalPago.RECEBIDO = total;
        MostraTotais();
    }
    FocaRecebido();
}

void TFrmFecharCupom::ActLimparFormaPagExecute() {
    LimpaFormasPag(true);
    GravaTransacao(DmVarnel->CdsZelimos);
    AtualizaTotaisFormas();
    FocaRecebido();
}

void TFrmFecharCupom::ApagaFormasPag(bool apaga) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    if (apaga) dm.PAFECF->ApagarFormasPagCupom(IDZelimo(), false);
    if (!z->IsEditing()) z->Edit();
    for (const char *campo : {"ACRESCIMO", "DESCONTO", "VALOR_TROCO"})
        C(z, campo)->SetAsFloat(0);
}

void TFrmFecharCupom::LimpaFormasPag(bool apaga) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    const int id = IDZelimo();
    ApagaFormasPag(apaga);
    const Currency itens = Moeda(dm.RetornaTotalCupom(id));
    const Currency pago = Moeda(dm.RetornaTotalFormaPafCupom(id));
    CdsTotalPago.TATALPAGO = pago;
    CdsTotalPago.RESTANTE = Piso0(itens - pago);
    CdsTotalPago.RECEBIDO = CdsTotalPago.RESTANTE;
    if (!z->IsEditing()) z->Edit();
    C(z, "VALOR")->SetAsCurrency(itens);
    C(z, "VALOR_TOTAL")->SetAsCurrency(itens);
}

// ---- Credit on the server ---------------------------------------------------------------------------------

std::optional<double> TFrmFecharCupom::RetornaLimiteCredito(int idCliente) {
    // A server that cannot be connected is told once: the query would only fail again on it.
    try {
        ReconectaServidor();
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: ") +
                    TextoFalhaServidor(e));
        return std::nullopt;
    }
    try {
        if (!gConexaoServidor) throw Exception(cServidorNaoConfigurado);
        TSQLQuery qrySaldo;
        qrySaldo.SQLConnection = gConexaoServidor;
        for (const char *linha :
             {"select c.limite_credito", "  - coalesce((select sum(d.valor) from conta_corrente d",
              "     where d.cod_cliente = c.cod_cliente and d.debito_credito = 'D'), 0)",
              "  + coalesce((select sum(r.valor) from conta_corrente r",
              "     where r.cod_cliente = c.cod_cliente and r.debito_credito = 'C'), 0) as saldo",
              "from cliente c", "where c.cod_cliente = :pCodCliente"})
            qrySaldo.SQL().Add(QString::fromLatin1(linha));
        qrySaldo.ParamByName(QStringLiteral("pCodCliente"))->SetAsInteger(idCliente);
        qrySaldo.Open();
        return qrySaldo.IsEmpty() ? 0 : qrySaldo.FieldByName(QStringLiteral("SALDO"))->AsFloat();
    } catch (const std::exception &e) {
        Aviso(QStringLiteral("Atenção"),
              QStringLiteral(
                  "Houve uma falha ao tentar conectar ao servidor, favor verificar \n\rse o computador "
                  "esta ligado na rede corretamente e se esta feita a \n\rconfiguração com o servidor "
                  "de retaguarda. Falha: ") +
                  TextoFalhaServidor(e));
        return std::nullopt;
    }
}

// ---- Static PIX -------------------------------------------------------------------------------------------

QString TFrmFecharCupom::FormataValorPix(double valor) {
    return FormatFloat(QStringLiteral("0.00"), valor).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString TFrmFecharCupom::CalculaCRC16(const QString &texto) {
    // One byte per character, its low byte: the payload is ASCII, so these are the bytes the QR carries.
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar ch : texto)
        bytes.append(char(ch.unicode() & 0xFF));
    return CRC16CCITT(bytes);
}

QString TFrmFecharCupom::MontaPayloadPix(const QString &chave, const QString &nome, const QString &cidade,
                                         double valor) {
    const QString k = TextoBRCode(chave);
    const QString valorTexto = FormataValorPix(valor);
    QString payload = QStringLiteral("000201");
    payload += CampoEMV(QStringLiteral("26"),
                        QStringLiteral("0014BR.GOV.BCB.PIX") + CampoEMV(QStringLiteral("01"), k));
    payload += QStringLiteral("52040000");
    payload += QStringLiteral("5303986");
    if (valorTexto.toDouble() > 0) payload += CampoEMV(QStringLiteral("54"), valorTexto);
    payload += QStringLiteral("5802BR");
    payload += CampoEMV(QStringLiteral("59"), TextoBRCode(nome));
    payload += CampoEMV(QStringLiteral("60"), TextoBRCode(cidade));
    payload += QStringLiteral("62070503***");
    payload += QStringLiteral("6304");
    return payload + CalculaCRC16(payload);
}

bool TFrmFecharCupom::GeraQRCodePix(const QString &chave, const QString &nome, const QString &cidade,
                                    double valor) {
    TDmVarnel &dm = *DmVarnel;
    const QString payload = MontaPayloadPix(chave, nome, cidade, valor);
    dm.Dados_Empresa(gIDEmpresa);
    TFrmQrCode qr(this);
    qr.xChavePix = payload;
    qr.DefineDados({payload, QString(),
                    QStringLiteral("Empresa: ") + C(dm.CdsEmpresa, "RAZAO_SOCIAL")->AsString(), QString(),
                    QStringLiteral("Valor: ") + FormatFloat(QStringLiteral("0.00"), valor)});
    ShowModal(qr);
    return qr.sOk;
}

// ---- Keys and display -------------------------------------------------------------------------------------

void TFrmFecharCupom::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
    if (focusWidget() != DbRecebido) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        Guard([this] {
            PostaRecebido();
            VerificaPagamentoTotal();
        });
    } else if (key == Qt::Key_Escape) {
        key = 0;
        // The discount not yet saved goes with the pending edits of the zelimo; the totals of the show
        // are written now.
        TClientDataSet *z = DmVarnel->CdsZelimos;
        if (z->IsEditing()) z->Cancel();
        GravaTotaisPendentes();
        sOK = false;
        Fecha(mrCancel);
    }
}

// ---- Customer identification ----------------------------------------------------------------------------

void TFrmFecharCupom::ActIdentificaClienteExecute() {
    TDmVarnel *dm = DmVarnel;
    TClientDataSet *z = dm->CdsZelimos;
    if (!z->Active() || z->IsEmpty()) return;
    const int id = IDZelimo();
    AbreFormModal<TFrmIdenticaCliente>(this);
    dm->Dados_Zelimo(id, 0);
    dm->Dados_ZelimoItens(id);
}

void TFrmFecharCupom::FormKeyPress(QChar &key) {
    if (focusWidget() != DbRecebido) EnterParaTab(this, key);
}

void TFrmFecharCupom::MostraTotais() {
    const QString m = Mascara();
    const auto mostra = [&m](QLabel *l, Currency v) { l->setText(FormatFloat(m, v.ToDouble())); };
    TClientDataSet *z = DmVarnel && DmVarnel->CdsZelimos->Active() && !DmVarnel->CdsZelimos->IsEmpty()
                            ? DmVarnel->CdsZelimos
                            : nullptr;
    mostra(LbValorTotal, z ? C(z, "VALOR_TOTAL")->AsCurrency() : Currency());
    mostra(LbTroco, z ? C(z, "VALOR_TROCO")->AsCurrency() : Currency());
    mostra(LbDesconto, z ? C(z, "DESCONTO")->AsCurrency() : Currency());
    mostra(LbPago, CdsTotalPago.TATALPAGO);
    mostra(LbFalta, CdsTotalPago.RESTANTE);
    mostra(LbDinheiro, CdsTotalPago.DINHEIRO);
    mostra(LbCredito, CdsTotalPago.CREDITO);
    mostra(LbCarnet, CdsTotalPago.CARNET);
    mostra(LbTicket, CdsTotalPago.TICKET);
    mostra(LbCheque, CdsTotalPago.CHEQUE);
    mostra(LbOutros, CdsTotalPago.OUTROS);
    // The typed amount as the amount fields show it, with the till's decimals.
    const int dec = Decimais();
    DbRecebido->setText(
        FormatFloat(dec > 0 ? QStringLiteral(",0.") + QString(dec, QLatin1Char('0')) : QStringLiteral(",0"),
                    CdsTotalPago.RECEBIDO.ToDouble()));
}

void TFrmFecharCupom::FocaRecebido() {
    DbRecebido->setFocus();
    DbRecebido->selectAll();
}

int TFrmFecharCupom::IDZelimo() const {
    TClientDataSet *z = DmVarnel->CdsZelimos;
    return z->Active() && !z->IsEmpty() ? C(z, "ID")->AsInteger() : 0;
}

int TFrmFecharCupom::Decimais() const {
    return DmVarnel && DmVarnel->PAFECF ? DmVarnel->PAFECF->gDecimais : 2;
}

QString TFrmFecharCupom::Mascara() const {
    const QString m = DmVarnel && DmVarnel->PAFECF ? DmVarnel->PAFECF->gMascaraDec : QString();
    return m.isEmpty() ? QStringLiteral("###,###,###,##0.00") : m;
}
