// The terminal object's settings file ArqVerifica.ini: defaults, reading rules, the scrambled serial and
// grand total, the sealed private key and the report counter.
#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <functional>
#include <QDir>
#include <QFile>

namespace {

// The tests reach the settings file by three routes: through TFuncoesPAF, through TIniFile in
// Grava and Le, and as raw bytes in Bruto. Comparing the routes shows whether a value was really
// stored, and in what form. PAF is the object under test; several tests read back with a second,
// fresh object, so that a value still held in memory cannot pass for one read from disk.
class FuncoesPAFIni : public ZelimoTest {
protected:
    QString Arquivo() const { return ProgramFolder() + QStringLiteral("ArqVerifica.ini"); }
    // The TIniFile is a temporary that ends with the statement, so no object of this helper stays
    // open on the file when the test reads it.
    void Grava(const QString &secao, const QString &chave, const QString &valor) {
        TIniFile(Arquivo()).WriteString(secao, chave, valor);
    }
    // The marker tells a missing key from one that is present but empty, which a plain empty
    // default could not do.
    QString Le(const QString &secao, const QString &chave) {
        return TIniFile(Arquivo()).ReadString(secao, chave, QStringLiteral("<ausente>"));
    }
    // Gives the stored bytes without any parsing, for checks on what the file itself reveals. A
    // file that cannot be opened gives an empty array.
    QByteArray Bruto() const {
        QFile f(Arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TFuncoesPAF PAF;
};

// One row of the defaults table. The getter wraps its field in a QVariant, so texts, numbers and
// flags can share a table and one comparison.
struct TEsperado {
    const char *Nome;
    std::function<QVariant(const TFuncoesPAF &)> Valor;
    QVariant Padrao;
};

} // namespace

TEST_F(FuncoesPAFIni, MissingFileGivesEveryDefault) {
    // This is a global, not a field of PAF, so a value left by another test is cleared first; the
    // address checked below must then come from the read.
    gIPServidor.clear();
    PAF.LeArquivoINI();
    const TEsperado casos[] = {
        {"gSerial", [](auto &p) { return QVariant(p.gSerial); }, QString()},
        {"gGT", [](auto &p) { return QVariant(p.gGT); }, QString()},
        {"gPortaECF", [](auto &p) { return QVariant(p.gPortaECF); }, QString()},
        {"gBaudRateECF", [](auto &p) { return QVariant(p.gBaudRateECF); }, 9600},
        {"gCaixa", [](auto &p) { return QVariant(p.gCaixa); }, QString()},
        {"gModeloECF", [](auto &p) { return QVariant(p.gModeloECF); }, 0},
        {"gNumDigito", [](auto &p) { return QVariant(p.gNumDigito); }, 5},
        {"gTEF", [](auto &p) { return QVariant(p.gTEF); }, false},
        {"gPathTEFDial", [](auto &p) { return QVariant(p.gPathTEFDial); }, QStringLiteral("C:\\Tef_Dial\\")},
        {"gPathTECBAN", [](auto &p) { return QVariant(p.gPathTECBAN); }, QStringLiteral("C:\\Tef_Disk\\")},
        {"gPathHiperTEF", [](auto &p) { return QVariant(p.gPathHiperTEF); }, QString()},
        {"gCartoes", [](auto &p) { return QVariant(p.gCartoes); }, 0},
        {"sTEFViaUnica", [](auto &p) { return QVariant(p.sTEFViaUnica); }, true},
        {"sCartaoQuali", [](auto &p) { return QVariant(p.sCartaoQuali); }, true},
        {"gVerEstadoECF", [](auto &p) { return QVariant(p.gVerEstadoECF); }, true},
        {"gDecimais", [](auto &p) { return QVariant(p.gDecimais); }, 2},
        {"Retirada", [](auto &p) { return QVariant(p.Retirada); }, 0.0},
        {"gMensPromocional", [](auto &p) { return QVariant(p.gMensPromocional); },
         QStringLiteral("Obrigado pela compra e Volte sempre!")},
        {"gImprimirNFCe", [](auto &p) { return QVariant(p.gImprimirNFCe); }, true},
        {"gRestaurante", [](auto &p) { return QVariant(p.gRestaurante); }, false},
        {"gFormatoDec", [](auto &p) { return QVariant(p.gFormatoDec); }, QStringLiteral("0.00")},
        {"gMascaraDec", [](auto &p) { return QVariant(p.gMascaraDec); },
         QStringLiteral("###,###,###,##0.00")},
    };
    // The field name is printed on a mismatch, since the row's getter alone would not tell which
    // default is wrong.
    for (const TEsperado &c : casos)
        EXPECT_EQ(c.Valor(PAF), c.Padrao) << c.Nome;
    EXPECT_EQ(gIPServidor, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(QFile::exists(Arquivo())) << "reading never creates the file";
}

// Rules shown by the rows: a key that is present but empty wins over the default, so PathTEFDial
// gives an empty text and not C:\Tef_Dial\. A number that does not parse gives the default: abc
// for DECIMAIS gives 2. A flag is false for 0 and true for another number such as 5, while abc
// falls back to its default. Decimals accept a comma or a point.
TEST_F(FuncoesPAFIni, ReadingRulesForPresentKeys) {
    struct TCaso {
        const char *Secao, *Chave, *Gravado;
        std::function<QVariant(const TFuncoesPAF &)> Valor;
        QVariant Esperado;
    };
    const TCaso casos[] = {
        {"TEF", "PathTEFDial", "", [](auto &p) { return QVariant(p.gPathTEFDial); }, QString()},
        {"PAFECF", "CAIXA", "", [](auto &p) { return QVariant(p.gCaixa); }, QString()},
        {"GERAL", "DECIMAIS", "abc", [](auto &p) { return QVariant(p.gDecimais); }, 2},
        {"TEF", "NumCartoes", "x1", [](auto &p) { return QVariant(p.gCartoes); }, 0},
        {"TEF", "VIAS", "0", [](auto &p) { return QVariant(p.sTEFViaUnica); }, false},
        {"TEF", "VIAS", "abc", [](auto &p) { return QVariant(p.sTEFViaUnica); }, true},
        {"TEF", "TEF", "5", [](auto &p) { return QVariant(p.gTEF); }, true},
        {"GERAL", "RETIRADA", "12,5", [](auto &p) { return QVariant(p.Retirada); }, 12.5},
        {"GERAL", "RETIRADA", "12.5", [](auto &p) { return QVariant(p.Retirada); }, 12.5},
        {"GERAL", "MINPROMO", "x", [](auto &p) { return QVariant(p.gMinPromocional); }, 0.0},
        {"BALANCA", "DATABITIS", "8", [](auto &p) { return QVariant(p.gDataBits); }, 8},
        {"GERAL", "IMPRESSORA", "Termica 80", [](auto &p) { return QVariant(p.gImpressora); },
         QStringLiteral("Termica 80")},
    };
    for (const TCaso &c : casos) {
        // Starting without a file leaves just this row's key in it; the same key appears in
        // several rows with different values.
        QFile::remove(Arquivo());
        Grava(QString::fromLatin1(c.Secao), QString::fromLatin1(c.Chave), QString::fromLatin1(c.Gravado));
        // A fresh object per row, so a field set by an earlier row cannot make a later one pass.
        TFuncoesPAF paf;
        paf.LeArquivoINI();
        EXPECT_EQ(c.Valor(paf), c.Esperado) << c.Chave << "=" << c.Gravado;
    }
}

// The format takes one zero per decimal. The mask also gains one # before the point with each
// step: ##0.00 for 2, ###0.000 for 3, up to #####0.00000 for 5.
TEST_F(FuncoesPAFIni, DecimalsGiveFormatAndMask) {
    struct TCaso {
        const char *Decimais, *Formato, *Mascara;
    };
    const TCaso casos[] = {
        {"2", "0.00", "###,###,###,##0.00"},           {"3", "0.000", "###,###,###,###0.000"},
        {"4", "0.0000", "###,###,###,####0.0000"},     {"5", "0.00000", "###,###,###,#####0.00000"},
        {"6", "0.000000", "###,###,###,#####0.00000"}, // 6 keeps the mask of the read before
    };
    // The rows must run in this order on the same PAF. The last one expects the mask set by the
    // row for 5, which a new object would not have.
    for (const TCaso &c : casos) {
        Grava(QStringLiteral("GERAL"), QStringLiteral("DECIMAIS"), QString::fromLatin1(c.Decimais));
        PAF.LeArquivoINI();
        EXPECT_EQ(PAF.gFormatoDec, QString::fromLatin1(c.Formato)) << c.Decimais;
        EXPECT_EQ(PAF.gMascaraDec, QString::fromLatin1(c.Mascara)) << c.Decimais;
    }
}

TEST_F(FuncoesPAFIni, SerialAndGrandTotalRoundTripWhateverTheirBytes) {
    QString todos;
    // Every Latin-1 character but NUL, used as a grand total to show that the scrambling loses no
    // byte value.
    for (int c = 1; c < 256; ++c)
        todos += QChar(char16_t(c));
    // The rows carry characters that mean something in an ini file or an escape scheme: semicolon,
    // equals sign, quote, percent, line ends and tab. Stored as they are, a line end would split
    // the entry and a quote might be dropped on reading.
    const QString casos[][2] = {
        {QStringLiteral("0"), QStringLiteral("0,00")},
        {QStringLiteral("BE091210100000000001"), QStringLiteral("123456,78")},
        {QStringLiteral("A;B=C\"D"), QStringLiteral("%41 %20")},
        {QString(QChar(u'\r')) + QChar(u'\n') + QStringLiteral("x"),
         QString(QChar(u'\t')) + QStringLiteral("9")},
        {QStringLiteral("ÁÉÇ\x80\x9D"), todos},
    };
    for (const auto &c : casos) {
        // Marker values, different from the arguments passed below, reveal whether the writer
        // copies its arguments into the fields.
        PAF.gSerial = QStringLiteral("antes");
        PAF.gGT = QStringLiteral("antes");
        PAF.gModeloECF = 7;
        PAF.GravaArqINI(c[0], c[1], QStringLiteral("md5"), 3);
        EXPECT_EQ(PAF.gSerial, QStringLiteral("antes")) << "the writer leaves the fields";
        EXPECT_EQ(PAF.gGT, QStringLiteral("antes"));
        EXPECT_EQ(PAF.gModeloECF, 7);
        // A short serial such as 0 could turn up in the file by chance, in another key's value. Of
        // these rows just the 20-character one is long enough for the check.
        if (c[0].size() > 8) {
            EXPECT_FALSE(Bruto().contains(c[0].toLatin1())) << "the serial is kept scrambled";
        }
        // Reading into a new object proves that the values come from the file, as PAF still holds
        // its markers.
        TFuncoesPAF lido;
        lido.LeArquivoINI();
        // The serial is trimmed after it is unscrambled; the grand total is not.
        EXPECT_EQ(lido.gSerial, Trim(c[0]));
        // The fourth row shows the difference: the serial CR LF x comes back as x, while the grand
        // total keeps its leading tab.
        EXPECT_EQ(lido.gGT, c[1]);
        // The 3 passed as an argument is what gets stored, not the 7 held in the field.
        EXPECT_EQ(lido.gModeloECF, 3);
    }
}

TEST_F(FuncoesPAFIni, WriterWritesEveryKeyFromTheFields) {
    // Reading first fills the fields with their defaults. The checks on VIAS, PathTEFDial and
    // MENSAGEMPROMO rely on this, since the test does not set those fields.
    PAF.LeArquivoINI();
    PAF.gCaixa = QStringLiteral("001");
    PAF.gPortaECF = QStringLiteral("003");
    PAF.gDecimais = 3;
    PAF.Retirada = 150.5;
    PAF.gRestaurante = true;
    // The writer takes this value from the global, so setting it here is enough for it to reach
    // IP_SERVIDOR.
    gIPServidor = QStringLiteral("10.0.0.9");
    // Serial, grand total and model come from the arguments; the other keys checked below come
    // from the fields and the global.
    PAF.GravaArqINI(QStringLiteral("0"), QStringLiteral("0,00"), QString(), 2);
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("CAIXA")), QStringLiteral("001"));
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("Porta")), QStringLiteral("003"));
    EXPECT_EQ(Le(QStringLiteral("PAFECF"), QStringLiteral("Modelo")), QStringLiteral("2"));
    EXPECT_EQ(Le(QStringLiteral("GERAL"), QStringLiteral("DECIMAIS")), QStringLiteral("3"));
    // Decimals are written with a comma and flags as 1 or 0, forms that the reader takes back.
    EXPECT_EQ(Le(QStringLiteral("GERAL"), QStringLiteral("RETIRADA")), QStringLiteral("150,5"));
    EXPECT_EQ(Le(QStringLiteral("GERAL"), QStringLiteral("RESTAURANTE")), QStringLiteral("1"));
    EXPECT_EQ(Le(QStringLiteral("TEF"), QStringLiteral("VIAS")), QStringLiteral("1"));
    EXPECT_EQ(Le(QStringLiteral("TEF"), QStringLiteral("PathTEFDial")), QStringLiteral("C:\\Tef_Dial\\"));
    EXPECT_EQ(Le(QStringLiteral("GERAL"), QStringLiteral("IP_SERVIDOR")), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(Le(QStringLiteral("GERAL"), QStringLiteral("MENSAGEMPROMO")),
              QStringLiteral("Obrigado pela compra e Volte sempre!"));
    // The list comparison depends on order, so this fixes the order of the sections as well as
    // their names; the next check does the same for the keys of PAFECF.
    const QStringList secoes = TIniFile(Arquivo()).ReadSections();
    EXPECT_EQ(secoes,
              (QStringList{QStringLiteral("PAFECF"), QStringLiteral("FORMAPAGTO"), QStringLiteral("BALANCA"),
                           QStringLiteral("TEF"), QStringLiteral("RSA"), QStringLiteral("GERAL")}));
    EXPECT_EQ(TIniFile(Arquivo()).ReadSection(QStringLiteral("PAFECF")),
              (QStringList{QStringLiteral("Serial"), QStringLiteral("GTECF"), QStringLiteral("Modelo"),
                           QStringLiteral("Porta"), QStringLiteral("BaudRate"), QStringLiteral("CAIXA"),
                           QStringLiteral("PATHMENUFISCAL")}));
    TFuncoesPAF lido;
    lido.LeArquivoINI();
    EXPECT_EQ(lido.gDecimais, 3);
    EXPECT_DOUBLE_EQ(lido.Retirada, 150.5);
    EXPECT_EQ(gIPServidor, QStringLiteral("10.0.0.9"));
}

// The key is in another case too: caixa is written here and read back as CAIXA.
TEST_F(FuncoesPAFIni, UpperCaseFileNameIsTheSameFile) {
    TIniFile(ProgramFolder() + QStringLiteral("ArqVerifica.INI"))
        .WriteString(QStringLiteral("PAFECF"), QStringLiteral("caixa"), QStringLiteral("007"));
    PAF.LeArquivoINI();
    EXPECT_EQ(PAF.gCaixa, QStringLiteral("007"));
    PAF.GravaArqINI(QString(), QString(), QString(), 0);
    // The name filter of entryList ignores case by default, so a second file spelled differently
    // would be counted and make the size 2.
    EXPECT_EQ(QDir(ProgramFolder()).entryList({QStringLiteral("arqverifica.*")}, QDir::Files).size(), 1);
}

TEST_F(FuncoesPAFIni, PrivateKeyIsKeptSealed) {
    const QString chave = QStringLiteral("MIIEvQIBADANBgkqhkiG9w0BAQEFAASC");
    PAF.gChavePriv = chave;
    PAF.GravaArqINI(QString(), QString(), QString(), 0);
    // Two separate checks: the key's text is nowhere in the raw file, and the stored value carries
    // the mark that EhProtegido recognises. The second read then shows that the sealed form opens
    // to the same text.
    EXPECT_FALSE(Bruto().contains(chave.toLatin1()));
    EXPECT_TRUE(EhProtegido(Le(QStringLiteral("RSA"), QStringLiteral("CHAVEPRIV"))));
    TFuncoesPAF lido;
    lido.LeArquivoINI();
    EXPECT_EQ(lido.gChavePriv, chave);

    // A key stored in clear by an earlier version still reads, and is sealed when the file is written again.
    Grava(QStringLiteral("RSA"), QStringLiteral("CHAVEPRIV"), QStringLiteral("chave antiga"));
    // The object still holds the first key, so it has to read again to pick up the one just
    // planted.
    lido.LeArquivoINI();
    EXPECT_EQ(lido.gChavePriv, QStringLiteral("chave antiga"));
    // Nothing is passed about the key: the writer seals whatever gChavePriv holds, and so turns
    // the clear value into a sealed one.
    lido.GravaArqINI(QString(), QString(), QString(), 0);
    EXPECT_TRUE(EhProtegido(Le(QStringLiteral("RSA"), QStringLiteral("CHAVEPRIV"))));
}

TEST_F(FuncoesPAFIni, ReportCounterWritesOnlyItsKey) {
    // Puts one foreign section in the file. The final section list then shows that counting adds
    // TEF and none of the other sections that GravaArqINI would write.
    Grava(QStringLiteral("GERAL"), QStringLiteral("IMPRESSORA"), QStringLiteral("Termica"));
    PAF.LeArquivoINI();
    // With no CER key in the file the count starts from 0, so two calls give 2, both in the field
    // and on disk.
    PAF.IncrementaContadorCER();
    PAF.IncrementaContadorCER();
    EXPECT_EQ(PAF.sContaCER, 2);
    EXPECT_EQ(Le(QStringLiteral("TEF"), QStringLiteral("CER")), QStringLiteral("2"));
    PAF.ZeraContadorCER();
    EXPECT_EQ(Le(QStringLiteral("TEF"), QStringLiteral("CER")), QStringLiteral("0"));
    EXPECT_EQ(TIniFile(Arquivo()).ReadSections(),
              (QStringList{QStringLiteral("GERAL"), QStringLiteral("TEF")}));

    // The whole file is compared byte by byte, so even a rewrite with the same values in another
    // order would be noticed.
    const QByteArray antes = Bruto();
    PAF.AtualizaINI(true);
    EXPECT_EQ(Bruto(), antes);
}

// RemoveAspas takes out inner quotes as well as the outer pair: "a"b" becomes ab.
TEST(FuncoesPAFTexto, SmallHelpers) {
    EXPECT_TRUE(TFuncoesPAF::VerificaCaracterString(QStringLiteral("12x3"), QStringLiteral("x")));
    EXPECT_FALSE(TFuncoesPAF::VerificaCaracterString(QStringLiteral("123"), QStringLiteral("x")));
    EXPECT_EQ(TFuncoesPAF::RemoveAspas(QStringLiteral("\"a\"b\"")), QStringLiteral("ab"));
}
