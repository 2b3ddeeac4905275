// The start-up chain of the main window (default user, first run, pending card transaction, login, NCM
// import, static PIX key, company, cash-session reconciliation, order entry) and the commands that open
// the work of other subsystems.
#include "uFrmPrincipalZelimo.h"

#include "DBClient.h"
#include "Forms.h"
#include "uDmVarnel.h"
#include "uDmVarnelPendencias.h"
#include "uFrmConfiguracoes.h"
#include "uFrmGeraUF.h"
#include "uFrmLoginUsuario.h"
#include "uFrmMovimentoCaixa.h"
#include "uFrmRelSangria.h"
#include "uFrmResumoCaixa.h"
#include "uFrmVendasCli.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <memory>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

namespace {

TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// The wait dialog is closed however the chain ends (an abort of a called command ends it silently).
class TAguardeCadeia {
public:
    explicit TAguardeCadeia(QWidget *janela) : FJanela(janela) {}
    ~TAguardeCadeia() { MostraAguarde(FJanela, false, QString()); }
    TAguardeCadeia(const TAguardeCadeia &) = delete;
    TAguardeCadeia &operator=(const TAguardeCadeia &) = delete;

private:
    QWidget *FJanela;
};

} // namespace

// ---- Start-up chain ------------------------------------------------------------------------------------

void TFrmPrincipalZelimo::Timer1Timer() {
    Timer1->stop();
    dxRibbon1->setEnabled(false);
    const TAguardeCadeia aguarde(this);
    if (!DmVarnel->Dados_Usuarios()) DmVarnel->Adciona_UsuarioPadrao();
    gIDEmpresa = 1;
    if (!DmVarnel->Dados_Empresa()) {
        PrimeiraExecucao();
        return;
    }

    MostraAguarde(this, true, QStringLiteral("enquanto o sistema é inicializado!"));
    // Card-payment manager: a transaction left pending is settled before anything else.
    FPAF->Verifica_Campo9();
    FPAF->VerificaPermissaoPastasTEF();
    FPAF->VerificaResolvePendenciaTEF();
    // A restaurant table this till took and a stop kept from becoming a zelimo is open again.
    DevolveMesasReservadas();
    dxRibbon1->setEnabled(true);
    MostraAguarde(this, false, QString());

    if (DmVarnel->Dados_DadosTecnicos()) {
        TClientDataSet *dt = DmVarnel->CdsDadosTecnicos;
        FPAF->gNOME_EXECUTAVEL = Campo(dt, "PAFECF")->AsString();
        FPAF->gNOME_APLICACAO = Campo(dt, "DENOMINACAO")->AsString();
        FPAF->gVERSAO = Campo(dt, "VERSAO")->AsString();
        FPAF->gRazao_social = Campo(dt, "EMPRESA")->AsString();
    }

    const auto login = std::make_unique<TFrmLoginUsuario>();
    login->sOK = false;
    ShowModal(*login);
    if (!login->sOK) {
        Application->Terminate();
        return;
    }
    TClientDataSet *usuario = DmVarnel->CdsUsuarios;
    PnUsuario->setText(Campo(usuario, "USUARIO")->AsString());
    FPAF->gIDOperador = Campo(usuario, "ID")->AsInteger();
    FPAF->gOperador = Campo(usuario, "NOME_USUARIO")->AsString();

    if (!DmVarnel->Dados_NCM()) {
        MostraAguarde(this, true, QStringLiteral("Importando registro da tabela NCM!"));
        DmVarnel->ImportaDadosTabelaNCM();
        MostraAguarde(this, false, QString());
    }
    // Static PIX key, merchant and city of the closing screen's QR code, from the integration server.
    DmVarnel->CapturaChavePix();

    MostraAguarde(this, true, QStringLiteral("verificando pendencias!"));
    if (!DmVarnel->Dados_Empresa(gIDEmpresa)) {
        MostraAguarde(this, false, QString());
        MessageDlg(QStringLiteral("Não foi encontrado dados da configuração da empresa!"), mtWarning, mbOK);
        // The program ends: nothing after this may run on a company that is not there.
        Application->Terminate();
        return;
    }
    CarregarConfiguracao();
    // A setting that cannot be read is told by the copy of the configuration, and that message, the session
    // questions and the sales screen that follow must not open under the wait box.
    MostraAguarde(this, false, QString());
    DmVarnel->CarregaDadosEmpresa();
    ReconciliaCaixa();
}

void TFrmPrincipalZelimo::PrimeiraExecucao() {
    AbreFormModal<TFrmGeraUF>();
    TFrmConfiguracoes configuracoes;
    // The company and its settings rows, with their defaults, before the screen edits them.
    if (!DmVarnel->CdsEmpresa->Active()) DmVarnel->Dados_Empresa();
    DmVarnel->CdsEmpresa->Append();
    GravaTransacao(DmVarnel->CdsEmpresa);
    if (!DmVarnel->CdsConfig->Active()) DmVarnel->Dados_Config(gIDEmpresa);
    DmVarnel->CdsConfig->Append();
    GravaTransacao(DmVarnel->CdsConfig);
    configuracoes.sControle = 0;
    ShowModal(configuracoes);
    // No login follows and the ribbon stays disabled until the next start.
}

void TFrmPrincipalZelimo::ReconciliaCaixa() {
    QString nome;
    double data = 0;
    if (!DmVarnel->VerificaCaixaAberto(nome, data)) {
        MessageDlg(QStringLiteral("Não há caixa aberto para realização do procedimento!"), mtInformation,
                   mbOK);
        ActAbreCaixaExecute();
        btVendasClick();
    } else if (Trim(nome) != Trim(FPAF->gOperador)) {
        MessageDlg(QStringLiteral("Operador atual difere do operador do caixa aberto!"), mtWarning, mbOK);
        ActFechaCaixaExecute();
        ActAbreCaixaExecute();
        DmVarnel->VerificaCaixaAberto(nome, data);
        btVendasClick();
        FPAF->RestauraAplicativo();
    } else if (DataAtual() > DateOf(data)) {
        MessageDlg(
            QStringLiteral("A Data do caixa aberto não conhecide com a data atual do sistema. Verfique!"),
            mtWarning, mbOK);
        ActFechaCaixaExecute();
        ActAbreCaixaExecute();
        DmVarnel->VerificaCaixaAberto(nome, data);
        if (DmVarnel->Dados_Caixa(data, true)) btVendasClick();
    } else if (DmVarnel->Dados_Caixa(data, true)) {
        btVendasClick();
    }
}

// ---- Settings, synchronisation and reports -------------------------------------------------------------

void TFrmPrincipalZelimo::ConfiguracaoClick() {
    AbreFormModal<TFrmConfiguracoes>();
    DmVarnel->CarregaDadosEmpresa();
}

void TFrmPrincipalZelimo::EnviarDadosServidorClick() {
    if (!Confirma(QStringLiteral("Deseja enviar dados do caixa para o servidor?"), true)) return;
    const bool caixas = Confirma(QStringLiteral("Caixa dos ultimos 30 dias?"), true);
    DmVarnel->SincronizaDadosServidor(caixas);
}

void TFrmPrincipalZelimo::AtualizarDadosCaixaClick() {
    if (!Confirma(QStringLiteral("Deseja enviar dados do caixa para o servidor?"), true)) return;
    const bool clientes = Confirma(QStringLiteral("Atualização geral para clientes?"), true);
    const bool produtos = Confirma(QStringLiteral("Atualização geral para produtos?"), true);
    DmVarnel->SincronizaDadosCaixa(clientes, produtos);
}

void TFrmPrincipalZelimo::ResumoCaixaResumidoClick() {
    AbreFormModal<TFrmResumoCaixaResumido>();
}
void TFrmPrincipalZelimo::ResumoCaixaDetalhadoClick() {
    AbreFormModal<TfrmResumoCaixaDetalhado>();
}
void TFrmPrincipalZelimo::MotivoSangriaClick() {
    AbreFormModal<TFrmRelSangria>();
}
void TFrmPrincipalZelimo::VendasPorClienteClick() {
    AbreFormModal<TFrmVendasCli>();
}
void TFrmPrincipalZelimo::MovimentoCaixaClick() {
    AbreFormModal<TFrmMovimentoCaixa>();
}
void TFrmPrincipalZelimo::MovimentoCaixaPeriodoClick() {
    AbreFormModal<TFrmMovimentoCxData>();
}
