/*
 * Takes the program from the single-instance check to shutdown and prepares the terminal for work.
 * ExecutaBlocoPrincipal shows the splash, builds the data modules and the main window in
 * dependency order, runs the event loop and tears them down in reverse. CriaJanelaPrincipal is a
 * second stage that clears leftover update files, settles the server address, loads the terminal
 * settings and then upgrades the database. The steps share state through globals such as
 * FrmSplash, DmVarnel, gIPServidor and gConexaoPrincipal, so their order matters.
 */
#include "uInicializacao.h"

#include "Dialogs.h"
#include "Forms.h"
#include "Instalacao.h"
#include "Paths.h"
#include "SingleInstance.h"
#include "uAtualizaBanco.h"
#include "uDmAcBr.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFrmPrincipalZelimo.h"
#include "uFrmSplash.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <memory>
#include <QApplication>
#include <QWidget>

bool AbreInstanciaUnica() {
    if (CriaMutexInstanciaUnica(cMutexZelimo)) return true;
    Application->MessageBox(QStringLiteral("O aplicativo já esta aberto!!!"), Application->Title,
                            MB_OK | MB_ICONWARNING);
    Application->Terminate();
    return false;
}

const QStringList &ArquivosAtualizacao() {
    static const QStringList arquivos = {QStringLiteral("VersaoAtual.exe"), QStringLiteral("VersaoAtual.zip"),
                                         QStringLiteral("zelimo.zip"), QStringLiteral("UPDATE.INI")};
    return arquivos;
}

// Absent files are skipped without a wait; with all four present the half-second pauses add up to
// about two seconds of startup.
void RemoveArquivosAtualizacao() {
    for (const QString &nome : ArquivosAtualizacao()) {
        const QString arquivo = FindFile(ProgramFolder() + nome);
        if (!FileExists(arquivo)) continue;
        DeleteFile(arquivo);
        Sleep(500);
    }
}

// Must run before VerificaConfiguracoesTerminal, which builds gURLSuporte from gIPServidor. An
// address that is already set is kept.
void VerificaEnderecoServidor() {
    if (Trim(gIPServidor).isEmpty()) gIPServidor = LeInstalacao(QStringLiteral("IP_SERVIDOR"));
}

QString MontaURLSuporte(const QString &ipServidor) {
    return QStringLiteral("http://") + ipServidor + QStringLiteral("/suporte/zelimo/");
}

bool VerificaConfiguracoesTerminal(TFuncoesPAF *paf, QWidget *janela) {
    try {
        // A null terminal object is thrown into the handler below, so the caller gets a message
        // and false instead of an exception.
        if (!paf) throw Exception(QStringLiteral("Objeto do terminal não foi criado."));
        if (!FileExists(TFuncoesPAF::ArquivoINI())) {
            // Defaults fill just the fields that are still empty, and they must be in place before
            // GravaArqINI creates the file that LeArquivoINI then reads.
            if (paf->gPortaECF.isEmpty()) paf->gPortaECF = QStringLiteral("003");
            if (paf->gCaixa.isEmpty()) paf->gCaixa = QStringLiteral("001");
            if (paf->gPathArqMenu.isEmpty())
                paf->gPathArqMenu = ProgramFolder() + QStringLiteral("Menu Fiscal/");
            paf->GravaArqINI(QStringLiteral("0"), QStringLiteral("0,00"), QString(), 2);
        }
        paf->LeArquivoINI();
        gURLSuporte = MontaURLSuporte(gIPServidor);
        if (janela) janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
        gModoNFCe = 1;
        paf->sControleECFAtivo = true;
        return true;
    } catch (const Exception &e) {
        ShowMessage(QStringLiteral("Falha ao Verificar configurações de TEF. Informe ao suporte: ") +
                    e.Message());
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Falha ao Verificar configurações de TEF. Informe ao suporte: ") +
                    QString::fromUtf8(e.what()));
    }
    return false;
}

void AtualizaSchema() {
    // The till database is upgraded on the main connection, with its progress on the splash.
    if (gConexaoPrincipal == nullptr) return;
    TProgressoSplash progresso(FrmSplash);
    // Without a splash the upgrade still runs, with a null progress object.
    AtualizaBanco(*gConexaoPrincipal, FrmSplash ? &progresso : nullptr, ResponsavelTecnicoDaInstalacao());
}

void CriaJanelaPrincipal(QWidget *janela, TFuncoesPAF *paf, const std::function<void()> &verificaNovaVersao) {
    RemoveArquivosAtualizacao();
    VerificaEnderecoServidor();
    if (verificaNovaVersao) verificaNovaVersao();
    gIDEmpresa = 1;
    VerificaConfiguracoesTerminal(paf, janela);
    AtualizaSchema();
}

int ExecutaBlocoPrincipal() {
    if (!AbreInstanciaUnica()) return 0;

    // Shown before anything else is set up, and left open behind the main window for the whole run.
    TFrmSplash splash;
    FrmSplash = &splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    Application->Title = QStringLiteral("Emissor de Zelimo");
    QApplication::setApplicationName(Application->Title);

    int resultado = 0;
    try {
        GaranteInstalacao();
        auto acbr = std::make_unique<TDmAcBr>();
        // The global only borrows the object; the local unique_ptr owns it, so the global has to
        // be cleared when that owner goes.
        DmAcBr = acbr.get();
        std::unique_ptr<TDmConexao> conexao;
        try {
            conexao = std::make_unique<TDmConexao>();
        } catch (const EEncerraPrograma &) {
            // This exception is a request to stop quietly: no message is shown and the exit code
            // stays 0.
            DmAcBr = nullptr;
            FrmSplash = nullptr;
            return 0;
        }
        // The central data module creates the terminal object, which reads ArqVerifica.ini.
        auto varnel = std::make_unique<TDmVarnel>();
        DmVarnel = varnel.get();
        auto principal = std::make_unique<TFrmPrincipalZelimo>(DmVarnel->PAFECF.get());
        Application->MainForm = principal.get();
        if (!Application->Terminated()) principal->show();
        resultado = Application->Run();
        // Teardown goes window, data module, connection, because each was built on top of the
        // next.
        Application->MainForm = nullptr;
        principal.reset();
        DmVarnel = nullptr;
        varnel.reset();
        conexao.reset();
        DmAcBr = nullptr;
    } catch (const std::exception &e) {
        // Unwinding has already destroyed the local objects, so the globals are cleared before
        // ShowException can let anything reach them.
        Application->MainForm = nullptr;
        DmVarnel = nullptr;
        DmAcBr = nullptr;
        Application->ShowException(e);
        resultado = 1;
    }
    FrmSplash = nullptr;
    return resultado;
}
