// The invoice component configured from the company's invoice settings of the central data module.
#include "Paths.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmAcBr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives the test its own till database, copied from the model into a temporary folder, and a data
// module that the production code reaches through global pointers. TearDown clears those globals
// again.
class NFeConfigTest : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        const QString arquivo = Pasta.filePath(QStringLiteral("DADOS.FDB"));
        ASSERT_TRUE(CopiaModeloCaixa(arquivo));
        ASSERT_NO_THROW(AbreBancoCaixa(Conexao, arquivo));
        gConexaoPrincipal = &Conexao;
        gIDEmpresa = 1;
        Dm = std::make_unique<TDmVarnel>();
        DmVarnel = Dm.get();
        DmAcBr = &Acbr;
        // Row 1 is the company gIDEmpresa points to. Its email and site are read back from the
        // report settings at the end of each case.
        Conexao.ExecuteDirect(
            QStringLiteral("insert into empresa (id, razao_social, crt, cod_assin, email, site) "
                           "values (1, 'LOJA', 0, 0, 'loja@exemplo.invalid', 'loja.invalid')"));
    }
    void TearDown() override {
        // The globals go first: DmVarnel points at the object Dm owns and would dangle once Dm is
        // reset.
        DmAcBr = nullptr;
        DmVarnel = nullptr;
        Dm.reset();
        gConexaoPrincipal = nullptr;
        Conexao.Close();
        gModoNFCe = 0;
        ZelimoTest::TearDown();
    }

    // Members are destroyed in reverse order, so the folder outlives the connection whose database
    // file lies in it.
    QTemporaryDir Pasta;
    TSQLConnection Conexao;
    std::unique_ptr<TDmVarnel> Dm;
    TDmAcBr Acbr;
};

TEST_F(NFeConfigTest, InvoiceComponentAndReportFromTheCompanySettings) {
    struct Caso {
        int Modo, Versao;
        QString Token;
        TACBrNFeConfiguracoes::TModeloDF Modelo;
        const char *VersaoTexto, *Modelo_;
    };
    // The first row has a token and expects the NFC-e model, the second has none and expects the
    // NF-e model and its portrait report.
    for (const Caso &caso :
         {Caso{1, 2, QStringLiteral("CSC-1"), TACBrNFeConfiguracoes::moNFCe, "3.10", "Report\\DANFeNFCe.fr3"},
          Caso{0, 0, QString(), TACBrNFeConfiguracoes::moNFe, "2.00", "Report\\DANFeRetrato.fr3"}}) {
        SCOPED_TRACE(caso.Modo);
        gModoNFCe = caso.Modo;
        // Fresh settings keep the second case from passing on values the first one left, such as
        // its CSC.
        Acbr.ACBrNFe1 = TACBrNFeConfiguracoes();
        Dm->sSerial = QStringLiteral("ABC123");
        Dm->sFormas = 1;
        Dm->sSalvaArq = true;
        Dm->sPathArq = QStringLiteral("/tmp/xml");
        Dm->sToken = caso.Token;
        Dm->sIDToken = QStringLiteral("000001");
        Dm->sVersaoDF = caso.Versao;
        Dm->sUFWS = QStringLiteral("SP");
        Dm->sAmbiente = 1;
        Dm->sHost = QStringLiteral("proxy");
        Dm->sSenhaWS = QStringLiteral("senha");
        Dm->sLogoMarca = QStringLiteral("logo.bmp");
        Dm->PAFECF->gOperador = QStringLiteral("ANA");
        Dm->AtualizaConfigAcBr();
        const TACBrNFeConfiguracoes &n = Acbr.ACBrNFe1;
        EXPECT_EQ(n.NumeroSerie, QStringLiteral("ABC123"));
        // The test sets no certificate password. The one in sSenhaWS belongs to the proxy and must
        // turn up only in ProxyPass.
        EXPECT_TRUE(n.SenhaCertificado.isEmpty());
        EXPECT_EQ(n.FormaEmissao, 1);
        EXPECT_TRUE(n.Salvar);
        EXPECT_EQ(n.CSC, caso.Token);
        // sIDToken is filled in both cases, but the identifier is handed over only together with a
        // token.
        EXPECT_EQ(n.IdCSC, caso.Token.isEmpty() ? QString() : QStringLiteral("000001"));
        EXPECT_EQ(n.ModeloDF, caso.Modelo);
        EXPECT_EQ(n.VersaoDF, QLatin1String(caso.VersaoTexto));
        EXPECT_EQ(n.PathSchemas, NativePath(QStringLiteral("Schemas")));
        EXPECT_FALSE(n.ExibirErroSchema);
        EXPECT_EQ(n.FormatoAlerta, QStringLiteral("Campo:%DESCRICAO% - %MSG%"));
        EXPECT_EQ(n.UF, QStringLiteral("SP"));
        // sAmbiente 1 must arrive as 2, the tpAmb code for homologation, while sFormas 1 above
        // arrives unchanged as 1.
        EXPECT_EQ(n.Ambiente, 2);
        EXPECT_FALSE(n.Visualizar);
        EXPECT_EQ(n.ProxyPass, QStringLiteral("senha"));
        const TACBrNFeDANFEFR &d = Acbr.ACBrNFeDANFEFR1;
        EXPECT_EQ(d.FastFile, NativePath(QLatin1String(caso.Modelo_)));
        EXPECT_EQ(d.LayoutNFCe, caso.Modo == 1);
        // The PDF goes to the same folder as the saved XML, sPathArq.
        EXPECT_EQ(d.PathPDF, QStringLiteral("/tmp/xml"));
        EXPECT_EQ(d.Usuario, QStringLiteral("ANA"));
        EXPECT_EQ(d.Impressora, QStringLiteral("Termica"));
        EXPECT_FALSE(d.MostrarPreview);
        EXPECT_EQ(d.Email, QStringLiteral("loja@exemplo.invalid"));
        EXPECT_EQ(d.Site, QStringLiteral("loja.invalid"));
        EXPECT_EQ(d.Logo, QStringLiteral("logo.bmp"));
    }
}

} // namespace
