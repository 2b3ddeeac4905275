// The invoice component configured from the company's invoice settings that CarregaDadosEmpresa loads.
#include "DBClient.h"
#include "Paths.h"
#include "uDmAcBr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

// Calls Dados_Empresa and Dados_Config for the current company, then copies the data module's
// settings into the invoice component and its DANFE printer. Those two calls come before the
// copying, so a changed setting reaches the components only when this runs again. DmAcBr must
// already exist, while a null PAFECF just leaves the operator name empty.
void TDmVarnel::AtualizaConfigAcBr() {
    Dados_Empresa(gIDEmpresa);
    Dados_Config(gIDEmpresa);
    const bool nfce = gModoNFCe == 1;

    TACBrNFeConfiguracoes &nfe = DmAcBr->ACBrNFe1;
    nfe.NumeroSerie = sSerial;
    nfe.SenhaCertificado.clear();
    nfe.FormaEmissao = sFormas;
    nfe.Salvar = sSalvaArq;
    nfe.PathSalvar = sPathArq;
    // The token and its identifier change as a pair; with an empty sToken the component keeps the
    // pair it had.
    if (!sToken.isEmpty()) {
        nfe.CSC = sToken;
        nfe.IdCSC = sIDToken;
    }
    nfe.ModeloDF = nfce ? TACBrNFeConfiguracoes::moNFCe : TACBrNFeConfiguracoes::moNFe;
    static const QString versoes[] = {QStringLiteral("2.00"), QStringLiteral("3.00"), QStringLiteral("3.10")};
    // An index into versoes, so 2 gives "3.10"; a value outside 0 to 2 leaves VersaoDF untouched.
    if (sVersaoDF >= 0 && sVersaoDF < 3) nfe.VersaoDF = versoes[sVersaoDF];
    nfe.PathSchemas = NativePath(QStringLiteral("Schemas"));
    nfe.ExibirErroSchema = false;
    nfe.FormatoAlerta = QStringLiteral("Campo:%DESCRICAO% - %MSG%");
    nfe.UF = sUFWS;
    // The setting counts from 0 and the component from 1: 0 becomes 1 (production), 1 becomes 2
    // (testing).
    nfe.Ambiente = sAmbiente + 1;
    nfe.Visualizar = false;
    nfe.ProxyHost = sHost;
    nfe.ProxyPort = sPorta;
    nfe.ProxyUser = sUsuario;
    nfe.ProxyPass = sSenhaWS;

    TACBrNFeDANFEFR &danfe = DmAcBr->ACBrNFeDANFEFR1;
    danfe.FastFile = NativePath(nfce ? QStringLiteral("Report\\DANFeNFCe.fr3") : QStringLiteral("Report\\DANFeRetrato.fr3"));
    danfe.LayoutNFCe = nfce;
    danfe.PathPDF = sPathArq;
    danfe.Sistema = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    danfe.Usuario = PAFECF ? PAFECF->gOperador : QString();
    danfe.Impressora = QStringLiteral("Termica");
    danfe.MostrarPreview = false;
    danfe.NumCopias = 1;
    danfe.Email = CdsEmpresa->FieldByName(QStringLiteral("EMAIL"))->AsString();
    danfe.Site = CdsEmpresa->FieldByName(QStringLiteral("SITE"))->AsString();
    danfe.Logo = sLogoMarca;
}
