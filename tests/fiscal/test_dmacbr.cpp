// The component data module: the invoice component's SSL library as the connection settings name it.
#include "DmVarnelTest.h"
#include "ScriptedDialogs.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uDmAcBr.h"

#include <gtest/gtest.h>

TEST(DmAcBr, SslLibraryByItsSettingName) {
    const struct {
        const char *Valor;
        TSSLLib Antes, Depois;
    } casos[] = {{"libOpenSSL", TSSLLib::libNone, TSSLLib::libOpenSSL},
                 {"libCapicomDelphiSoap", TSSLLib::libNone, TSSLLib::libCapicomDelphiSoap},
                 {"libNone", TSSLLib::libWinCrypt, TSSLLib::libNone},
                 // An unknown or empty name leaves the component as it was; the text is kept as written.
                 {"openssl", TSSLLib::libWinCrypt, TSSLLib::libWinCrypt},
                 {"", TSSLLib::libCapicom, TSSLLib::libCapicom}};
    for (const auto &c : casos) {
        TDmAcBr acbr;
        acbr.ACBrNFe1.SSLLib = c.Antes;
        acbr.BibliotecaSSL(QString::fromLatin1(c.Valor));
        EXPECT_EQ(acbr.ACBrNFe1.SSLLib, c.Depois) << c.Valor;
        EXPECT_EQ(acbr.sDLL, QString::fromLatin1(c.Valor));
    }
}

// ---- The handlers no event is bound to ----------------------------------------------------------------

TEST(DmAcBr, PinPadEndOfCommandTellsTheCancellation) {
    ScriptedDialogs dialogos;
    dialogos.ExpectBox(QStringLiteral("Operação cancelada pelo cliente!"));
    TDmAcBr().PinPadFimComando();
    dialogos.VerifyAllShown();
}

TEST(DmAcBr, PayerInfoIsAddedToBancoDoBrasilPixAnswers) {
    struct Caso {
        const char *Nome, *URL, *Metodo;
        int Codigo;
        const char *Resposta, *Esperada;
    };
    const Caso casos[] = {
        {"each element of the pix array", "https://api.bb.com.br/pix/v2/cob/abc", "GET", 200,
         R"({"pix":[{"valor":"1.00","infoPagador":"pedido 7","pagador":{"cpf":"12345678909","nome":"Zé"}},)"
         R"({"valor":"2.00","pagador":{"cnpj":"11222333000181","nome":"Loja"}},{"valor":"3.00"}]})",
         R"({"pix":[{"infoPagador":"pedido 7 12345678909 - Zé","pagador":{"cpf":"12345678909","nome":"Zé"},)"
         R"("valor":"1.00"},{"infoPagador":" 11222333000181 - Loja","pagador":{"cnpj":"11222333000181",)"
         R"("nome":"Loja"},"valor":"2.00"},{"valor":"3.00"}]})"},
        {"the answer itself without a pix array", "https://api.bb.com.br/pix/v2/pix/e2e", "get", 200,
         R"({"endToEndId":"E1","pagador":{"cpf":"12345678909","nome":"Zé"}})",
         R"({"endToEndId":"E1","infoPagador":" 12345678909 - Zé","pagador":{"cpf":"12345678909","nome":"Zé"}})"},
        {"no payer", "https://api.bb.com.br/pix/v2/pix/e2e", "GET", 200, R"({"endToEndId":"E1"})",
         R"({"endToEndId":"E1"})"},
        {"not a GET", "https://api.bb.com.br/pix/v2/cob/abc", "PUT", 200, R"({"pagador":{"nome":"Zé"}})",
         R"({"pagador":{"nome":"Zé"}})"},
        {"not answered 200", "https://api.bb.com.br/pix/v2/cob/abc", "GET", 404, R"({"pagador":{"nome":"Zé"}})",
         R"({"pagador":{"nome":"Zé"}})"},
        {"another address", "https://api.bb.com.br/oauth/token", "GET", 200, R"({"pagador":{"nome":"Zé"}})",
         R"({"pagador":{"nome":"Zé"}})"},
        {"not JSON", "https://api.bb.com.br/pix/v2/cob/abc", "GET", 200, "<html>erro</html>", "<html>erro</html>"},
    };
    for (const Caso &c : casos) {
        QString resposta = QString::fromUtf8(c.Resposta);
        TDmAcBr::RetornaInfoPagador(QString::fromLatin1(c.URL), QString::fromLatin1(c.Metodo), c.Codigo, resposta);
        EXPECT_EQ(resposta, QString::fromUtf8(c.Esperada)) << c.Nome;
    }
}

// The signing key is the installation's setting: empty until one is set, never a key of the program's own.
class DmAcBrChave : public DmVarnelTest {};

TEST_F(DmAcBrChave, TheFileSignatureKeyIsTheTerminalsSetting) {
    QString chave = QStringLiteral("antes");
    TDmAcBr().ACBrEAD1GetChavePrivada(chave);
    EXPECT_TRUE(chave.isEmpty());
    Dm->PAFECF->gChavePriv = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIC\n-----END RSA PRIVATE KEY-----");
    TDmAcBr().ACBrEAD1GetChavePrivada(chave);
    EXPECT_EQ(chave, Dm->PAFECF->gChavePriv);
}
