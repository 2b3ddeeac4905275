#include "uInicializacao.h"

#include "Dialogs.h"
#include "EncerramentoSinal.h"
#include "EspacoDisco.h"
#include "Forms.h"
#include "Instalacao.h"
#include "Paths.h"
#include "SingleInstance.h"
#include "uDmAcBr.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFrmConfiguracao.h"
#include "uFrmJsonScantech.h"
#include "uFrmPrincipalZelimo.h"
#include "uFrmSplash.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <memory>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

bool AbreInstanciaUnica() {
    if (CriaMutexInstanciaUnica(cMutexZelimo)) return true;
    Application->MessageBox(QStringLiteral("O aplicativo já esta aberto!!!"), Application->Title,
                            MB_OK | MB_ICONWARNING);
    Application->Terminate();
    return false;
}

bool CarregaTraducaoQt() {
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Qt's own controls (the calendar of a date field, the dialogs' names of files and months) speak
    // Brazilian whatever the machine's locale; the system's numbers and dates keep their own fixed rules.
    QLocale::setDefault(brasil);
    // Owned by the application object, so it lives exactly as long as the texts it translates.
    auto *traducao = new QTranslator(QCoreApplication::instance());
    if (!traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

TLigacoesConexao LigacoesConexao() {
    TLigacoesConexao ligacoes;
    ligacoes.AbreConfiguracao = AbreConfiguracaoConexao;
    ligacoes.BibliotecaSSL = [](const QString &valor) {
        if (DmAcBr) DmAcBr->BibliotecaSSL(valor);
    };
    return ligacoes;
}

void EncerraPorSinal(int) {
    Application->Terminate();
    QCoreApplication::exit(0);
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
        // The engine's first attachment maps its lock table from a file: under a smaller file-size limit it
        // ends the process on a bus error, so the operator is told before any database is opened.
        if (const QString limite = MensagemLimiteMotor(); !limite.isEmpty()) {
            MessageDlg(limite, mtError, mbOK);
            FrmSplash = nullptr;
            return 1;
        }
        auto acbr = std::make_unique<TDmAcBr>();
        DmAcBr = acbr.get();
        std::unique_ptr<TDmConexao> conexao;
        try {
            conexao = std::make_unique<TDmConexao>(LigacoesConexao());
        } catch (const EEncerraPrograma &) {
            DmAcBr = nullptr;
            FrmSplash = nullptr;
            return 0;
        }
        // The central data module creates the terminal object, which reads ArqVerifica.ini.
        auto varnel = std::make_unique<TDmVarnel>(DmAcBr->ACBrECF1.get());
        DmVarnel = varnel.get();
        // A refused cancellation's document is shown in the promotions service's viewer.
        DmVarnel->MostraJsonScantech = MostraJsonScantech;
        auto principal = std::make_unique<TFrmPrincipalZelimo>(DmVarnel->PAFECF.get());
        Application->MainForm = principal.get();
        if (!Application->Terminated()) {
            principal->show();
            // The splash stays open, behind the main window and the dialogs it opens.
            splash.lower();
        }
        resultado = Application->Run();
        // Ended by the system: the window closes as when the operator closes it, so its close handlers run.
        if (EncerramentoPedido() && principal->isVisible()) principal->close();
        Application->MainForm = nullptr;
        principal.reset();
        DmVarnel = nullptr;
        varnel.reset();
        conexao.reset();
        DmAcBr = nullptr;
    } catch (const std::exception &e) {
        Application->MainForm = nullptr;
        DmVarnel = nullptr;
        DmAcBr = nullptr;
        Application->ShowException(e);
        resultado = 1;
    }
    FrmSplash = nullptr;
    return resultado;
}
