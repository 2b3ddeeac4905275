// The fiscal-printer operations of the terminal object against the printer that is never given a model: every
// answer in one table, and the boxes the operations with no caller show.
#include "FiscalPrinter.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QLabel>

namespace {

// Runs the terminal object on a NullFiscalPrinter with gModoNFCe set to 1. PAF just borrows the
// printer, which is declared first and so outlives it.
class FuncoesPAFECF : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        PAF.ACBrECF1 = &Impressora;
        gModoNFCe = 1;
    }
    void TearDown() override {
        // The mode is a global, so it is put back for the tests that follow in the same process.
        gModoNFCe = 0;
        ZelimoTest::TearDown();
    }
    NullFiscalPrinter Impressora;
    TFuncoesPAF PAF;
};

} // namespace

// The three closing steps, IniciaFechamentoCupom, RegistraFormaPagtoCupom and
// TerminaFechamentoCupom, appear twice: they fail with model 0 and succeed with 13.
// VerificaJornadaFiscal and GravaDadosDocECF answer true even with model 0.
TEST_F(FuncoesPAFECF, AnswersWithoutAModel) {
    struct TCaso {
        const char *Operacao;
        int Modelo;
        std::function<bool(TFuncoesPAF &)> Executa;
        bool Esperado;
    };
    const TCaso casos[] = {
        {"CancelarItemCupom", 0, [](TFuncoesPAF &p) { return p.CancelarItemCupom(QStringLiteral("1")); },
         false},
        {"IniciaFechamentoCupom", 0,
         [](TFuncoesPAF &p) { return p.IniciaFechamentoCupom({}, QStringLiteral("0")); }, false},
        {"IniciaFechamentoCupom", 13,
         [](TFuncoesPAF &p) { return p.IniciaFechamentoCupom({}, QStringLiteral("0")); }, true},
        {"RegistraFormaPagtoCupom", 0,
         [](TFuncoesPAF &p) {
             return p.RegistraFormaPagtoCupom(QStringLiteral("01"), QStringLiteral("10,00"));
         },
         false},
        {"RegistraFormaPagtoCupom", 13,
         [](TFuncoesPAF &p) {
             return p.RegistraFormaPagtoCupom(QStringLiteral("01"), QStringLiteral("10,00"));
         },
         true},
        {"TerminaFechamentoCupom", 0,
         [](TFuncoesPAF &p) { return p.TerminaFechamentoCupom(QStringLiteral("Obs")); }, false},
        {"TerminaFechamentoCupom", 13,
         [](TFuncoesPAF &p) { return p.TerminaFechamentoCupom(QStringLiteral("Obs")); }, true},
        {"VerificaJornadaFiscal", 0, [](TFuncoesPAF &p) { return p.VerificaJornadaFiscal(); }, true},
        {"GravaDadosDocECF", 0, [](TFuncoesPAF &p) { return p.GravaDadosDocECF(QStringLiteral("RV")); },
         true},
        {"VerificaImpressoraLigada", 0, [](TFuncoesPAF &p) { return p.VerificaImpressoraLigada(); }, false},
        {"ImprimeItemECF", 0,
         [](TFuncoesPAF &p) {
             return p.ImprimeItemECF(QStringLiteral("UN"), QStringLiteral("789"), QStringLiteral("Item"),
                                     QStringLiteral("FF"), {}, QStringLiteral("1"), QStringLiteral("2,50"),
                                     QStringLiteral("0"), QStringLiteral("D"));
         },
         false},
        {"AbreCupomFiscal", 13, [](TFuncoesPAF &p) { return p.AbreCupomFiscal(); }, true},
        {"VerificaCupomAberto", 0, [](TFuncoesPAF &p) { return p.VerificaCupomAberto(); }, false},
    };
    for (const TCaso &c : casos) {
        // PAF is shared by the rows, so the model is set anew each time, before the operation
        // runs.
        PAF.gModeloECF = c.Modelo;
        EXPECT_EQ(c.Executa(PAF), c.Esperado) << c.Operacao << " model " << c.Modelo;
    }
    EXPECT_TRUE(PAF.RetornaSerialECF().isEmpty());
    // Checked once after the loop: the operations that answered false did so without showing a
    // box. If one did appear, its text is printed.
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(FuncoesPAFECF, OperationsWithNoCallerShowTheirMessages) {
    // The box is announced before the call that shows it. With model 13 the same operation
    // succeeds silently, as the table above shows.
    Dialogs.ExpectBox(QStringLiteral("Erro ao abrir cupom fiscal. Verifique o ECF!")).WithIcon(mtError);
    EXPECT_FALSE(PAF.AbreCupomFiscal());
    Dialogs.ExpectBox(QStringLiteral("Erro ao comunicar com a impressora!")).WithIcon(mtWarning);
    EXPECT_FALSE(PAF.CancelaCupomECF());
    Dialogs.ExpectBox(QStringLiteral("Erro na comunicação com o ECF!!")).WithIcon(mtError);
    // The totals report failure as 0.0, so the box is what sets a failed read apart from a real
    // zero.
    EXPECT_EQ(PAF.RetornaGTECF(), 0.0);
    Dialogs.ExpectBox(QStringLiteral("Erro na comunicação com o ECF!!")).WithIcon(mtError);
    EXPECT_EQ(PAF.RetornaVBECF(), 0.0);
    Dialogs.ExpectBox(QStringLiteral("Erro ao comunicar com a impressora!!!")).WithIcon(mtError);
    PAF.FechaRelatorioGerencial();
    // No model: the operator is told, the program is asked to end, and the activation still fails.
    Dialogs.ExpectBox(QStringLiteral("É necessário configurar uma impressora!")).WithIcon(mtInformation);
    // Two boxes are expected from one call, first the missing configuration and then the failed
    // communication.
    Dialogs.ExpectBox(QStringLiteral("Erro ao comunicar com ECF. Verifique o ECF!")).WithIcon(mtError);
    EXPECT_FALSE(PAF.AbrePortaSerial());
    EXPECT_TRUE(Application->Terminated());
    // Counters are blank texts: nothing converts, every counter stays.
    PAF.gCOO = 41;
    Dialogs.ExpectBox(QStringLiteral("Erro ao comunicar com o ECF!")).WithIcon(mtWarning);
    PAF.CapturaContadoresECF();
    // 41 is a value the printer did not supply, so finding it unchanged shows that a failed
    // capture neither clears nor overwrites the counter.
    EXPECT_EQ(PAF.gCOO, 41);
}

TEST_F(FuncoesPAFECF, FiscalDayCheckAbortsItsCallerOnFailure) {
    // Taking the printer away forces the failure; with the fixture's printer the same check
    // returns true.
    PAF.ACBrECF1 = nullptr;
    Dialogs.ExpectBox(QStringLiteral("Erro ao comunicar com a impressora!!!")).WithIcon(mtWarning);
    // The box has already told the operator, so the exception serves to unwind the caller and stop
    // its work, where a false result could be ignored.
    EXPECT_THROW(PAF.VerificaJornadaFiscal(), EAbort);
}

TEST_F(FuncoesPAFECF, PrinterChecksAgainstTheStoredSettings) {
    // The stored serial against the captured one, then the grand total, the date and the time.
    PAF.GravaArqINI(QStringLiteral("SER1"), QStringLiteral("100,00"), QString(), 2);
    // The captured values are filled in by hand to match the stored ones; 100,00 in the file and
    // 100.0 here count as equal.
    gDadosECF.Serial = QStringLiteral("SER1");
    gDadosECF.GT = 100.0;
    gDadosECF.Data = DataAtual();
    gDadosECF.Hora = HoraAtual();
    QString mensagem;
    EXPECT_TRUE(PAF.VerificacoesPAFECF(mensagem));
    // Times are fractions of a day, so 20 minutes is 20 / 1440, about 0.0139. A clock that far
    // behind is refused.
    gDadosECF.Hora = HoraAtual() - 20.0 / (24 * 60);
    EXPECT_FALSE(PAF.VerificacoesPAFECF(mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("A hora do ECF não confere. Verifique!"));
    // From here on the earlier mismatches stay in place and a new one is added. Each message
    // therefore proves precedence: the date is reported before the time, the grand total before
    // the date and the serial before the rest.
    gDadosECF.Data = DataAtual() - 1;
    EXPECT_FALSE(PAF.VerificacoesPAFECF(mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("A Data ECF não confere. Verifique!"));
    // A difference of 0.02 is already enough to be refused.
    gDadosECF.GT = 100.02;
    EXPECT_FALSE(PAF.VerificacoesPAFECF(mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("GT do ECF não confere. Verifique!"));
    gDadosECF.Serial = QStringLiteral("SER2");
    EXPECT_FALSE(PAF.VerificacoesPAFECF(mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Serial do ECF não confere. Verifique!"));
}

TEST_F(FuncoesPAFECF, OperatorMessageGoesToThePanelAndWaits) {
    QLabel painel;
    PAF.Painel = &painel;
    PAF.ExibeMensagem(0, QStringLiteral("Aguardando TEF"));
    EXPECT_EQ(painel.text(), QStringLiteral("Aguardando TEF"));
    // With 0 seconds the text is shown without a wait; with 2 the clock records 2000 ms, so the
    // argument is in seconds.
    EXPECT_EQ(Clock.SleptMs(), 0);
    PAF.ExibeMensagem(2, QStringLiteral("Transação aprovada"));
    EXPECT_EQ(painel.text(), QStringLiteral("Transação aprovada"));
    EXPECT_EQ(Clock.SleptMs(), 2000);
    // The label is local to this test, so the pointer is cleared; the next call also shows that a
    // message without a panel is accepted.
    PAF.Painel = nullptr;
    PAF.ExibeMensagem(0, QStringLiteral("sem painel"));
    EXPECT_TRUE(PAF.RestauraAplicativo());
}
