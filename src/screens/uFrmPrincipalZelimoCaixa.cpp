// The cash commands of the main window: opening, closing with its report, supply, withdrawal, the closing
// slip and the order-entry screen.
#include "uFrmPrincipalZelimo.h"

#include "DBClient.h"
#include "Forms.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uFrmAbreCaixa.h"
#include "uFrmEmiZelimo.h"
#include "uFrmLiberacao.h"
#include "uFrmSupSangria.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uRelatoriosCaixa.h"
#include "uRelFechamentoCaixa.h"
#include "uSessaoCaixa.h"

#include <QLineEdit>
#include <QRandomGenerator>

namespace {

const QString kSemCaixa = QStringLiteral("Não há caixa aberto para realização do procedimento!");
const QString kOutroOperador = QStringLiteral("Operador atual difere do operador do caixa aberto!");
const QString kDataDifere =
    QStringLiteral("A Data do caixa aberto não conhecide com a data atual do sistema. Verfique!");
const QString kSoConsultas = QStringLiteral("Sistema habilitado apenas para consultas!");

// What MOTIVO_SANGRIA holds.
constexpr int kTamanhoMotivo = 200;
constexpr int kMinimoMotivo = 15;

void Informa(const QString &texto) {
    MessageDlg(texto, mtInformation, mbOK);
}
void Adverte(const QString &texto) {
    MessageDlg(texto, mtWarning, mbOK);
}

TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// A slip the printer did not take: the operator is told why (a till without a printer once); the cash
// operation itself goes on.
void ConfereImpressao(bool impresso, TFuncoesPAF &paf) {
    if (!impresso) paf.AvisaFalhaImpressao();
}

// The session's row as the database holds it now (inside the running transaction).
bool SessaoFechada(int idCaixa) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select fechado from caixa where id = :pID"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(idCaixa);
    q.Open();
    return !q.IsEmpty() && q.Fields(0)->AsString() == QLatin1String("S");
}

// The withdrawal the closing of the session booked (the amount typed in its closing dialog): booked last, in
// the transaction that closes the session, so the last withdrawal of a closed session; 0 while it is open.
double SangriaFechamento(int idCaixa) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select first 1 m.valor from caixa_mov m inner join caixa c on c.id = m.id_caixa "
                               "where m.id_caixa = :pID and c.fechado = 'S' and m.historico = 'SANGRIA DE "
                               "CAIXA' and m.dc = 'D' and coalesce(m.idzelimo, 0) = 0 order by m.id desc"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(idCaixa);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsFloat();
}

} // namespace

// ---- Shared checks -------------------------------------------------------------------------------------

void TFrmPrincipalZelimo::VerificaSessaoDoOperador(QString &nomeOperador, double &dataCaixa) {
    if (!DmVarnel->VerificaCaixaAberto(nomeOperador, dataCaixa)) {
        Informa(kSemCaixa);
        Abort();
    }
    if (Trim(nomeOperador) != Trim(FPAF->gOperador)) {
        Adverte(kOutroOperador);
        Abort();
    }
}

QString TFrmPrincipalZelimo::NomeAutorizador(const QString &login) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select nome_usuario from usuarios where usuario = :pUsuario"));
    q.ParamByName(QStringLiteral("pUsuario"))->SetAsString(UpperCase(login));
    q.Open();
    return q.IsEmpty() ? login : q.Fields(0)->AsString();
}

bool TFrmPrincipalZelimo::GravaMovimentoCaixa(const QString &historico, const QString &dc, double valor,
                                              const QString &motivo) {
    DmVarnel->Dados_CaixaMov(0);
    TClientDataSet *mov = DmVarnel->CdsCaixaMov;
    mov->Append();
    Campo(mov, "HISTORICO")->SetAsString(historico);
    Campo(mov, "ORIGEM")->SetAsString(QStringLiteral("MOVIMENTO"));
    Campo(mov, "DC")->SetAsString(dc);
    Campo(mov, "VALOR")->SetAsCurrency(Currency::FromDouble(valor));
    if (!motivo.isEmpty()) Campo(mov, "MOTIVO_SANGRIA")->SetAsString(motivo);
    return GravaTransacao(mov);
}

// ---- Order-entry screen --------------------------------------------------------------------------------

void TFrmPrincipalZelimo::btVendasClick() {
    QString nome;
    double data = 0;
    VerificaSessaoDoOperador(nome, data);
    if (DataAtual() > DateOf(data)) {
        Adverte(kDataDifere);
        Abort();
    }
    if (!DmVarnel->Dados_Caixa(data, true)) return;
    if (!FPAF->sControleECFAtivo) {
        Adverte(kSoConsultas);
        return;
    }
    if (DmVarnel->vTelaTouch == QLatin1String("S"))
        AbreFormModal<TFrmEmiZelimoTouch>();
    else
        AbreFormModal<TFrmEmiZelimo>();
}

// ---- Supply and withdrawal -----------------------------------------------------------------------------

void TFrmPrincipalZelimo::btSuprimentoClick() {
    MovimentoSuprimentoSangria(false);
}

void TFrmPrincipalZelimo::btSangriaClick() {
    MovimentoSuprimentoSangria(true);
}

void TFrmPrincipalZelimo::MovimentoSuprimentoSangria(bool sangria) {
    QString nome;
    double data = 0;
    VerificaSessaoDoOperador(nome, data);
    // The movement goes to the till's open session whatever its day: a session kept open past midnight takes
    // the withdrawals of the night.
    if (!DmVarnel->Dados_Caixa(data, true)) return;
    if (!FPAF->sControleECFAtivo) {
        Adverte(kSoConsultas);
        return;
    }
    if (!FPAF->VerificaJornadaFiscal()) {
        Adverte(QStringLiteral("É necessário abrir a jornada fiscal!!!"));
        Abort();
    }
    QString login;
    {
        TFrmLiberacao liberacao;
        liberacao.sOk = false;
        ShowModal(liberacao);
        login = liberacao.EdtUsuario ? liberacao.EdtUsuario->text() : QString();
        if (!liberacao.sOk) return;
    }
    double valor = 0;
    {
        TFrmSupSangria valorForm;
        valorForm.sTextoLabel =
            sangria ? QStringLiteral("Sangria no ECF") : QStringLiteral("Suprimento no ECF");
        valorForm.vOk = false;
        ShowModal(valorForm);
        valor = valorForm.vOk ? valorForm.sValor : 0;
    }
    if (valor <= 0) return;
    QString motivo;
    if (sangria && FPAF->gMotRetirada) {
        motivo = DmVarnel->vTelaTouch == QLatin1String("S")
                     ? QStringLiteral("Retirada padrão")
                     : InputBox(QStringLiteral("Motivo da retiada"), QStringLiteral("Informe o motivo"),
                                QString());
        if (Trim(motivo).isEmpty()) {
            ShowMessage(QStringLiteral("É necessário informar o motivo da retirada!"));
            Abort();
        }
        if (Trim(motivo).length() < kMinimoMotivo) {
            ShowMessage(QStringLiteral("O motivo da retirada deve conter pelo menos 15 caracteres!"));
            Abort();
        }
        // MOTIVO_SANGRIA holds 200 characters: a longer reason would fail the save after the slip printed.
        if (motivo.length() > kTamanhoMotivo) {
            ShowMessage(QStringLiteral("O motivo da retirada deve conter no máximo 200 caracteres!"));
            Abort();
        }
    }
    LancaSuprimentoSangria(sangria, valor, motivo, NomeAutorizador(login));
}

void TFrmPrincipalZelimo::LancaSuprimentoSangria(bool sangria, double valor, const QString &motivo,
                                                 const QString &autorizador) {
    TFuncoesPAF &paf = *DmVarnel->PAFECF;
    // Without an open session nothing is booked and the slip prints all the same.
    if (CarregaSessaoAberta(*DmVarnel) &&
        !GravaMovimentoCaixa(sangria ? QStringLiteral("SANGRIA DE CAIXA") : QStringLiteral("SUPRIMENTO DE CAIXA"),
                             sangria ? QStringLiteral("D") : QStringLiteral("C"), valor, motivo))
        return;
    if (sangria)
        ConfereImpressao(paf.EfetuaSangriaNFCe(paf.gCaixa, paf.gOperador, Now(), valor, motivo, autorizador), paf);
    else
        ConfereImpressao(paf.EfetuaSuprimentoNFCe(paf.gCaixa, paf.gOperador, Now(), valor, autorizador), paf);
    paf.AtualizaINI(true);
}

// ---- Opening -------------------------------------------------------------------------------------------

void TFrmPrincipalZelimo::ActAbreCaixaExecute() {
    QString nome;
    double data = 0;
    if (DmVarnel->VerificaCaixaAberto(nome, data)) {
        Informa(QStringLiteral("O caixa esta aberto para ") + nome + QStringLiteral(" na data ") +
                DateToStr(data) + QStringLiteral(". Proceda o fechamento!"));
        ActFechaCaixaExecute();
        return;
    }
    TFrmAbreCaixa abertura;
    abertura.sValor = 0;
    // The dialog appends the new session to today's open sessions.
    DmVarnel->Dados_Caixa(DataAtual(), true);
    ShowModal(abertura);
    if (abertura.sValor <= 0) return;
    // The opening amount is a supply: booked before its slip prints, into the session just opened (whose day
    // is the dialog's, one shown before midnight too).
    if (CarregaSessaoAberta(*DmVarnel) &&
        !GravaMovimentoCaixa(QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"), abertura.sValor, {}))
        return;
    ConfereImpressao(
        FPAF->EfetuaSuprimentoNFCe(FPAF->gCaixa, FPAF->gOperador, Now(), abertura.sValor, FPAF->gOperador),
        *FPAF);
}

// ---- Closing -------------------------------------------------------------------------------------------

// The closing withdrawal and the closing in one transaction: when the closing does not go through, the
// withdrawal goes with it (the database refuses deleting it afterwards), and the next closing books its own.
bool TFrmPrincipalZelimo::FechaCaixaComSangria(double dataCaixa, double valor, int idCaixa) {
    TTransactionDesc desc;
    desc.TransactionID = int(QRandomGenerator::global()->bounded(65635));
    TTransacao transacao(gConexaoPrincipal, desc);
    bool fechou = GravaMovimentoCaixa(QStringLiteral("SANGRIA DE CAIXA"), QStringLiteral("D"), valor, {});
    if (fechou) {
        DmVarnel->GravaFechamentoCaixaDiario(dataCaixa);
        fechou = SessaoFechada(idCaixa);
    }
    if (fechou) transacao.Confirma();
    return fechou;
}

void TFrmPrincipalZelimo::ActFechaCaixaExecute() {
    QString nome;
    double data = 0;
    if (!DmVarnel->VerificaCaixaAberto(nome, data)) {
        Informa(QStringLiteral("Não há caixa aberto para o fechamento!"));
        Abort();
    }
    if (Trim(nome) != Trim(FPAF->gOperador)) {
        if (!Confirma(
                QStringLiteral("Operador atual difere do operador do caixa aberto. Prosseguir mesmo assim?"),
                true))
            Abort();
        if (Confirma(QStringLiteral("Deseja abrir o caixa do ") + nome +
                         QStringLiteral(" que já estava aberto?"),
                     true))
            FPAF->gOperador = nome;
    }
    if (!DmVarnel->Dados_Caixa(data, true)) return;
    const int idCaixa = Campo(DmVarnel->CdsCaixa, "ID")->AsInteger();
    {
        TFrmLiberacao liberacao;
        liberacao.sOk = false;
        ShowModal(liberacao);
        if (!liberacao.sOk) return;
    }
    double valor = 0;
    {
        TFrmSupSangria valorForm;
        valorForm.sTextoLabel = QStringLiteral("Fecha Jornada Fiscal");
        valorForm.vOk = false;
        ShowModal(valorForm);
        valor = valorForm.vOk ? valorForm.sValor : 0;
    }
    // A cancelled amount dialog closes with a 0 withdrawal.
    if (valor <= -1) return;
    if (!Confirma(QStringLiteral("Confirma o fechamento do caixa aberto para ") + nome, true)) return;
    if (!FechaCaixaComSangria(data, valor, idCaixa)) return;
    Application->ProcessMessages();
    // The report of the session just closed; its errors are its own (the closing is saved).
    if (Ganchos().RelatorioFechamento)
        Ganchos().RelatorioFechamento(idCaixa);
    else
        ImprimeRelatorioFechamento(idCaixa);
}

// ---- Closing slip --------------------------------------------------------------------------------------

// The slip of the session open, or of the one just closed with the withdrawal typed at its closing.
void TFrmPrincipalZelimo::ImprimeFechamentoCaixaClick() {
    QString nome;
    int idCaixa = 0;
    if (!DmVarnel->RetornaDadosCaixa(nome, idCaixa)) {
        Informa(QString::fromUtf8(cSemMovimento));
        return;
    }
    ConfereImpressao(FPAF->ImprimirFechamentoZelimo(FPAF->gOperador, nome,
                                                    SangriaFechamento(idCaixa), idCaixa),
                     *FPAF);
}
