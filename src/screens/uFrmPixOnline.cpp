/*
 * Takes payment of a sale by PIX: it creates a charge at the provider, shows its QR code and waits
 * until it is paid, runs out of time or is abandoned. FormShow starts TimerGerar, whose one tick
 * loads the settings and calls CriaCobranca; after that Timer counts down and TimerVerificar polls
 * the provider. Conclui ends a paid charge and Encerra an unpaid one. FOcupado marks a provider
 * call in progress, during which requests to end are parked in FFechaPendente or FExpirouPendente.
 * The amount, sale and payer must be set before the window shows; sConfirmado holds the outcome.
 */
#include "uFrmPixOnline.h"

#include "Dialogs.h"
#include "EventGuard.h"
#include "Forms.h"
#include "ImpressaoDocumento.h"
#include "SqlExpr.h"
#include "uControlesTela.h"
#include "uDmAcBr.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFrmQrCode.h"
#include "uLibrary.h"
#include "uPixConfiguracao.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The timer is returned stopped, with its interval in milliseconds, and belongs to pai.
QTimer *Temporizador(const char *nome, int intervalo, QObject *pai) {
    auto *t = new QTimer(pai);
    t->setObjectName(QLatin1String(nome));
    t->setInterval(intervalo);
    return t;
}

// The group's layout reparents conteudo, so a widget created as a child of the window ends up
// owned by the group.
QGroupBox *Grupo(const QString &titulo, QWidget *conteudo, QWidget *pai) {
    auto *g = new QGroupBox(titulo, pai);
    auto *l = new QVBoxLayout(g);
    l->addWidget(conteudo);
    return g;
}

QLabel *Painel(const char *nome, const QString &texto, int pontos, QWidget *pai) {
    auto *p = new QLabel(texto, pai);
    p->setObjectName(QLatin1String(nome));
    p->setAlignment(Qt::AlignCenter);
    QFont f = p->font();
    f.setPointSize(pontos);
    f.setBold(true);
    p->setFont(f);
    return p;
}

} // namespace

TFrmPixOnline::TFrmPixOnline(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmPixOnline"));
    setWindowTitle(QStringLiteral("Pagamento com PIX Online"));
    KeyPreview = false;

    pnFluxoStatus = Painel("pnFluxoStatus", QStringLiteral("Pagamento com PIX"), 14, this);
    pnFluxoStatus->setMinimumHeight(48);
    pnFluxoTotalStr = Painel("pnFluxoTotalStr", QStringLiteral("R$ ....."), 16, this);
    Label_Time = Painel("Label_Time", QStringLiteral("00:00"), 14, this);
    auto *tempo = new QWidget(this);
    auto *linhaTempo = new QHBoxLayout(tempo);
    linhaTempo->addWidget(new QLabel(QStringLiteral("Tempo restante:"), tempo));
    linhaTempo->addWidget(Label_Time);
    linhaTempo->addStretch();
    SpbImprimir = new QPushButton(QStringLiteral("Imprimir"), tempo);
    SpbImprimir->setObjectName(QStringLiteral("SpbImprimir"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one by accident.
    SpbImprimir->setAutoDefault(false);
    linhaTempo->addWidget(SpbImprimir);

    pnFluxoQRCode = new QWidget(this);
    pnFluxoQRCode->setObjectName(QStringLiteral("pnFluxoQRCode"));
    imFluxoQRCode = new TQuadroQRCode(pnFluxoQRCode);
    imFluxoQRCode->setObjectName(QStringLiteral("imFluxoQRCode"));
    (new QVBoxLayout(pnFluxoQRCode))->addWidget(imFluxoQRCode);

    pnFluxoCopiaECola = new QWidget(this);
    pnFluxoCopiaECola->setObjectName(QStringLiteral("pnFluxoCopiaECola"));
    edFluxoCopiaECola = new QLineEdit(pnFluxoCopiaECola);
    edFluxoCopiaECola->setObjectName(QStringLiteral("edFluxoCopiaECola"));
    edFluxoCopiaECola->setReadOnly(true);
    btFluxoCopiaECola = new QPushButton(QStringLiteral("Copiar"), pnFluxoCopiaECola);
    btFluxoCopiaECola->setObjectName(QStringLiteral("btFluxoCopiaECola"));
    btFluxoCopiaECola->setAutoDefault(false);
    auto *copia = new QVBoxLayout(pnFluxoCopiaECola);
    copia->addWidget(new QLabel(QStringLiteral("PIX Copia e Cola"), pnFluxoCopiaECola));
    auto *linhaCopia = new QHBoxLayout;
    linhaCopia->addWidget(edFluxoCopiaECola, 1);
    linhaCopia->addWidget(btFluxoCopiaECola);
    copia->addLayout(linhaCopia);
    // The window takes its size when it shows, before the charge exists: the panel's room is kept, so the QR
    // code keeps its size when the panel comes.
    QSizePolicy reserva = pnFluxoCopiaECola->sizePolicy();
    reserva.setRetainSizeWhenHidden(true);
    pnFluxoCopiaECola->setSizePolicy(reserva);
    pnFluxoCopiaECola->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grupo(QStringLiteral("Status"), pnFluxoStatus, this));
    layout->addWidget(Grupo(QStringLiteral("TOTAL"), pnFluxoTotalStr, this));
    layout->addWidget(tempo);
    layout->addWidget(pnFluxoQRCode, 1);
    layout->addWidget(pnFluxoCopiaECola);
    MostraStatus(QStringLiteral("Pagamento com PIX"), QStringLiteral("#151B54"));

    // The first tick comes half a second after the window shows, which gives it time to paint
    // before the settings and the provider are called. The others are the poll, every 5 s, and the
    // countdown, every second.
    TimerGerar = Temporizador("TimerGerar", 500, this);
    TimerVerificar = Temporizador("TimerVerificar", 5000, this);
    Timer = Temporizador("Timer", 1000, this);
    GuardedConnect(TimerGerar, &QTimer::timeout, this, [this] { TimerGerarTimer(); });
    GuardedConnect(TimerVerificar, &QTimer::timeout, this, [this] { TimerVerificarTimer(); });
    GuardedConnect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    GuardedConnect(btFluxoCopiaECola, &QPushButton::clicked, this, [this] { btFluxoCopiaEColaClick(); });
    GuardedConnect(SpbImprimir, &QPushButton::clicked, this, [this] { SpbImprimirClick(); });
    sConfirmado = false;
}

TFrmPixOnline::~TFrmPixOnline() = default;

void TFrmPixOnline::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // A restored window also gets a show event; FormShow on that one would reset the countdown and
    // start TimerGerar again, which would create a second charge.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmPixOnline::FormShow() {
    // DuracaoPix is a fraction of a day and FTimeEnd the milliseconds left, not a time of day:
    // five minutes would be 5/1440, which gives 300000. Rounding is needed because such fractions
    // are not exact in binary. The countdown itself starts once a charge exists.
    FTimeEnd = qRound64(DuracaoPix * 86400000.0);
    TimerGerar->start();
}

// ---- Creation ----------------------------------------------------------------------------------------------

void TFrmPixOnline::TimerGerarTimer() {
    // Stopped before anything else, because the message boxes below run the event loop and another
    // tick would begin the creation again.
    TimerGerar->stop();
    // The provider's settings live on the integration server: out of reach, no charge can be made, and the
    // operator is told so once; the sale goes on another way.
    bool configurado = false;
    try {
        configurado = DmVarnel->LerConfiguracaoPIX();
    } catch (const std::exception &e) {
        ShowMessage(TextoFalhaServidor(e));
        sConfirmado = false;
        // Closing leads to reject(); with no TxID yet there is no charge to remove, so the window
        // simply goes.
        close();
        return;
    }
    if (!configurado) {
        ShowMessage(QStringLiteral("Não foi localiozado configuração para o PIX online"));
        sConfirmado = false;
        close();
        return;
    }
    DmAcBr->ConfigurarACBrPSPs();
    DmAcBr->ConfigurarACBrPIXCD();
    // The component belongs to DmAcBr, not to this window, so data left in it by an earlier charge
    // is dropped once the provider is configured.
    DmAcBr->ACBrPixCD1.Clear();
    fFluxoDados.Total = sValorPix;
    pnFluxoTotalStr->setText(QStringLiteral("R$ ") + FormatFloat(QStringLiteral("#,##0.00"), sValorPix));
    CriaCobranca();
}

// Fills in the request, sends it and, on success, stores the charge, shows it and starts the two
// timers. A refusal is told and leaves the window open without timers; an exception closes it.
// FOcupado covers the provider call and has to be cleared on each of these paths, or the window
// could no longer be closed.
void TFrmPixOnline::CriaCobranca() {
    TACBrPixCD &pix = DmAcBr->ACBrPixCD1;
    FOcupado = true;
    try {
        TPixCobSolicitada &cob = pix.CobSolicitada;
        cob.Clear();
        cob.Chave = pix.PSP ? pix.PSP->ChavePIX : QString();
        cob.Expiracao = gCobExpiracao;
        QString digitos;
        for (const QChar c : sCPFPagador)
            if (c.isDigit()) digitos += c;
        // The payer is sent only when there are both a document and a name. The document has been
        // cut to its digits: up to 11 go out as a CPF, more as a CNPJ, which has 14.
        if (!digitos.isEmpty() && !sNomePagador.trimmed().isEmpty()) {
            cob.DevedorNome = sNomePagador.trimmed();
            (digitos.size() <= 11 ? cob.DevedorCPF : cob.DevedorCNPJ) = digitos;
        }
        // Only this provider gets an order_ref, made from the current time to the second; in this
        // format mm is the month and nn the minutes.
        if (pix.PSP == &DmAcBr->ACBrPSPShipay1)
            cob.InfoAdicionais.append(
                {QStringLiteral("order_ref"), FormatDateTime(QStringLiteral("yymmddhhnnss"), Now())});
        cob.Valor = sValorPix;

        if (pix.CriarCobrancaImediata()) {
            // Once TxID is set, EmAndamento() is true: an exception in the lines that follow still
            // leads to Encerra, which removes the charge at the provider.
            fFluxoDados.TxID = pix.CobGerada.TxId;
            fFluxoDados.QRCode = pix.CobGerada.PixCopiaECola.trimmed();
            // When the provider sends no ready text for the QR code, it is built from the charge's
            // location.
            if (fFluxoDados.QRCode.isEmpty()) fFluxoDados.QRCode = pix.GerarQRCodeDinamico(pix.CobGerada.Location);
            sDataHoraCria = Now();
            fFluxoDados.EmErro = false;
            // A charge that comes back without a status is taken as active; otherwise
            // AtualizaPaineis would keep the QR code hidden, as it shows it for stcATIVA alone.
            AtualizaStatus(pix.CobGerada.Status == stcNENHUM ? int(stcATIVA) : int(pix.CobGerada.Status));
            edFluxoCopiaECola->setText(fFluxoDados.QRCode);
            // FImagem is kept for SpbImprimirClick; the frame on screen gets a separate image,
            // made with a second argument of 1.
            FImagem = TFrmQrCode::ImagemQRCode(fFluxoDados.QRCode);
            imFluxoQRCode->DefineCodigo(TFrmQrCode::ImagemQRCode(fFluxoDados.QRCode, 1));
            // The countdown starts with the charge in hand, so the time spent creating it is not
            // taken from the payer.
            Timer->start();
            TimerVerificar->start();
            FOcupado = false;
        } else {
            FOcupado = false;
            fFluxoDados.EmErro = true;
            ShowMessage(QStringLiteral("Erro ao criar cobrança: \r\n") + pix.Problema.Texto());
        }
    } catch (const std::exception &e) {
        // Has to come before close(): with FOcupado still set, reject() would only park the
        // request and the window would stay open.
        FOcupado = false;
        sConfirmado = false;
        ShowMessage(QStringLiteral("Erro ao realizar cobrança PIX: \r\n") + TextoErro(e));
        close(); // a charge already created is removed on the way out
        return;
    }
    // A close asked for during the call was parked by reject(). Encerra now carries it out and
    // removes the charge just created, if there is one.
    if (FFechaPendente) Encerra(false);
}

// ---- Countdown and poll ------------------------------------------------------------------------------------

void TFrmPixOnline::TimerTimer() {
    if (FEncerrado) return;
    // The amount taken off is the timer's own interval, so the two have to change together.
    FTimeEnd -= 1000;
    // The floor at zero keeps a negative remainder off the screen. With 299000 ms left this gives
    // 299 s, shown as "04:59".
    const qint64 segundos = qMax<qint64>(0, FTimeEnd) / 1000;
    Label_Time->setText(QStringLiteral("%1:%2")
                            .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
                            .arg(segundos % 60, 2, 10, QLatin1Char('0')));
    // The timer stops first, so the expiry is raised once. If a poll is in progress Encerra only
    // notes it, and TimerVerificarTimer picks it up when the answer is back.
    if (FTimeEnd <= 0) {
        Timer->stop();
        Encerra(true);
    }
}

void TFrmPixOnline::TimerVerificarTimer() {
    if (FOcupado || FEncerrado) return;
    // Stopped for the length of the query, so a slow answer or an open message does not pile up
    // polls. The restart at the end puts the next poll 5 s after this one finished, not after it
    // began.
    TimerVerificar->stop();
    FOcupado = true;
    ConsultaCobranca();
    FOcupado = false;
    if (FEncerrado) return;
    // Paid is what the charge's status says.
    if (fFluxoDados.StatusCobranca == stcCONCLUIDA) {
        // Looked at before the parked requests: a payment found by this query wins over an expiry
        // or a close that arrived while it ran.
        Conclui();
        return;
    }
    if (FExpirouPendente || FFechaPendente) {
        // When both requests were parked the expiry prevails, and the charge is recorded as
        // EXPIRADA.
        Encerra(FExpirouPendente);
        return;
    }
    TimerVerificar->start();
}

// Leaves its result in fFluxoDados instead of returning it. An exception changes no status there,
// so the last known one stands and TimerVerificarTimer goes on polling.
void TFrmPixOnline::ConsultaCobranca() {
    if (fFluxoDados.TxID.isEmpty()) {
        ShowMessage(QStringLiteral("Nenhum TxID para ser consultado"));
        return;
    }
    try {
        TACBrPixCD &pix = DmAcBr->ACBrPixCD1;
        if (!pix.ConsultarCobrancaImediata(fFluxoDados.TxID)) {
            fFluxoDados.EmErro = true;
            // The poll runs every 5 s: the same refusal is told once, and again only when it changes; the
            // status panel says "ERRO AO CONSULTAR" meanwhile.
            const QString falha = QStringLiteral("Erro ao consultar cobrança\r\n") + pix.Problema.Title +
                                  QStringLiteral("\r\n") + pix.Problema.Detail;
            if (falha != FFalhaConsulta) {
                FFalhaConsulta = falha;
                ShowMessage(falha);
            }
        } else {
            fFluxoDados.EmErro = false;
            FFalhaConsulta.clear();
            // The end-to-end id comes from the first payment of the charge and is printed on the
            // receipt as "Identificação".
            if (!pix.CobCompleta.Pix.isEmpty()) fFluxoDados.E2E = pix.CobCompleta.Pix.first().EndToEndId;
        }
        // Also reached after a refusal, where EmErro makes AtualizaStatus show the error and
        // ignore the status passed here.
        AtualizaStatus(pix.CobCompleta.Status);
    } catch (const std::exception &) {
        // The next poll tries again.
    }
}

// In error, StatusCobranca keeps its last value: a failed query says nothing about the charge, and
// an active one keeps its QR code on screen. Otherwise the status is stored before AtualizaPaineis
// runs, because the panels depend on it.
void TFrmPixOnline::AtualizaStatus(int status) {
    if (fFluxoDados.EmErro) {
        MostraStatus(QStringLiteral("ERRO AO CONSULTAR"), QStringLiteral("#FF0000"));
        AtualizaPaineis();
        return;
    }
    fFluxoDados.StatusCobranca = status;
    AtualizaPaineis();
    switch (status) {
    case stcATIVA: MostraStatus(QStringLiteral("AGUARDANDO PAGAMENTO"), QStringLiteral("#E3DA1A")); break;
    case stcCONCLUIDA: MostraStatus(QStringLiteral("PAGAMENTO FINALIZADO"), QStringLiteral("#1FE309")); break;
    case stcREMOVIDA_PELO_USUARIO_RECEBEDOR:
        MostraStatus(QStringLiteral("PAGAMENTO CANCELADO"), QStringLiteral("#EA0006"));
        break;
    case stcREMOVIDA_PELO_PSP: MostraStatus(QStringLiteral("CANCELADO PELO PSP"), QStringLiteral("#EA0006")); break;
    default:
        MostraStatus(QStringLiteral("VENDENDO"), QApplication::palette().color(QPalette::Highlight).name());
        break;
    }
}

// The QR code and its text are shown only for an active charge, so one that is paid or removed is
// no longer offered for payment.
void TFrmPixOnline::AtualizaPaineis() {
    const bool ativa = fFluxoDados.StatusCobranca == stcATIVA;
    pnFluxoQRCode->setVisible(ativa);
    pnFluxoCopiaECola->setVisible(ativa);
}

void TFrmPixOnline::MostraStatus(const QString &texto, const QString &cor) {
    pnFluxoStatus->setText(texto);
    pnFluxoStatus->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; }").arg(cor));
}

// ---- The end -----------------------------------------------------------------------------------------------

bool TFrmPixOnline::EmAndamento() const {
    // A TxID means that a charge was created at the provider; until FEncerrado is set, leaving the
    // window has to go through Encerra.
    return !FEncerrado && !fFluxoDados.TxID.isEmpty();
}

// Keeps the window from closing over a charge that could still be paid. A call in progress
// postpones the close, an open charge goes to Encerra, which closes the window itself, and
// otherwise the base class closes it at once.
void TFrmPixOnline::reject() {
    if (FOcupado) {
        // The window closes once the provider call in flight is back.
        FFechaPendente = true;
        return;
    }
    if (EmAndamento()) {
        Encerra(false);
        return;
    }
    TFrmPadrao::reject();
}

// Ends the charge and closes the window, unless a last query finds it paid, in which case the sale
// is completed even after an expiry or a close. The argument decides which request is parked
// during a call and whether EXPIRADA is recorded; a charge the operator abandons gets no record.
void TFrmPixOnline::Encerra(bool expirou) {
    if (FEncerrado) return;
    if (FOcupado) {
        (expirou ? FExpirouPendente : FFechaPendente) = true;
        return;
    }
    TimerGerar->stop();
    TimerVerificar->stop();
    Timer->stop();
    if (!fFluxoDados.TxID.isEmpty() && fFluxoDados.StatusCobranca != stcCONCLUIDA) {
        TACBrPixCD &pix = DmAcBr->ACBrPixCD1;
        FOcupado = true;
        // A payment that came in after the last poll completes the sale; otherwise the charge is removed at
        // the provider, so that it cannot be paid once the sale has moved on.
        bool pago = false, removida = false;
        QString falha;
        try {
            if (pix.ConsultarCobrancaImediata(fFluxoDados.TxID)) {
                pago = pix.CobCompleta.Status == stcCONCLUIDA;
                // A charge already removed, by the receiver or by the provider, needs no second
                // removal.
                removida = pix.CobCompleta.Status == stcREMOVIDA_PELO_USUARIO_RECEBEDOR ||
                           pix.CobCompleta.Status == stcREMOVIDA_PELO_PSP;
                if (pago && !pix.CobCompleta.Pix.isEmpty()) fFluxoDados.E2E = pix.CobCompleta.Pix.first().EndToEndId;
            }
        } catch (const std::exception &) {
            // The removal below still goes out.
        }
        // If the query failed both flags are still false, and the removal is tried without knowing
        // the status. Its answer is checked for stcCONCLUIDA as well, since a payment can arrive
        // between the two calls.
        if (!pago && !removida) {
            try {
                if (pix.RemoverCobrancaImediata(fFluxoDados.TxID))
                    pago = pix.CobCompleta.Status == stcCONCLUIDA;
                else
                    falha = pix.Problema.Title + QStringLiteral("\r\n") + pix.Problema.Detail;
            } catch (const std::exception &e) {
                falha = TextoErro(e);
            }
        }
        FOcupado = false;
        if (pago) {
            // An earlier failed poll may have left EmErro set; AtualizaStatus would then show the
            // error and not store the paid status.
            fFluxoDados.EmErro = false;
            AtualizaStatus(stcCONCLUIDA);
            Conclui();
            return;
        }
        // A failed removal is told but does not hold the window: it closes as unpaid all the same.
        if (!falha.isEmpty())
            ShowMessage(QStringLiteral("Não foi possível cancelar a cobrança PIX no PSP; ela expira sozinha.\r\n") +
                        falha);
    }
    // From here the countdown, the poll and a further Encerra return at once.
    FEncerrado = true;
    if (expirou) GravaStatusCobranca(fFluxoDados.TxID, QStringLiteral("EXPIRADA"));
    sConfirmado = false;
    TFrmPadrao::reject();
}

// Reached from the poll or from Encerra, in both cases with the charge reported as paid. Neither a
// failed record nor a failed receipt stops the sale from being confirmed.
void TFrmPixOnline::Conclui() {
    TimerGerar->stop();
    TimerVerificar->stop();
    Timer->stop();
    FEncerrado = true;
    // This is the till's clock when the payment was noticed, not the provider's time of payment.
    // It must be set before the record and the receipt, which both read it.
    sDataHoraPaga = Now();
    Sleep(1000);
    GravaStatusCobranca(fFluxoDados.TxID, QStringLiteral("CONCLUIDA"));
    try {
        ImprimeDocumento(ModeloRecibo().Prepara(), DmVarnel->sImpressoraPadrao);
    } catch (const std::exception &e) {
        // The charge is paid and recorded: the sale goes on without the receipt.
        ShowMessage(QStringLiteral("Pagamento PIX recebido, mas o recibo não foi impresso.\r\n") + TextoErro(e));
    }
    // The one place where sConfirmado becomes true; the other ways out set it to false or leave it
    // so.
    sConfirmado = true;
    done(QDialog::Accepted);
}

// Adds a row for a charge that has ended, as CONCLUIDA or EXPIRADA; it does not update an earlier
// one. Database errors are told and not passed on, so that Conclui and Encerra can still close the
// window.
void TFrmPixOnline::GravaStatusCobranca(const QString &txid, const QString &status) {
    try {
        TSQLQuery q;
        q.SQLConnection = gConexaoPrincipal;
        q.SQL().Add(QStringLiteral("insert into PIX_PAGAMENTO (ID, IDZELIMO, DATA_HORA, DATA_HORA_PAG, VALOR_PAGO, "
                                   "TIPO_COBRANCA, STATUS_COBRANCA, TXTID)"));
        q.SQL().Add(QStringLiteral("values (gen_id(PIX_PAGAMENTO_ID, 1), :pIDZELIMO, :pDATA_HORA, :pDATA_HORA_PAG, "
                                   ":pVALOR_PAGO, 'PIX ONLINE', :pSTATUS, :pTXTID)"));
        // Stored to the second, as the statement's text form carried them.
        const auto segundos = [](TDateTime dt) {
            // Building the time from three parts sets the milliseconds to zero: 10:20:30.456 is
            // stored as 10:20:30.
            QDateTime d = DateTimeToQDateTime(dt);
            d.setTime(QTime(d.time().hour(), d.time().minute(), d.time().second()));
            return d;
        };
        q.ParamByName(QStringLiteral("pIDZELIMO"))->SetValue(sIDZelVenda);
        q.ParamByName(QStringLiteral("pDATA_HORA"))->SetValue(segundos(sDataHoraCria));
        q.ParamByName(QStringLiteral("pDATA_HORA_PAG"))->SetValue(segundos(sDataHoraPaga));
        // Going through text with two decimals rounds the amount to cents: 10.456 becomes "10.46"
        // and then 10.46.
        q.ParamByName(QStringLiteral("pVALOR_PAGO"))->SetValue(QString::number(sValorPix, 'f', 2).toDouble());
        q.ParamByName(QStringLiteral("pSTATUS"))->SetValue(status);
        q.ParamByName(QStringLiteral("pTXTID"))->SetValue(txid);
        q.ExecSQL();
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Erro ao gravar status da cobrança.\r\n") + TextoErro(e));
    }
}

// ---- Buttons and the receipt -------------------------------------------------------------------------------

void TFrmPixOnline::btFluxoCopiaEColaClick() {
    QGuiApplication::clipboard()->setText(edFluxoCopiaECola->text().trimmed());
}

void TFrmPixOnline::SpbImprimirClick() {
    // The button can be pressed before the charge exists, when there is no image to print yet.
    if (FImagem.isNull()) return;
    ImprimeDocumento(TFrmQrCode::ModeloImpressao(FImagem).Prepara(), DmVarnel->sImpressoraPadrao);
}

// Each name in brackets is answered by OnGetValue below, so a new item with a variable needs a
// branch there too. It relies on Conclui having set the payment time.
TRelatorio TFrmPixOnline::ModeloRecibo() const {
    TRelatorio r;
    // With 3 mm margins on each side, the 72 x 102 mm page leaves 66 x 96 mm to print on.
    r.Pagina.LarguraMm = 72;
    r.Pagina.AlturaMm = 102;
    r.Pagina.MargemEsquerdaMm = r.Pagina.MargemDireitaMm = r.Pagina.MargemTopoMm = r.Pagina.MargemBaseMm = 3;
    TFonteRelatorio titulo;
    titulo.Tamanho = 10;
    titulo.Negrito = true;
    TFonteRelatorio negrito;
    negrito.Negrito = true;
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Recibo"))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Recibo de pagamento (PIX)"), titulo, TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[valor]"), titulo, TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("ID/Transação:"), negrito))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[transacao]")))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Identificação:"), negrito))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[identificado]")))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Pagador:"), negrito))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[nomepagador]")))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[cpfpagador]")))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[datapagamento]")))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[valorpago]")));
    r.AdicionaBanda(TTipoBanda::Rodape, QStringLiteral("Rodape")).Adiciona(TItemRelatorio::Regua());
    // The amount at the top is the total's text as shown in the window, with its currency sign;
    // [valorpago] formats sValorPix again as a plain number.
    const QString valor = pnFluxoTotalStr->text();
    const TFluxoPagtoDados fluxo = fFluxoDados;
    const QString nome = sNomePagador, cpf = sCPFPagador;
    const TDateTime paga = sDataHoraPaga;
    const double pago = sValorPix;
    // The values are copied into locals first, so the function captures those copies and not the
    // window: the report does not depend on the window still being there. An unknown name gets an
    // invalid QVariant.
    r.OnGetValue = [=](const QString &nomeVariavel) -> QVariant {
        if (nomeVariavel == QLatin1String("valor")) return valor;
        if (nomeVariavel == QLatin1String("transacao")) return fluxo.TxID;
        if (nomeVariavel == QLatin1String("identificado")) return fluxo.E2E;
        if (nomeVariavel == QLatin1String("nomepagador")) return nome;
        if (nomeVariavel == QLatin1String("cpfpagador")) return cpf;
        if (nomeVariavel == QLatin1String("datapagamento"))
            return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), paga);
        if (nomeVariavel == QLatin1String("valorpago")) return FormatFloat(QStringLiteral("0.00"), pago);
        return QVariant();
    };
    return r;
}
