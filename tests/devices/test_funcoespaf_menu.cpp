// The fiscal menu, the management reports, the day totals and the authenticated-files list of the terminal
// object, on the recording fiscal printer (and the null one for the refusals).
#include "Assinatura.h"
#include "DBClient.h"
#include "FakeFiscalPrinter.h"
#include "MD5.h"
#include "Paths.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"
#include "ZelimoTest.h"

#include <QFile>

namespace {

// Runs the terminal object's printer commands against a recording printer and compares the call
// strings, report lines and message boxes they leave behind. The fixture gives PAF a pointer to
// Gravador and keeps ECF on the same object, so a test can set the printer's state through ECF and
// then read Chamadas and Relatorio from it. SemModelo swaps in the null printer for the refusals.
// Tests that need data build their own: a client dataset for the day totals, a till database for
// the tables, and an RSA key pair with program files in the test folder for the signed list.
class FuncoesPAFMenu : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ECF = &Gravador;
        PAF.ACBrECF1 = ECF;
        gModoNFCe = 1; // no control rows
    }
    void TearDown() override {
        gModoNFCe = 0;
        // The tables test points this global at a connection on its own stack, so it is cleared
        // here, where an early exit from the test body cannot skip it.
        gConexaoRetaguarda = nullptr;
        ZelimoTest::TearDown();
    }
    void SemModelo() {
        PAF.ACBrECF1 = &Nula;
        // After the swap there is no recorder behind PAF, so a test that calls this must not read
        // through ECF.
        ECF = nullptr;
    }
    FakeFiscalPrinter Gravador;
    NullFiscalPrinter Nula;
    FakeFiscalPrinter *ECF = nullptr;
    // Declared after both printers and so destroyed before them: the printer ACBrECF1 points to is
    // still alive while PAF is torn down.
    TFuncoesPAF PAF;
};

} // namespace

TEST_F(FuncoesPAFMenu, FiscalDayCommands) {
    PAF.LeituraX();
    PAF.AbreJornadaFiscal(150.5);
    // The moment given here reaches the printer with its time, as "15/01/2025 23:00:00";
    // EmiteReducaoZ in the next test records no date at all.
    PAF.FecharAbreJornadaFiscal(TestClock::At(2025, 1, 15, 23, 0, 0));
    PAF.EfetuaSangria(QStringLiteral("25,40"));
    PAF.EfetuaSuprimento(QStringLiteral("10"));
    // Nothing reaches the printer for a zero or a text that is no number.
    PAF.EfetuaSangria(QStringLiteral("0"));
    PAF.EfetuaSuprimento(QStringLiteral("dez"));
    // The text is read with a decimal comma, so "18,00" is recorded as the number 18.
    PAF.AdicionarAliquotaECF(QStringLiteral("18,00"), 5);
    PAF.AdicionarFormaPagtoECF(QStringLiteral("CARTAO"));
    // Comparing the whole list pins the order of the calls and also shows that the "0" and "dez"
    // calls added no entry.
    EXPECT_EQ(ECF->Chamadas, QStringList({
                                 "LeituraX",
                                 "LeituraX",
                                 "Suprimento 150,5||SUPRIMENTO|DINHEIRO",
                                 "ReducaoZ 15/01/2025 23:00:00",
                                 "Sangria 25,4||SANGRIA|DINHEIRO",
                                 "Suprimento 10||SUPRIMENTO|DINHEIRO",
                                 "ProgramaAliquota 18|T",
                                 "ProgramaFormaPagamento CARTAO|S",
                             }));
    // The zero and the text that is no number are dropped silently, with no message to the
    // operator.
    EXPECT_TRUE(Dialogs.Shown().isEmpty());
}

TEST_F(FuncoesPAFMenu, ReductionOfTheDayGoesThroughTheFiscalDayClosing) {
    ECF->Movimento = TestClock::At(2025, 1, 15, 8, 0, 0); // today
    Dialogs
        .ExpectBox(QStringLiteral("Para emitir a redução do dia, use a opção para fechar a Jornada Fiscal!"))
        .WithIcon(mtWarning);
    // The box has already told the operator why, so the refusal unwinds with EAbort, which by
    // Delphi convention carries no message of its own to show.
    EXPECT_THROW(PAF.EmiteReducaoZ(), EAbort);
    EXPECT_EQ(ECF->Conta(QStringLiteral("ReducaoZ")), 0);

    ECF->Movimento = TestClock::At(2025, 1, 14); // yesterday's movement still open
    PAF.EmiteReducaoZ();
    // Nothing follows the space because no date is recorded on this route.
    EXPECT_EQ(ECF->Chamadas.last(), QStringLiteral("ReducaoZ "));
}

TEST_F(FuncoesPAFMenu, RefusalsWithoutAModel) {
    SemModelo();
    // One row per operation: a name for the failure trace, the call, and the box it must raise.
    // The lambdas capture nothing and receive the terminal object as an argument, so the rows do
    // not depend on the fixture.
    struct TCaso {
        const char *Operacao;
        std::function<void(TFuncoesPAF &)> Executa;
        const char *Texto;
        TMsgDlgType Icone;
    };
    const TCaso casos[] = {
        {"LeituraX", [](TFuncoesPAF &p) { p.LeituraX(); }, "Falha de comunicação com ECF!", mtCustom},
        {"AbreJornadaFiscal", [](TFuncoesPAF &p) { p.AbreJornadaFiscal(10); },
         "Erro ao comunicar com a impressora!", mtCustom},
        {"FecharAbreJornadaFiscal", [](TFuncoesPAF &p) { p.FecharAbreJornadaFiscal(Now()); },
         "Erro ao comunicar com a impressora!", mtCustom},
        {"EfetuaSangria", [](TFuncoesPAF &p) { p.EfetuaSangria(QStringLiteral("5")); },
         "Falha de comunicação com ECF!", mtCustom},
        {"EfetuaSuprimento", [](TFuncoesPAF &p) { p.EfetuaSuprimento(QStringLiteral("5")); },
         "Falha de comunicação com ECF!", mtCustom},
        {"AdicionarAliquotaECF", [](TFuncoesPAF &p) { p.AdicionarAliquotaECF(QStringLiteral("7"), 0); },
         "Erro ao cadastrar aliquota!!!", mtWarning},
        {"AdicionarFormaPagtoECF", [](TFuncoesPAF &p) { p.AdicionarFormaPagtoECF(QStringLiteral("PIX")); },
         "Erro ao cadastrar aliquota!!!", mtWarning},
        {"CancelarCupomNaoFiscal", [](TFuncoesPAF &p) { p.CancelarCupomNaoFiscal(); },
         "Erro ao comunicar com a impressora!!1", mtCustom},
        {"ImprimeRelatorioGerencial",
         [](TFuncoesPAF &p) { p.ImprimeRelatorioGerencial(QStringLiteral("x")); },
         "Erro ao comunicar com a impressora!!!", mtError},
        // A report the printer does not open shows one box and prints nothing more.
        {"EmiteGerencialSangria",
         [](TFuncoesPAF &p) {
             p.EmiteGerencialSangria(QStringLiteral("001"), QStringLiteral("ANA"), Now(), 5);
         },
         "Erro ao comunicar com a impressora!!!", mtError},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Operacao);
        // The texts are UTF-8 literals with accented letters, hence fromUtf8. The box is announced
        // before the call because the operation raises it while it runs.
        Dialogs.ExpectBox(QString::fromUtf8(c.Texto)).WithIcon(c.Icone);
        c.Executa(PAF);
        // Checked inside the loop so that a box that never came is reported under its own
        // operation and not carried into the next one.
        Dialogs.VerifyAllShown();
    }
    // The remaining operations refuse in other ways: opening a report shows a box and returns
    // false, reading the version throws, and the two MFD calls return false with no box announced.
    Dialogs.ExpectBox(QStringLiteral("Erro ao comunicar com a impressora!!!")).WithIcon(mtError);
    EXPECT_FALSE(PAF.AbreRelatorioGerencial());
    EXPECT_THROW(PAF.RetornaVersaoImpressora(), EACBrECFErro);
    EXPECT_FALSE(PAF.EspelhoMFD(QStringLiteral("mfd.txt"), {}, {}, Now(), Now(), true));
    EXPECT_FALSE(PAF.ArquivoMFD(QStringLiteral("mfd.txt"), {}, {}, Now(), Now(), true));
}

TEST_F(FuncoesPAFMenu, FiscalMemoryAndMfdFiles) {
    const TDateTime i = TestClock::At(2025, 1, 1, 13, 0, 0), f = TestClock::At(2025, 1, 31, 18, 0, 0);
    // The four calls walk through the flags. The first flag chooses a file instead of paper, the
    // second a date range instead of the numbers, and the third is recorded as S or N. The last
    // one turns the file reading into ArquivoMF. So this call ignores 10 and 20 and records
    // "01/01/2025-31/01/2025|S", while the next one, with the second flag false, records
    // "10-20|N".
    PAF.MemoriaFiscal(QStringLiteral("10"), QStringLiteral("20"), i, f, false, true, true, {}, false);
    PAF.MemoriaFiscal(QStringLiteral("10"), QStringLiteral("20"), i, f, false, false, false, {}, false);
    PAF.MemoriaFiscal({}, {}, i, f, true, true, false, QStringLiteral("mf.txt"), false);
    PAF.MemoriaFiscal(QStringLiteral("3"), QStringLiteral("4"), i, f, true, false, false,
                      QStringLiteral("mf.txt"), true);
    // The last argument picks the range as the second flag of MemoriaFiscal does: false takes
    // 100-200, and true, as in the ArquivoMFD call below, takes the dates.
    EXPECT_TRUE(
        PAF.EspelhoMFD(QStringLiteral("e.txt"), QStringLiteral("100"), QStringLiteral("200"), i, f, false));
    // Set between the two calls, so it can only affect ArquivoMFD: the mirror before it is
    // recorded with DLL, the file after it with PAF.
    PAF.gMFDDLL = true;
    EXPECT_TRUE(PAF.ArquivoMFD(QStringLiteral("a.txt"), {}, {}, i, f, true));
    // The object hands the printer converted paths, so the expected strings must go through the
    // same conversion.
    const QString mf = NativePath(QStringLiteral("mf.txt"));
    QStringList esperadas;
    esperadas << QStringLiteral("LeituraMemoriaFiscal 01/01/2025-31/01/2025|S")
              << QStringLiteral("LeituraMemoriaFiscal 10-20|N")
              << QStringLiteral("LeituraMemoriaFiscalSerial 01/01/2025-31/01/2025|N|") + mf
              << QStringLiteral("ArquivoMF 3-4|") + mf
              << QStringLiteral("EspelhoMFD 100-200|") + NativePath(QStringLiteral("e.txt")) +
                     QStringLiteral("|DLL")
              << QStringLiteral("ArquivoMFD 01/01/2025-31/01/2025|") + NativePath(QStringLiteral("a.txt")) +
                     QStringLiteral("|PAF");
    EXPECT_EQ(ECF->Chamadas, esperadas);
    // Naming an operation in Falhas makes the recorder fail it; the failure must come back as
    // false, not as an exception.
    ECF->Falhas << QStringLiteral("EspelhoMFD");
    EXPECT_FALSE(PAF.EspelhoMFD(QStringLiteral("e.txt"), {}, {}, i, f, true));
}

TEST_F(FuncoesPAFMenu, ReportTexts) {
    // Blank report lines are not empty: they carry 44 spaces, the full width of the centred lines.
    const QString branco(44, QLatin1Char(' '));
    // 12.345 is printed with two decimals as 12,35, and the customer's name is cut to its first 33
    // characters, ending in "LONG".
    PAF.EmiteGerencialVendaPrazo(TestClock::At(2025, 1, 15), 12.345,
                                 QStringLiteral("CLIENTE COM UM NOME BEM MAIS LONGO "
                                                "QUE TRINTA E TRES"));
    EXPECT_EQ(ECF->Relatorio, QStringList({
                                  "              VENDA A PRAZO                 \r\n",
                                  "DATA: 15/01/2025\r\n",
                                  "VALOR DO COMPRA: 12,35\r\n",
                                  "CLIENTE: CLIENTE COM UM NOME BEM MAIS LONG\r\n",
                                  branco + "\r\n",
                                  branco + "\r\n",
                                  branco + "\r\n",
                                  "   --------------------------------------   \r\n",
                                  "           ASSINATURA DO CLIENTE            \r\n",
                                  branco + "\r\n",
                                  "     RECONHEÇO E PAGAREI A DIVIDA ACIMA     \r\n",
                                  branco + "\r\n",
                              }));
    // Relatorio holds only the printed lines, so the opening and closing of the report are checked
    // in the call list.
    EXPECT_EQ(ECF->Chamadas.first(), QStringLiteral("AbreRelatorioGerencial"));
    EXPECT_EQ(ECF->Chamadas.last(), QStringLiteral("FechaRelatorio"));

    // The recorder keeps adding lines from one report to the next, so it is emptied before each
    // new one.
    ECF->Relatorio.clear();
    PAF.EmiteGerencialPromocional(57.1, QStringLiteral("123"));
    ASSERT_EQ(ECF->Relatorio.size(), 1) << "one report line with the lines inside";
    const QStringList linhas = ECF->Relatorio.first().split(QStringLiteral("\r\n"));
    // That makes 17 line ends, and splitting on them gives 18 pieces, the last two empty.
    EXPECT_EQ(linhas.size(), 18); // 16 lines, the closing CR LF of the last one and the line's own
    EXPECT_EQ(linhas[2], QStringLiteral("VALOR DO COPOM: 57,10"));
    // The coupon number is filled with zeros to six digits, so "123" becomes 000123.
    EXPECT_EQ(linhas[3], QStringLiteral("CUPOM FISCAL No: 000123"));

    ECF->Relatorio.clear();
    PAF.EmiteGerencialTicket(TestClock::At(2025, 1, 15), 30, 4.5, QStringLiteral("JOSE"),
                             QStringLiteral("000777"));
    // Unlike the promotional slip, the ticket is sent line by line, so here an index into
    // Relatorio is a line of the ticket.
    EXPECT_EQ(ECF->Relatorio.size(), 14);
    EXPECT_EQ(ECF->Relatorio[3], QStringLiteral("VALOR DO VALE: 4,50\r\n"));
    EXPECT_EQ(ECF->Relatorio[12], QStringLiteral("   NUMERO: 000777\r\n"));
}

TEST_F(FuncoesPAFMenu, DayTotalsPerRate) {
    // A rate becomes a four-digit code, the percentage times 100 with leading zeros: 18 gives
    // 1800, 7 gives 0700 and 12.5 gives 1250. The 7 has a zero total and must still get its row.
    ECF->AliquotasProgramadas = {{18, "T", 100.5}, {7, "T", 0}, {12.5, "T", 3}};
    ECF->Cancelamentos = 4;
    ECF->Descontos = 1.5;
    ECF->Substituicao = 9;
    ECF->NaoTributado = 2;
    ECF->Isencao = 1;
    // These values differ from the printer's 4 and 1.5 on purpose of the check: the CANC and DESC
    // rows must show the printer's figures, and both fields must be back at zero afterwards.
    PAF.gCancelados = 8;
    PAF.gDescontos = 8;
    TClientDataSet cds;
    cds.SetFieldDefs(
        {{QStringLiteral("ALIQUOTA_TRIB"), ftString, 4, 0}, {QStringLiteral("TOTALIZADOR"), ftFloat, 0, 0}});
    cds.CreateDataSet();
    cds.Append();
    // A row left from an earlier use; it must be gone from the result, so the dataset is emptied
    // before it is filled.
    cds.FieldByName(QStringLiteral("ALIQUOTA_TRIB"))->SetAsString(QStringLiteral("OLD"));
    cds.Post();
    PAF.GuardaDadosJornada(&cds);
    QStringList linhas;
    for (cds.First(); !cds.Eof(); cds.Next())
        linhas << cds.FieldByName(QStringLiteral("ALIQUOTA_TRIB"))->AsString() + "=" +
                      FloatToStr(cds.FieldByName(QStringLiteral("TOTALIZADOR"))->AsFloat());
    // The rates come first, in the order the printer has them, followed by the fixed codes:
    // Substituicao goes to F, NaoTributado to N and Isencao to I.
    EXPECT_EQ(linhas,
              QStringList({"1800=100,5", "0700=0", "1250=3", "CANC=4", "DESC=1,5", "F=9", "N=2", "I=1"}));
    EXPECT_EQ(PAF.gCancelados, 0);
    EXPECT_EQ(PAF.gDescontos, 0);
}

TEST_F(FuncoesPAFMenu, TableReportsReadTheTablesDatabase) {
    TillDatabase mesas;
    TSQLConnection conexao;
    AbreBancoCaixa(conexao, mesas.Path());
    gConexaoRetaguarda = &conexao;
    gConexaoPrincipal = nullptr; // the till database is not where the tables live
    PAF.sContaCER = 0;

    PAF.MesasAbertas();
    EXPECT_TRUE(ECF->Chamadas.isEmpty()) << "no open table: no report";
    EXPECT_EQ(PAF.sContaCER, 0);

    // The blanks around the number must be trimmed to "12", and of the full timestamp in hora only
    // the time may appear after "as".
    conexao.ExecuteDirect(
        QStringLiteral("insert into mesas_abertas (id, id_mesa, data, hora, status, numero_mesa) "
                       "values (1, 1, '2025-01-15', '2025-01-15 19:05:09', 0, ' 12 ')"));
    // Status 1 keeps this table out of the report, which must list number 12 alone.
    conexao.ExecuteDirect(
        QStringLiteral("insert into mesas_abertas (id, id_mesa, data, hora, status, numero_mesa) "
                       "values (2, 2, '2025-01-15', '2025-01-15 19:00:00', 1, '13')"));
    PAF.MesasAbertas();
    EXPECT_EQ(ECF->Relatorio,
              QStringList({"MESAS ABERTAS", "", "Mesa No.: 12 - Aberta em 15/01/2025 as 19:05:09"}));
    // The counter stayed at 0 when nothing was printed and moves to 1 with the first report.
    EXPECT_EQ(PAF.sContaCER, 1);
    EXPECT_EQ(ECF->Conta(QStringLiteral("FechaRelatorio")), 1);
    conexao.Close();
}

TEST_F(FuncoesPAFMenu, AuthenticatedFilesListSignedWithTheRsaKey) {
    // The keys are new on each run, so the signature cannot be compared with a fixed text; it is
    // verified with the public half instead.
    QString privada, publica;
    GeraChavesRSA(1024, privada, publica);
    PAF.gChavePriv = privada;
    TClientDataSet tec;
    TFieldDefs defs;
    for (const char *c : {"CNPJ", "INSCEST", "INSCMUN", "EMPRESA", "NR_LAUDO_TECNICO", "PAFECF", "VERSAO"})
        defs.push_back({QLatin1String(c), ftString, 100, 0});
    tec.SetFieldDefs(defs);
    tec.CreateDataSet();
    tec.Append();
    // Thirteen digits: the file must show 01234567000190, filled with a leading zero to 14.
    tec.FieldByName(QStringLiteral("CNPJ"))->SetAsString(QStringLiteral("1234567000190"));
    tec.FieldByName(QStringLiteral("INSCEST"))->SetAsString(QStringLiteral("ISENTO"));
    tec.FieldByName(QStringLiteral("INSCMUN"))->SetAsString(QStringLiteral("987"));
    tec.FieldByName(QStringLiteral("EMPRESA"))->SetAsString(QStringLiteral("SOFTWARE HOUSE LTDA"));
    tec.FieldByName(QStringLiteral("NR_LAUDO_TECNICO"))->SetAsString(QStringLiteral("LAUDO1"));
    tec.FieldByName(QStringLiteral("PAFECF"))->SetAsString(QStringLiteral("ZELIMO"));
    tec.FieldByName(QStringLiteral("VERSAO"))->SetAsString(QStringLiteral("1.0"));
    tec.Post();
    PAF.sCdsDadosTecnico = &tec;

    // Returns the lines for reading and the raw bytes for the signature check. Latin-1 maps each
    // byte to one character, so columns can be counted in characters. The file ends in CR LF, so
    // the last piece of the split is empty.
    auto linhasDoArquivo = [this](QByteArray &conteudo) {
        QFile f(Folder.Path(QStringLiteral("ArqMD5.txt")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        conteudo = f.readAll();
        return QString::fromLatin1(conteudo).split(QStringLiteral("\r\n"));
    };
    // Fixed columns follow the N1 mark: 14 for each of the three registrations and 50 for the
    // company, whose 19 characters take 31 blanks.
    const QString n1 = QStringLiteral("N101234567000190ISENTO        987           SOFTWARE HOUSE LTDA") +
                       QString(31, QLatin1Char(' '));
    const QString n2 =
        QStringLiteral("N2LAUDO1    ZELIMO") + QString(44, QLatin1Char(' ')) + QStringLiteral("1.0       ");

    // No executable and no library: N9 counts none.
    QByteArray conteudo;
    QString digesto = PAF.GeraMD5PAFECF();
    QStringList linhas = linhasDoArquivo(conteudo);
    // N1, N2, N9, the signature line and the empty piece. ASSERT stops the test before the indexes
    // below can run past the list.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0], n1);
    EXPECT_EQ(linhas[1], n2);
    EXPECT_EQ(linhas[2], QStringLiteral("N901234567000190ISENTO        000000"));
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("EAD")));
    EXPECT_EQ(linhas[4], QString());
    // The returned digest is taken over the finished file, signature line included.
    EXPECT_EQ(digesto, MD5TextoHex(MD5Arquivo(Folder.Path(QStringLiteral("ArqMD5.txt")))));
    // The signature covers the bytes before its own line, including the CR LF that ends N9. What
    // follows the EAD mark is the signature in hexadecimal.
    const QByteArray assinado = conteudo.left(conteudo.indexOf("EAD"));
    EXPECT_TRUE(VerificaAssinaturaRSA(assinado, QByteArray::fromHex(linhas[3].mid(3).toLatin1()), publica));
    // One added byte must break the verification, which shows that the check above does not accept
    // just anything.
    EXPECT_FALSE(
        VerificaAssinaturaRSA(assinado + "x", QByteArray::fromHex(linhas[3].mid(3).toLatin1()), publica));

    // Executables first, then libraries, each by name; a long name keeps its last 50 characters.
    const QString longo = QString(55, QLatin1Char('b')) + QStringLiteral(".dll");
    ASSERT_TRUE(Folder.Write(QStringLiteral("zelimo.exe"), "exe"));
    // Written before a.dll but expected after it, so the order in the list cannot come from the
    // order of creation.
    ASSERT_TRUE(Folder.Write(longo, "dll"));
    ASSERT_TRUE(Folder.Write(QStringLiteral("a.dll"), "a"));
    // Neither an executable nor a library: it gets no N3 line and is left out of the count of 3.
    ASSERT_TRUE(Folder.Write(QStringLiteral("leia.txt"), "texto"));
    PAF.GeraMD5PAFECF();
    linhas = linhasDoArquivo(conteudo);
    // The three N3 lines bring the 5 pieces to 8, so the second run replaced the file instead of
    // adding to it.
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_EQ(linhas[2], QStringLiteral("N3zelimo.exe") + QString(40, QLatin1Char(' ')) +
                             MD5TextoHex(MD5Arquivo(Folder.Path(QStringLiteral("zelimo.exe")))));
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("N3a.dll ")));
    // Skips the N3 mark and takes the 50-character name column: of the 59 characters, the last 46
    // letters b and ".dll" remain.
    EXPECT_EQ(linhas[4].mid(2, 50), longo.right(50));
    EXPECT_EQ(linhas[5], QStringLiteral("N901234567000190ISENTO        000003"));

    // Without a key the list is not signed and the caller hears why.
    PAF.gChavePriv.clear();
    EXPECT_THROW(PAF.GeraMD5PAFECF(), Exception);
}
