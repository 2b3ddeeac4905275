/*
 * Drives TIniFile over real files under FHome and checks it from two sides: what the read methods
 * return and which bytes lie on disk. The file is seeded with Write or created by a first write,
 * then read back through the same object, a second object on the same path, or Bytes. The writing
 * object is still alive at those checks, so a write has to reach the file at once, not at
 * destruction. Later tests cover the content kept in memory between reads, which must give way
 * when the file is edited, replaced or removed from outside. There the order matters: seed, age
 * with Envelhece, read once, change, read again.
 */
#include "IniFiles.h"
#include "test_files_support.h"

#include <ctime>
#include <fcntl.h>
#include <QFileInfo>
#include <sys/stat.h>

class IniFileTest : public FilesTest {
protected:
    // FHome is joined without a separator, so it has to end in a slash.
    QString Path() const { return FHome + QStringLiteral("Teste.ini"); }
};

TEST_F(IniFileTest, ValuesComeBackAsWrittenOddBytesIncluded) {
    // Each text holds something an INI parser could take as syntax: further equals signs, a
    // leading semicolon or bracket, surrounding quotes, a trailing backslash. The order counts
    // too: the empty string is at index 9, and K9 is looked up by name at the end.
    const QStringList values = {
        QStringLiteral("simples"),       QStringLiteral("Ação ç ã é ü € ª º"),
        QStringLiteral("a=b=c"),         QStringLiteral(";não é comentário"),
        QStringLiteral("[não é seção]"), QStringLiteral("\"entre aspas\""),
        QStringLiteral("'apóstrofos'"),  QStringLiteral("C:\\nfce\\exec\\log\\"),
        QStringLiteral("%s %d \\n"),     QString(),
    };
    TIniFile ini(Path());
    for (int i = 0; i < values.size(); ++i)
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), values[i]);
    // A second object is used so that the values cannot come merely from state private to the
    // writer.
    TIniFile again(Path());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), QStringLiteral("def")),
                  values[i]);
    // A blank value is a value: the default is not taken.
    EXPECT_TRUE(again.ValueExists(QStringLiteral("S"), QStringLiteral("K9")));
}

TEST_F(IniFileTest, FileIsWindows1252WithCrLf) {
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("DADOS"), QStringLiteral("PATH"), QStringLiteral("C:\\Ação\\DADOS.FDB"));
    ini.WriteString(QStringLiteral("DADOS"), QStringLiteral("USUARIO"), QStringLiteral("SYSDBA"));
    ini.WriteString(QStringLiteral("TEF"), QStringLiteral("TIMER"), QStringLiteral("2"));
    // In Windows-1252 ç and ã take one byte each, E7 and E3, where UTF-8 would take two. The
    // second DADOS key joins the existing section, and TEF is appended with no blank line before
    // it.
    EXPECT_EQ(Bytes(Path()), QByteArray("[DADOS]\r\nPATH=C:\\A\xE7\xE3o\\DADOS.FDB\r\nUSUARIO=SYSDBA\r\n"
                                        "[TEF]\r\nTIMER=2\r\n"));
}

TEST_F(IniFileTest, WriteKeepsTheRestOfTheFile) {
    // The literal is split after \xE7 because a hex escape takes in as many hex digits as follow,
    // and the "a" of "alho" is one. The last two lines end in a bare LF on purpose, to show what a
    // write does to them.
    Write(Path(), "; cabe\xE7"
                  "alho\r\n"
                  "[Dados]\r\n"
                  "Path = C:\\a.fdb\r\n"
                  "; coment\xE1rio\r\n"
                  "Usuario=SYSDBA\r\n"
                  "\r\n"
                  "[Outra]\n"
                  "x=1\n");
    TIniFile ini(Path());
    // The section and key are asked for in capitals, yet the line found keeps the file's own
    // spelling, "Path". Only the blanks around the equals sign go, as the whole line is written
    // anew.
    ini.WriteString(QStringLiteral("DADOS"), QStringLiteral("PATH"), QStringLiteral("D:\\b.fdb"));
    // A new key goes after the last filled line of its section, so SENHA lands below Usuario and
    // the blank line still separates it from [Outra]. An unknown section, like Nova next, goes to
    // the end of the file.
    ini.WriteString(QStringLiteral("dados"), QStringLiteral("SENHA"), QStringLiteral("x"));
    ini.WriteString(QStringLiteral("Nova"), QStringLiteral("Chave"), QStringLiteral("v"));
    // The whole file is compared, so a lost comment or a moved line fails the test. The bare LF
    // endings come out as CRLF, even in a section that was not written to.
    EXPECT_EQ(Bytes(Path()), QByteArray("; cabe\xE7"
                                        "alho\r\n"
                                        "[Dados]\r\n"
                                        "Path=D:\\b.fdb\r\n"
                                        "; coment\xE1rio\r\n"
                                        "Usuario=SYSDBA\r\n"
                                        "SENHA=x\r\n"
                                        "\r\n"
                                        "[Outra]\r\n"
                                        "x=1\r\n"
                                        "[Nova]\r\n"
                                        "Chave=v\r\n"));
}

TEST_F(IniFileTest, SectionsAndKeysAreCaseInsensitiveAndValuesTrimmed) {
    Write(Path(), "[Servidor]\r\n  HostName  =   127.0.0.1  \r\n;Comentado=1\r\nsem igual\r\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("SERVIDOR"), QStringLiteral("hostname"), {}),
              QStringLiteral("127.0.0.1"));
    // Blanks around the section name passed by the caller are ignored as well, not just those in
    // the file.
    EXPECT_EQ(ini.ReadString(QStringLiteral(" servidor "), QStringLiteral("HOSTNAME"), {}),
              QStringLiteral("127.0.0.1"));
    // A line starting with a semicolon is a comment even if it has the form key=value, so asking
    // for its exact text still gives the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("SERVIDOR"), QStringLiteral(";Comentado"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Outra"), QStringLiteral("HostName"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Names come back as spelled in the file. Neither the comment nor the line without an equals
    // sign counts as a key.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("servidor")), QStringList{QStringLiteral("HostName")});
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsCreatedByTheFirstWrite) {
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("padrão")),
              QStringLiteral("padrão"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("B"), 7), 7);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path()));
    // Deleting from a file that does not exist is a quiet no-op: it must neither raise nor leave
    // an empty file behind.
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("B"));
    ini.EraseSection(QStringLiteral("A"));
    EXPECT_FALSE(QFileInfo::exists(Path()));
    // The same object answered with defaults before, so this also shows that it does not hold on
    // to the file being absent.
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("B"), 5);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("B"), 7), 5);
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    struct Case {
        const char *text;
        int integer;  // default 99
        // True stands both for a nonzero number and for a text that is no number, since the latter
        // gives the default. Only the text "0" yields false here.
        bool boolean; // default true
    };
    // Hexadecimal is read as a 32-bit pattern, so 0xFFFFFFFF is -1, while decimal must fit the
    // signed range, so 2147483648 gives 99. The lowest int is spelled -2147483647 - 1 because the
    // literal 2147483648 does not fit an int. The 64-bit rows would betray truncation: the low 32
    // bits of 9223372036854775807 are all ones, which would read as -1, and -18446744073709551615
    // would wrap to 1.
    const Case cases[] = {
        {"0", 0, false},
        {"1", 1, true},
        {"-15", -15, true},
        {"+8", 8, true},
        {"0x1F", 31, true},
        {"0XFF", 255, true},
        {"$10", 16, true},
        {"0xFFFFFFFF", -1, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", 99, true},
        {"12a", 99, true},
        {"1,5", 99, true},
        {"", 99, true},
        {"abc", 99, true},
        {"0x", 99, true},
        {"-0x10", -16, true},
        {"-0x80000000", -2147483647 - 1, true},
        {"  42  ", 42, true},
        {"T", 99, true},
        // Beyond 32 bits, at the 64-bit edge and past it: the default, never a wrapped value.
        {"-9223372036854775808", 99, true},
        {"9223372036854775807", 99, true},
        {"-18446744073709551615", 99, true},
        {"99999999999999999999999", 99, true},
        {"-2147483649", 99, true},
    };
    TIniFile ini(Path());
    for (const Case &c : cases) {
        // The same key is overwritten on each turn, so a read that returned the previous row's
        // value would show up. The blank row differs from ReadString: there a blank is a value,
        // here it is no number and gives the default.
        ini.WriteString(QStringLiteral("N"), QStringLiteral("V"), QString::fromUtf8(c.text));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("V"), 99), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("N"), QStringLiteral("V"), true), c.boolean) << c.text;
    }
    // The key "abc" was never written, only used as a value, so this checks the default false,
    // which the table does not cover.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("abc"), false));
    ini.WriteBool(QStringLiteral("N"), QStringLiteral("B1"), true);
    ini.WriteBool(QStringLiteral("N"), QStringLiteral("B0"), false);
    ini.WriteInteger(QStringLiteral("N"), QStringLiteral("I"), -42);
    // Reading the raw text pins the stored form: booleans are the digits 1 and 0, not words.
    EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("B1"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("B0"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("I"), {}), QStringLiteral("-42"));
}

TEST_F(IniFileTest, SectionListsAndErasing) {
    // The seed holds a repeated key, a section with only a comment, and a second [a] that differs
    // from [A] in case alone.
    Write(Path(), "[A]\r\nk1=1\r\nK2 = dois \r\nk1=repetida\r\n[Vazia]\r\n; só "
                  "comentário\r\n[B]\r\nx=\r\n[a]\r\nk3=3\r\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadSections(),
              (QStringList{QStringLiteral("A"), QStringLiteral("Vazia"), QStringLiteral("B")}));
    // A repeated section is listed once and only its first block is searched, so k3 is not found
    // under A. A repeated key is listed once too, with its first value: k1 is 1, not "repetida".
    EXPECT_EQ(ini.ReadSection(QStringLiteral("a")),
              (QStringList{QStringLiteral("k1"), QStringLiteral("K2")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("A")),
              (QStringList{QStringLiteral("k1=1"), QStringLiteral("K2=dois")}));
    QStringList out;
    ini.ReadSectionValues(QStringLiteral("B"), out);
    // A key with nothing after the equals sign is still listed.
    EXPECT_EQ(out, QStringList{QStringLiteral("x=")});
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("b")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Vazia"))); // no key: not there, as on the platform
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("C")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("K1")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("k3")));

    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("K2"));
    ini.EraseSection(QStringLiteral("vazia"));
    // DeleteKey removes only the K2 line, leaving both k1 lines. EraseSection takes the header
    // together with the comment under it. The second [a] block stays in the file although lookups
    // do not reach it.
    EXPECT_EQ(Bytes(Path()), QByteArray("[A]\r\nk1=1\r\nk1=repetida\r\n[B]\r\nx=\r\n[a]\r\nk3=3\r\n"));
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddKeys) {
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\r\n[X]\nB=1"));
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("S")});
    // CR and LF are each replaced by one blank, so the CRLF after "a" becomes two blanks and the
    // lone LF before B becomes one. Written as they are, they would start a section X with a key
    // B.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("a  [X] B=1"));
}

TEST_F(IniFileTest, WindowsFormNamesFindTheFileCaseInsensitively) {
    Write(FHome + QStringLiteral("ConfigZel.ini"), "[CRIPTOGRAFIA]\r\nSSLLIB=libOpenSSL\r\n");
    // A bare name, with no folder and another case than on disk, has to lead to the file in FHome.
    TIniFile ini(QStringLiteral("configZel.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("CRIPTOGRAFIA"), QStringLiteral("SSLLIB"), {}),
              QStringLiteral("libOpenSSL"));
    ini.WriteString(QStringLiteral("CRIPTOGRAFIA"), QStringLiteral("SSLLIB"), QStringLiteral("libNone"));
    // A write through the differently cased name must update the existing file. On a
    // case-sensitive file system a plain open would create a second one beside it, and the listing
    // would show both.
    EXPECT_EQ(QDir(FHome).entryList(QDir::Files), QStringList{QStringLiteral("ConfigZel.ini")});
    EXPECT_EQ(TIniFile(FHome + QStringLiteral("CONFIGZEL.INI"))
                  .ReadString(QStringLiteral("criptografia"), QStringLiteral("ssllib"), {}),
              QStringLiteral("libNone"));
}

TEST_F(IniFileTest, WriteIntoAMissingFolderRaises) {
    const QString folder = FHome + QStringLiteral("naoexiste/");
    // Built outside the try block: constructing over a missing folder raises nothing, and the
    // error comes only with the write.
    TIniFile ini(folder + QStringLiteral("x.ini"));
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        // Reached only if the write returned normally. FAIL records the failure and leaves the
        // test.
        FAIL() << "no error";
    } catch (const EIniFileException &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não é possível gravar em "))) << e.what();
    }
}

TEST_F(IniFileTest, TwoObjectsOnOneFileAgree) {
    TIniFile a(Path());
    TIniFile b(Path());
    // Both objects exist before the file does, and they write in turn, so each has to notice a
    // change made through the other.
    a.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    EXPECT_EQ(b.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("1"));
    b.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    EXPECT_EQ(a.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("2"));
}

TEST_F(IniFileTest, ControlCharactersOfScrambledValuesSurviveOnlyBlanksAreTrimmed) {
    QString scrambled;
    // CR and LF are left out because they would be turned into blanks. 0x80 to 0x9F are left out
    // because Windows-1252 uses those bytes for other characters, such as the euro sign. The
    // result starts with 0x01 and ends with 0xFF, so its tab and space lie inside, where trimming
    // does not reach.
    for (char16_t c = 1; c < 0x100; ++c)
        if (c != u'\r' && c != u'\n' && (c < 0x80 || c > 0x9F)) scrambled += QChar(c);
    // These values carry at their ends vertical tab, form feed and no-break space, which
    // QString::trimmed would strip as whitespace. They must survive, so the trimming has to be
    // narrower than that.
    const QStringList values = {scrambled,
                                QStringLiteral("\x0B\x0C"
                                               "abc\x1F\x01"),
                                QString(QChar(0xA0)) + QStringLiteral("x") + QChar(0xAD) + QChar(0xA0)};
    TIniFile ini(Path());
    for (int i = 0; i < values.size(); ++i)
        ini.WriteString(QStringLiteral("PAFECF"), QStringLiteral("Serial%1").arg(i), values[i]);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.ReadString(QStringLiteral("PAFECF"), QStringLiteral("Serial%1").arg(i), {}), values[i])
            << i;
    // Space and tab are the characters that do get trimmed, on both ends.
    ini.WriteString(QStringLiteral("PAFECF"), QStringLiteral("GTECF"), QStringLiteral(" \t 0,00\t "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("PAFECF"), QStringLiteral("GTECF"), {}), QStringLiteral("0,00"));
}

TEST_F(IniFileTest, AFileSavedWithAUtf8MarkStaysUtf8) {
    Write(Path(), "\xEF\xBB\xBF[Loja]\r\nNome=A\xC3\xA7\xC3\xA3o\r\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("LOJA"), QStringLiteral("nome"), {}), QStringLiteral("Ação"));
    ini.WriteString(QStringLiteral("Loja"), QStringLiteral("Cidade"), QStringLiteral("São Paulo"));
    // The three mark bytes stay in front and the new value follows the file's encoding: ã is
    // written as C3 A3, not as the single byte E3 used in a file without the mark.
    EXPECT_EQ(Bytes(Path()),
              QByteArray("\xEF\xBB\xBF[Loja]\r\nNome=A\xC3\xA7\xC3\xA3o\r\nCidade=S\xC3\xA3o Paulo\r\n"));
}

namespace {

// Overwrites bytes inside the file itself: same file, same size.
void TrocaNoLugar(const QString &path, qint64 at, const QByteArray &bytes) {
    QFile f(path);
    // ReadWrite keeps the existing content, whereas WriteOnly alone would truncate it. The size
    // stays the same only if the bytes written end within the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    // The bytes may still be buffered here. The destructor of f closes the file on return, so they
    // are on disk before the caller sets the time back.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST_F(IniFileTest, AnUnchangedFileIsReadOnceEvenWithATenMegabyteLine) {
    const QByteArray longa(10 * 1024 * 1024, 'x');
    // CAIXA stands after the long line, so finding it means getting past all ten megabytes.
    Write(Path(), "[GERAL]\r\nLONGA=" + longa + "\r\nCAIXA=001\r\n[TEF]\r\nTIMER=2\r\n");
    Envelhece(Path(), time(nullptr) - 3600);
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("CAIXA"), {}), QStringLiteral("001"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("LONGA"), {}).size(), longa.size());
    // A thousand reads by another object take the keys from the one reading: not one more file's worth of
    // bytes is read by the process.
    const qint64 lidos = BytesDoProcesso("rchar");
    TIniFile outro(Path());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(outro.ReadString(QStringLiteral("geral"), QStringLiteral("caixa"), {}),
                  QStringLiteral("001"));
    EXPECT_EQ(outro.ReadInteger(QStringLiteral("TEF"), QStringLiteral("TIMER"), 0), 2);
    // rchar counts the bytes the process gets from read calls, even those served from the system's
    // cache. Reading this file once more would add over 10485760 bytes and break the limit, while
    // small unrelated reads fit under it.
    EXPECT_LT(BytesDoProcesso("rchar") - lidos, longa.size());
}

TEST_F(IniFileTest, AnEditKeepingSizeAndTimeIsSeenAndKeptByTheNextWrite) {
    Write(Path(), "[GERAL]\r\nCAIXA=001\r\nPORTA=003\r\n");
    const time_t antes = time(nullptr) - 3600;
    Envelhece(Path(), antes);
    TIniFile ini(Path());
    ASSERT_EQ(ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("CAIXA"), {}), QStringLiteral("001"));
    // Adding 6 skips "CAIXA=" and gives the offset of the first digit: the header line takes 9
    // bytes, so the value starts at byte 15. The replacements have three digits as well, which
    // keeps the size.
    const qint64 caixa = Bytes(Path()).indexOf("CAIXA=001") + 6;
    const QFileInfo lido(Path());
    // Another program edits the file in place and puts its old time back: same file, size and time.
    const auto editaForaMantendoOCarimbo = [&](const QByteArray &valor) {
        TrocaNoLugar(Path(), caixa, valor);
        Envelhece(Path(), antes);
        const QFileInfo editado(Path());
        ASSERT_EQ(editado.size(), lido.size());
        ASSERT_EQ(editado.lastModified(), lido.lastModified());
    };
    editaForaMantendoOCarimbo("999");
    // Size and modification time are the same as at the first read, so comparing those two alone
    // would return the stale 001.
    EXPECT_EQ(ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("CAIXA"), {}), QStringLiteral("999"));
    TIniFile outro(Path());
    EXPECT_EQ(outro.ReadString(QStringLiteral("GERAL"), QStringLiteral("CAIXA"), {}), QStringLiteral("999"));
    // A write of another key that comes next writes the edit back with it, not the copy in memory.
    editaForaMantendoOCarimbo("777");
    // No read comes between the edit and this write, so the write itself has to pick up 777.
    // Saving the copy in memory would put 999 back.
    ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("PORTA"), QStringLiteral("004"));
    EXPECT_EQ(Bytes(Path()), QByteArray("[GERAL]\r\nCAIXA=777\r\nPORTA=004\r\n"));
    EXPECT_EQ(outro.ReadString(QStringLiteral("GERAL"), QStringLiteral("CAIXA"), {}), QStringLiteral("777"));
}

TEST_F(IniFileTest, AFileChangedOutsideIsReadAgain) {
    struct Caso {
        const char *nome;
        QByteArray depois;
        bool mesmaHora; // the change keeps the old modification time
        const char *esperado;
    };
    const QByteArray antes("[S]\r\nK=1\r\n");
    const Caso casos[] = {
        {"mesmo tamanho, agora", "[S]\r\nK=2\r\n", false, "2"},
        {"outro tamanho, mesma hora", "[S]\r\nK=22\r\n", true, "22"},
        {"chave apagada, agora", "[S]\r\n", false, "d"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // From the second turn on this is itself an outside change: the previous turn left other
        // content under the same path, and the first read below must give 1 again.
        Write(Path(), antes);
        const time_t velho = time(nullptr) - 3600;
        // With the old time an hour back, a rewrite made now differs in time for certain, even if
        // both happen within one clock tick.
        Envelhece(Path(), velho);
        TIniFile ini(Path());
        ASSERT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
                  QStringLiteral("1"));
        Write(Path(), c.depois);
        // Write has just stamped the file with the current time. Putting the old one back leaves
        // the size, 11 bytes against 10, as the visible difference.
        if (c.mesmaHora) Envelhece(Path(), velho);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
                  QString::fromLatin1(c.esperado));
    }
    // A file replaced by another one (another program's save) and a file removed.
    Write(Path(), antes);
    Envelhece(Path(), time(nullptr) - 3600);
    TIniFile ini(Path());
    ASSERT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("1"));
    Write(Path() + QStringLiteral(".novo"), "[S]\r\nK=3\r\n");
    // QFile::rename does not overwrite an existing file, so the old one has to go first. The new
    // file has the same length as the one it replaces.
    ASSERT_TRUE(QFile::remove(Path()));
    ASSERT_TRUE(QFile::rename(Path() + QStringLiteral(".novo"), Path()));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("3"));
    ASSERT_TRUE(QFile::remove(Path()));
    // Once the file is gone its values are gone too: the copy in memory must not keep answering.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(IniFileTest, WritesOnAFileKeptInMemoryKeepTheOtherValues) {
    Write(Path(), "[S]\r\nA=1\r\nB=2\r\n");
    Envelhece(Path(), time(nullptr) - 3600);
    TIniFile ini(Path());
    ASSERT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("1"));
    // The read above has loaded the file, so this write meets content already in memory. It must
    // replace B and still save A.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("3"));
    TIniFile outro(Path());
    EXPECT_EQ(outro.ReadString(QStringLiteral("S"), QStringLiteral("B"), {}), QStringLiteral("3"));
    EXPECT_EQ(Bytes(Path()), QByteArray("[S]\r\nA=1\r\nB=3\r\n"));
}
