// The steps the main window runs while it is created, before it is first shown.
#include "uFrmPrincipalZelimoCriacao.h"

#include "Dialogs.h"
#include "Forms.h"
#include "Instalacao.h"
#include "Janelas.h"
#include "Paths.h"
#include "uAtualizaBanco.h"
#include "uFrmSplash.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QWidget>

const QStringList &ArquivosAtualizacao() {
    static const QStringList arquivos = {QStringLiteral("VersaoAtual.exe"), QStringLiteral("VersaoAtual.zip"),
                                         QStringLiteral("zelimo.zip"), QStringLiteral("UPDATE.INI")};
    return arquivos;
}

void RemoveArquivosAtualizacao() {
    for (const QString &nome : ArquivosAtualizacao()) {
        const QString arquivo = FindFile(ProgramFolder() + nome);
        if (!FileExists(arquivo)) continue;
        DeleteFile(arquivo);
        Sleep(500);
    }
}

void VerificaEnderecoServidor() {
    if (Trim(gIPServidor).isEmpty()) gIPServidor = LeInstalacao(QStringLiteral("IP_SERVIDOR"));
}

QString MontaURLSuporte(const QString &ipServidor) {
    return QStringLiteral("http://") + ipServidor + QStringLiteral("/suporte/zelimo/");
}

bool VerificaConfiguracoesTerminal(TFuncoesPAF *paf, QWidget *janela) {
    try {
        if (!paf) throw Exception(QStringLiteral("Objeto do terminal não foi criado."));
        if (!FileExists(TFuncoesPAF::ArquivoINI())) {
            if (paf->gPortaECF.isEmpty()) paf->gPortaECF = QStringLiteral("003");
            if (paf->gCaixa.isEmpty()) paf->gCaixa = QStringLiteral("001");
            if (paf->gPathArqMenu.isEmpty())
                paf->gPathArqMenu = ProgramFolder() + QStringLiteral("Menu Fiscal/");
            paf->GravaArqINI(QStringLiteral("0"), QStringLiteral("0,00"), QString(), 2);
        }
        paf->LeArquivoINI();
        gURLSuporte = MontaURLSuporte(gIPServidor);
        if (janela) MaximizaJanela(*janela);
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
    // An upgrade refused or stopped (the disk, the file-size limit) left the database as it was, and the
    // operator was told: the program cannot run on a schema it does not have.
    if (!AtualizaBanco(*gConexaoPrincipal, FrmSplash ? &progresso : nullptr,
                       ResponsavelTecnicoDaInstalacao()))
        Application->Terminate();
}

void CriaJanelaPrincipal(QWidget *janela, TFuncoesPAF *paf, const std::function<void()> &verificaNovaVersao) {
    RemoveArquivosAtualizacao();
    VerificaEnderecoServidor();
    if (verificaNovaVersao) verificaNovaVersao();
    gIDEmpresa = 1;
    VerificaConfiguracoesTerminal(paf, janela);
    AtualizaSchema();
}
