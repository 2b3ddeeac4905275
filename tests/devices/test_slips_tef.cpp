// The card receipt on the fiscal printer and the drawer without NFC-e: the terminal object against a fiscal
// printer that records what it is asked to print.
#include "FiscalPrinter.h"
#include "uFuncoesPAFECF.h"
#include "uFuncoesPAFECFSlips.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QStringList>

namespace {

// A fiscal printer that takes linked documents, management reports and the drawer, and writes down each
// command; a line it is told to refuse fails like a printer out of paper.
class ECFGravador : public NullFiscalPrinter {
public:
    TACBrECFEstado Estado() override { return FEstado; }
    void AbreGaveta() override { Comandos << QStringLiteral("gaveta"); }
    void AbreCupomVinculado(const QString &coo, const QString &forma, double valor) override {
        Comandos << QStringLiteral("vinculado %1 %2 %3").arg(coo, forma).arg(valor);
    }
    void LinhaCupomVinculado(const QString &linha) override {
        Linha(QStringLiteral("linha vinculado "), linha);
    }
    void AbreRelatorioGerencial() override { Comandos << QStringLiteral("gerencial"); }
    void LinhaRelatorioGerencial(const QString &linha) override {
        Linha(QStringLiteral("linha gerencial "), linha);
    }
    void FechaRelatorio() override { Comandos << QStringLiteral("fecha"); }

    TACBrECFEstado FEstado = TACBrECFEstado::estLivre;
    QString Recusa; // a line that fails
    QStringList Comandos;

private:
    void Linha(const QString &comando, const QString &linha) {
        if (!Recusa.isEmpty() && linha == Recusa) throw EACBrECFErro();
        Comandos << comando + (linha == QString::fromLatin1(Slips::Destaque()) ? QStringLiteral("<destaque>")
                                                                               : linha);
    }
};

const QByteArray cCopia("000-000 = CRT\r\n028-000 = 2\r\n029-001 = \"COMPROVANTE\"\r\n"
                        "029-002 = \"AUT 123\"\r\n");

class SlipsTEF : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ECF = &Gravador;
        PAF.ACBrECF1 = ECF;
        gModoNFCe = 1; // the control rows of the fiscal documents are left out
        gPausaTEF = 3000;
        PAF.ArqTemp = Folder.Path(QStringLiteral("INTPOS.001"));
        PAF.sTEFViaUnica = true;
        PAF.gImprimeCampo29 = true;
    }
    void TearDown() override {
        gModoNFCe = 0;
        gPausaTEF = 0;
        ZelimoTest::TearDown();
    }
    ECFGravador Gravador;
    NullFiscalPrinter SemModelo;
    ECFGravador *ECF = nullptr;
    TFuncoesPAF PAF;
};

TEST_F(SlipsTEF, LinkedDocumentTwoCopiesWithTheTearOffMessage) {
    ASSERT_TRUE(Folder.Write(QStringLiteral("INTPOS7.001"), cCopia));
    ASSERT_TRUE(PAF.ImprimeTransacaoTEF(0, 2, 7, QStringLiteral("CARTAO"), QStringLiteral("000123"), 10.5));
    EXPECT_EQ(ECF->Comandos,
              QStringList({"vinculado 000123 CARTAO 10.5", "linha vinculado COMPROVANTE",
                           "linha vinculado AUT 123", "linha vinculado <destaque>",
                           "linha vinculado COMPROVANTE", "linha vinculado AUT 123", "fecha"}));
    EXPECT_EQ(Folder.Read(QStringLiteral("IMPRIME.000")), cCopia);
    // The exchange pause first, then the two seconds of "Por favor, destaque a 1ª Via".
    ASSERT_FALSE(Clock.Sleeps().isEmpty());
    EXPECT_EQ(Clock.Sleeps().first(), 3000u);
    EXPECT_TRUE(Clock.Sleeps().contains(2000u));
}

TEST_F(SlipsTEF, ManagementReportWhenAskedFor) {
    ASSERT_TRUE(Folder.Write(QStringLiteral("INTPOS1.001"), cCopia));
    ASSERT_TRUE(PAF.ImprimeTransacaoTEF(1, 1, 1, QStringLiteral("0"), QStringLiteral("0"), 0));
    EXPECT_EQ(ECF->Comandos,
              QStringList({"gerencial", "linha gerencial COMPROVANTE", "linha gerencial AUT 123", "fecha"}));
}

TEST_F(SlipsTEF, FailuresAnswerFalse) {
    // A printer in report state is left alone.
    ECF->FEstado = TACBrECFEstado::estRelatorio;
    EXPECT_FALSE(PAF.ImprimeTransacaoTEF(0, 1, 7, "CARTAO", "1", 10));
    EXPECT_TRUE(ECF->Comandos.isEmpty());

    // Without the reply copy the document opened for it is only closed.
    ECF->FEstado = TACBrECFEstado::estLivre;
    EXPECT_FALSE(PAF.ImprimeTransacaoTEF(0, 1, 7, "CARTAO", "1", 10));
    EXPECT_EQ(ECF->Comandos, QStringList({"vinculado 1 CARTAO 10", "fecha"}));

    // A line the printer refuses stops the receipt.
    ECF->Comandos.clear();
    ECF->Recusa = QStringLiteral("AUT 123");
    ASSERT_TRUE(Folder.Write(QStringLiteral("INTPOS7.001"), cCopia));
    EXPECT_FALSE(PAF.ImprimeTransacaoTEF(0, 1, 7, "CARTAO", "1", 10));
    EXPECT_EQ(ECF->Comandos, QStringList({"vinculado 1 CARTAO 10", "linha vinculado COMPROVANTE"}));

    // The printer with no model takes no document.
    PAF.ACBrECF1 = &SemModelo;
    EXPECT_FALSE(PAF.ImprimeTransacaoTEF(0, 1, 7, "CARTAO", "1", 10));
}

TEST_F(SlipsTEF, DrawerWithoutNFCeIsTheFiscalPrinters) {
    gModoNFCe = 0;
    PAF.gImpressora = QStringLiteral("nenhuma");
    ASSERT_TRUE(PAF.AbreGavetaDinheiro());
    EXPECT_EQ(ECF->Comandos, QStringList({"gaveta"}));

    PAF.ACBrECF1 = &SemModelo;
    Dialogs.ExpectError(QStringLiteral("Erro de cominucação com a impressora!!!"));
    EXPECT_FALSE(PAF.AbreGavetaDinheiro());
}

} // namespace
