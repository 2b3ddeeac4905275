// Main block of the terminal: one running copy, the splash, the application title, then the component,
// connection and central data modules and the main window, in that order, and the message loop.
#include "Forms.h"
#include "Instalacao.h"
#include "uDmAcBr.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFrmPrincipalZelimo.h"
#include "uFrmSplash.h"
#include "uInicializacao.h"

#include <memory>

int main(int argc, char *argv[]) {
    TGuardedApplication app(argc, argv); // Qt needs its application object before any window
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
        DmAcBr = acbr.get();
        std::unique_ptr<TDmConexao> conexao;
        try {
            conexao = std::make_unique<TDmConexao>();
        } catch (const EEncerraPrograma &) {
            return 0;
        }
        // The central data module creates the terminal object, which reads ArqVerifica.ini.
        auto varnel = std::make_unique<TDmVarnel>();
        DmVarnel = varnel.get();
        auto principal = std::make_unique<TFrmPrincipalZelimo>(DmVarnel->PAFECF.get());
        Application->MainForm = principal.get();
        if (!Application->Terminated()) principal->show();
        resultado = Application->Run();
        Application->MainForm = nullptr;
        principal.reset();
        DmVarnel = nullptr;
    } catch (const std::exception &e) {
        Application->ShowException(e);
        resultado = 1;
    }
    FrmSplash = nullptr;
    return resultado;
}
