// The main window "Emissor de zelimos": the ribbon with the cash, report, settings, synchronisation and
// update commands, the Alt shortcuts, the status panels, and the two one-shot timers that run after the
// window first shows (the automatic update check, then the start-up chain up to the order-entry screen).
// While it is created it runs the start-up steps of the terminal (leftover update files, executable swap,
// terminal settings, schema upgrade).
// Its members are defined by topic: uFrmPrincipalZelimo.cpp (window, ribbon, shortcuts, panels),
// uFrmPrincipalZelimoInicio.cpp (the start-up chain), uFrmPrincipalZelimoCaixa.cpp (cash commands),
// uFrmPrincipalZelimoAtualizacao.cpp (self-update, executable swap, server address).
#pragma once

#include "Programas.h"

#include <functional>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QAction;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolButton;
class TFuncoesPAF;

// ---- Update rules (pure, so they are tested on their own) -------------------------------------------------

// The automatic check: the digits of both versions, read as 64-bit integers; due when both are non-empty and
// the current one is lower. Digit strings too long for 64 bits compare by length first, then by digits.
bool AtualizacaoDevida(const QString &versaoAtual, const QString &versaoOferecida);
// The manual check: both texts with every "." removed, read as integers; raises EConvertError when either is
// empty or not a number. True when the current one is lower.
bool VersaoManualMenor(const QString &versaoAtual, const QString &versaoOferecida);
// Alt+X: a host name, an IPv4 address or a bracketed IPv6 address, optionally followed by ":port"
// (1..65535); nothing else (no scheme, path, blanks or user part).
bool EnderecoServidorValido(const QString &endereco);

class TFrmPrincipalZelimo : public QMainWindow {
    Q_OBJECT
public:
    // paf: the terminal object of the central data module.
    explicit TFrmPrincipalZelimo(TFuncoesPAF *paf, QWidget *parent = nullptr);
    ~TFrmPrincipalZelimo() override;

    // ---- Window events -----------------------------------------------------------------------------------

    void FormCreate();
    // First show: the card exchange's reply copy path, the status panels, a left updater, the update timer.
    void FormShow();
    // Every close of the window; closing is always allowed. Installs a waiting new executable.
    bool FormCloseQuery();
    // Installs a new executable left by the updater and restarts.
    void VerificaNovaVersao();
    // Empty: called by the start-up chain before the company's settings are copied.
    void CarregarConfiguracao() {}

    // ---- Timers (public so the start-up roads can be driven directly) ------------------------------------

    void timeAtualizacaoTimer(); // automatic update check; when none is due, starts Timer1
    void Timer1Timer();          // start-up chain

    // ---- Commands ----------------------------------------------------------------------------------------

    void ActAbreCaixaExecute();         // Alt+O
    void ActFechaCaixaExecute();        // Alt+P
    void btSuprimentoClick();           // Alt+T
    void btSangriaClick();              // Alt+R
    void btVendasClick();               // Alt+V: the order-entry screen
    void ActEncerrarExecute();          // Alt+S: ends the program
    void ActAlteraIPServerExecute();    // Alt+X: the server address
    void ImprimeFechamentoCaixaClick(); // the closing slip of the session open or just closed
    void ProcurarAtualizacaoClick();    // manual update
    void ConfiguracaoClick();           // company settings
    void EnviarDadosServidorClick();    // push
    void AtualizarDadosCaixaClick();    // pull
    void ResumoCaixaResumidoClick();
    void ResumoCaixaDetalhadoClick();
    void MotivoSangriaClick();
    void VendasPorClienteClick();
    void MovimentoCaixaClick();
    void MovimentoCaixaPeriodoClick();

    // ---- Work of other subsystems the window calls -------------------------------------------------------
    // Each is a seam with the terminal's current behaviour as its default; the subsystem that builds the
    // work installs it, and tests install their own.

    struct TGanchos {
        // The cash-closing report of a session; unset: ImprimeRelatorioFechamento.
        std::function<void(int idCaixa)> RelatorioFechamento;
    };
    static TGanchos &Ganchos();
    // A supply (withdrawal False) or withdrawal of the amount: its movement saved on today's open session,
    // then its slip printed, so that a stop leaves the movement booked or nothing moved, never a slip
    // without its movement; a slip that fails is told as any other. A save that fails prints nothing.
    static void LancaSuprimentoSangria(bool sangria, double valor, const QString &motivo,
                                       const QString &autorizador);

    // ---- Components ------------------------------------------------------------------------------------

    QTabWidget *dxRibbon1 = nullptr;
    QWidget *dxRibbon1Tab1 = nullptr; // "MENU Principal"
    QGroupBox *GrpMovimentoCaixa = nullptr, *GrpMenuPAFECF = nullptr, *GrpSistema = nullptr;
    QToolButton *dxBarLargeButton8 = nullptr;                 // Abre Caixa
    QToolButton *dxBarLargeButton15 = nullptr;                // Fecha Caixa
    QToolButton *dxBarLargeButton23 = nullptr;                // closing slip
    QToolButton *dxBarSubItem3 = nullptr;                     // cash summary sub-menu
    QAction *dxBarButton1 = nullptr, *dxBarButton3 = nullptr; // "Resumido", "Detalhado"
    QToolButton *dxBarLargeButton30 = nullptr;                // Motivo Sangria
    QToolButton *dxBarLargeButton4 = nullptr;                 // Suprimento
    QToolButton *dxBarLargeButton6 = nullptr;                 // Sangria
    QToolButton *dxBarLargeButton5 = nullptr;                 // Emissão de Zelimos
    QToolButton *dxBarLargeButton27 = nullptr;                // Procurar Atualização
    QToolButton *dxBarLargeButton28 = nullptr;                // Configuração
    QToolButton *dxBarLargeButton31 = nullptr;                // Vendas por cliente
    QToolButton *dxBarLargeButton32 = nullptr;                // Movimento de caixa
    QToolButton *dxBarLargeButton33 = nullptr;                // Movto Caixa Periodo
    QToolButton *dxBarButton4 = nullptr;                      // Enviar dados servidor
    QToolButton *dxBarButton6 = nullptr;                      // Atualizar dados caixa
    QToolButton *dxBarLargeButton17 = nullptr;                // Fechar Aplicação

    QAction *ActAbreCaixa = nullptr, *ActFechaCaixa = nullptr, *ActSuprimento = nullptr,
            *ActSangria = nullptr, *ActNFCe = nullptr, *ActEncerrar = nullptr, *ActAlteraIPServer = nullptr;
    // Every action of the window (ribbon items and shortcuts), for the shortcut check.
    QList<QAction *> Acoes() const;

    QLabel *PnIPMicro = nullptr, *PnUsuario = nullptr, *PnDados = nullptr;
    QLabel *Image1 = nullptr;

    QTimer *timeAtualizacao = nullptr;
    QTimer *Timer1 = nullptr;

    // ---- Update and executable files ---------------------------------------------------------------------

    // The system's file names and their names on this platform (executables lose ".exe").
    static QString NomeArquivo(const QString &nomeSistema);
    // ProgramFolder() + the platform name of the file.
    static QString ArquivoPrograma(const QString &nomeSistema);
    // The automatic update base address (URL_ATUALIZACAO of the installation; empty: no update is due),
    // always ending in "/".
    static QString URLAtualizacao();
    // An address of the manual update in the automatic update address's scheme (https when it gives it); as
    // it is when that address is empty.
    static QString EnderecoComEsquemaAtualizacao(const QString &endereco);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CriaRibbon();
    // Lays the ribbon's groups out in rows that fit the given width (a group wider than it scrolls).
    void ArrumaRibbon(int largura);
    void CriaAcoes();
    void CriaPaineis();
    // The session checks shared by the order-entry screen, supply and withdrawal (steps 1 and 2).
    void VerificaSessaoDoOperador(QString &nomeOperador, double &dataCaixa);
    // Supply (withdrawal False) and withdrawal share one road.
    void MovimentoSuprimentoSangria(bool sangria);
    // The closing withdrawal and the closing of the session in one transaction; True when closed.
    bool FechaCaixaComSangria(double dataCaixa, double valor, int idCaixa);
    // Start-up chain: the first run without a company, and the cash-session reconciliation.
    void PrimeiraExecucao();
    void ReconciliaCaixa();
    // Books a movement on CdsCaixa's current session; True when saved.
    static bool GravaMovimentoCaixa(const QString &historico, const QString &dc, double valor,
                                    const QString &motivo);
    // The name of the typed supervisor login, or the login as typed.
    QString NomeAutorizador(const QString &login);
    // Verifies the downloaded file against its ".sig" and, given the file's system name, against the signed
    // manifest beside the program (UPDATE.INI, section [ARQUIVOS]: "version;SHA-256" of each file, the
    // version above the running one); a file that fails is deleted with its signature.
    bool VerificaArquivo(const QString &arquivo, const QString &nomeSistema = QString());
    // Why the manifest refuses the file (logged); empty when it names the file as it is.
    static QString RecusaDoManifesto(const QString &arquivo, const QString &nomeSistema);
    void ExecutaAtualizador(const QString &arquivo, const QStringList &argumentos);
    // At show: the updater left by an update runs when its marker is present.
    void ExecutaUpdatesPendente();
    // Swaps "zelimo_novo" in for "zelimo"; True when it was installed.
    bool TrocaExecutavel();

    TFuncoesPAF *FPAF;
    QScrollArea *FRolagemRibbon = nullptr;
    QGridLayout *FGruposRibbon = nullptr;
    int FLarguraRibbon = -1; // the width the groups were last laid out for
    bool FMostrada = false;
};

extern TFrmPrincipalZelimo *FrmPrincipalZelimo;
