/*
 * Pins down how Windows-form paths map onto the native file system, how existing files are found
 * without regard to letter case, and how the file routines accept such paths. The name routines
 * are tested apart from that, as plain text work that needs no file. Expected values are built
 * from FHome and FRoot, the two fresh folders that the fixture sets as ZELIMO_HOME and
 * ZELIMO_ROOT. Where files are needed the case writes them first, and its later checks lean on
 * what the earlier ones left on disk, so their order matters.
 */
#include "Paths.h"
#include "test_files_support.h"

#include <QCoreApplication>
#include <QFileInfo>

using PathsTest = FilesTest;

// FHome already ends in a slash and must not get a second one, a value without a slash gains one,
// and with the variable unset the folder of the running executable takes over.
TEST_F(PathsTest, ProgramFolderIsZelimoHomeWithItsSlash) {
    EXPECT_EQ(ProgramFolder(), FHome);
    FEnv.Set("ZELIMO_HOME", FDir.filePath(QStringLiteral("outra")));
    EXPECT_EQ(ProgramFolder(), FDir.filePath(QStringLiteral("outra")) + QLatin1Char('/'));
    FEnv.Unset("ZELIMO_HOME");
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST_F(PathsTest, NativePathOfTheSystemsPaths) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\nfce\\exec\\log\\"), FRoot + QStringLiteral("C/nfce/exec/log/")},
        {QStringLiteral("c:\\nfce\\exec\\log\\16.12.2026\\Rotina.log"),
         FRoot + QStringLiteral("C/nfce/exec/log/16.12.2026/Rotina.log")},
        {QStringLiteral("D:"), FRoot + QStringLiteral("D")},
        {QStringLiteral("D:\\"), FRoot + QStringLiteral("D/")},
        {QStringLiteral("Req\\IntPos.tmp"), FHome + QStringLiteral("Req/IntPos.tmp")},
        {QStringLiteral("Menu Fiscal\\"), FHome + QStringLiteral("Menu Fiscal/")},
        {QStringLiteral("ConfigZel.ini"), FHome + QStringLiteral("ConfigZel.ini")},
        {QStringLiteral("Dados/DADOS.FDB"), FHome + QStringLiteral("Dados/DADOS.FDB")},
        {QStringLiteral("\\nfce\\x.txt"), FRoot + QStringLiteral("nfce/x.txt")},
        {QStringLiteral("/var/tmp/a.txt"), QStringLiteral("/var/tmp/a.txt")},
        {QStringLiteral("/var//tmp/./b/../a.txt"), QStringLiteral("/var/tmp/a.txt")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NativePath(c.in), c.out) << c.in.toStdString();
        // Converting a result again must change nothing, so a routine can convert its argument
        // without knowing whether that was done before.
        EXPECT_EQ(NativePath(NativePath(c.in)), c.out) << "twice: " << c.in.toStdString();
    }
    // Without ZELIMO_ROOT the drive folders live under the program folder.
    FEnv.Unset("ZELIMO_ROOT");
    EXPECT_EQ(NativePath(QStringLiteral("C:\\nfce\\")), FHome + QStringLiteral("C/nfce/"));
}

TEST_F(PathsTest, FindFileMatchesNamesAndFoldersCaseInsensitively) {
    ASSERT_TRUE(QDir().mkpath(FHome + QStringLiteral("Menu Fiscal/Sub")));
    Write(FHome + QStringLiteral("Menu Fiscal/Sub/ArqVerifica.INI"), "x");
    Write(FHome + QStringLiteral("ConfigZel.ini"), "x");
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("configZel.ini"), FHome + QStringLiteral("ConfigZel.ini")},
        {QStringLiteral("CONFIGZEL.INI"), FHome + QStringLiteral("ConfigZel.ini")},
        {QStringLiteral("menu fiscal\\SUB\\arqverifica.ini"),
         FHome + QStringLiteral("Menu Fiscal/Sub/ArqVerifica.INI")},
        {QStringLiteral("MENU FISCAL\\"), FHome + QStringLiteral("Menu Fiscal/")},
        // Not there: the existing folders are matched, the rest kept as given.
        {QStringLiteral("menu fiscal\\novo.txt"), FHome + QStringLiteral("Menu Fiscal/novo.txt")},
        {QStringLiteral("Nada\\novo.txt"), FHome + QStringLiteral("Nada/novo.txt")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindFile(c.in), c.out) << c.in.toStdString();

    // An exact spelling wins over another case.
    Write(FHome + QStringLiteral("configzel.ini"), "y");
    // Both spellings now lie side by side, which takes a file system that tells case apart. Each
    // lookup must return its own spelling, not whichever entry the folder lists first.
    EXPECT_EQ(FindFile(QStringLiteral("configzel.ini")), FHome + QStringLiteral("configzel.ini"));
    EXPECT_EQ(FindFile(QStringLiteral("ConfigZel.ini")), FHome + QStringLiteral("ConfigZel.ini"));
}

TEST_F(PathsTest, FileRoutinesTakeWindowsFormPaths) {
    // The folder must be absent at first, or the later checks would not show that ForceDirectories
    // made it.
    EXPECT_FALSE(DirectoryExists(QStringLiteral("C:\\nfce\\exec\\log\\")));
    EXPECT_TRUE(ForceDirectories(QStringLiteral("C:\\nfce\\exec\\log\\")));
    EXPECT_TRUE(QFileInfo(FRoot + QStringLiteral("C/nfce/exec/log")).isDir());
    EXPECT_TRUE(DirectoryExists(QStringLiteral("c:\\NFCE\\exec\\")));
    // Only dia is new. Were NFCE taken literally, a second tree would grow beside nfce and the
    // next check would not find dia.
    EXPECT_TRUE(ForceDirectories(QStringLiteral("c:\\NFCE\\exec\\log\\dia"))); // into the existing folders
    EXPECT_TRUE(QFileInfo(FRoot + QStringLiteral("C/nfce/exec/log/dia")).isDir());
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\nfce\\exec\\log\\"))); // a folder is no file
    EXPECT_FALSE(ForceDirectories(QString()));

    Write(FRoot + QStringLiteral("C/nfce/Req.tmp"), "r");
    EXPECT_TRUE(FileExists(QStringLiteral("c:\\nfce\\req.TMP")));
    EXPECT_FALSE(DirectoryExists(QStringLiteral("c:\\nfce\\req.TMP")));
    Write(FRoot + QStringLiteral("C/nfce/Resp.001"), "s");
    // RESP.001 differs from the existing Resp.001 in case alone, so a plain rename would succeed
    // and leave two files. The refusal depends on looking up the target without regard to case.
    EXPECT_FALSE(RenameFile(QStringLiteral("C:\\nfce\\req.tmp"),
                            QStringLiteral("C:\\nfce\\RESP.001"))); // never replaces
    EXPECT_TRUE(RenameFile(QStringLiteral("C:\\nfce\\req.tmp"), QStringLiteral("C:\\nfce\\IntPos.001")));
    EXPECT_EQ(Bytes(FRoot + QStringLiteral("C/nfce/IntPos.001")), QByteArray("r"));
    // The source was moved away by the rename just before, so this one has nothing to work on.
    EXPECT_FALSE(RenameFile(QStringLiteral("C:\\nfce\\req.tmp"), QStringLiteral("C:\\nfce\\Outro")));
    EXPECT_TRUE(DeleteFile(QStringLiteral("c:\\NFCE\\intpos.001")));
    EXPECT_FALSE(DeleteFile(QStringLiteral("c:\\NFCE\\intpos.001")));
    EXPECT_FALSE(DeleteFile(QStringLiteral("C:\\nfce\\exec\\"))); // not a file
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(PathsTest, NameRoutinesWorkOnTheTextAsWritten) {
    struct Case {
        QString in, path, dir, name, ext;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\nfce\\exec\\log\\a.log"), QStringLiteral("C:\\nfce\\exec\\log\\"),
         QStringLiteral("C:\\nfce\\exec\\log"), QStringLiteral("a.log"), QStringLiteral(".log")},
        {QStringLiteral("/opt/zelimo/ArqVerifica.ini"), QStringLiteral("/opt/zelimo/"),
         QStringLiteral("/opt/zelimo"), QStringLiteral("ArqVerifica.ini"), QStringLiteral(".ini")},
        {QStringLiteral("VersaoAtual.tar.zip"), QString(), QString(), QStringLiteral("VersaoAtual.tar.zip"),
         QStringLiteral(".zip")},
        {QStringLiteral("C:\\pasta.x\\semext"), QStringLiteral("C:\\pasta.x\\"),
         QStringLiteral("C:\\pasta.x"), QStringLiteral("semext"), QString()},
        {QStringLiteral("C:\\"), QStringLiteral("C:\\"), QStringLiteral("C:\\"), QString(), QString()},
        {QStringLiteral("C:a.txt"), QStringLiteral("C:"), QStringLiteral("C:"), QStringLiteral("a.txt"),
         QStringLiteral(".txt")},
        {QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/"), QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtractFilePath(c.in), c.path) << c.in.toStdString();
        EXPECT_EQ(ExtractFileDir(c.in), c.dir) << c.in.toStdString();
        EXPECT_EQ(ExtractFileName(c.in), c.name) << c.in.toStdString();
        EXPECT_EQ(ExtractFileExt(c.in), c.ext) << c.in.toStdString();
    }
    EXPECT_EQ(ChangeFileExt(QStringLiteral("C:\\a\\b.tmp"), QStringLiteral(".001")),
              QStringLiteral("C:\\a\\b.001"));
    // The dot belongs to the folder a.d, so .ini is appended and nothing is cut off.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("C:\\a.d\\b"), QStringLiteral(".ini")),
              QStringLiteral("C:\\a.d\\b.ini"));
    // An empty extension removes just the last one.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("b.tar.gz"), QString()), QStringLiteral("b.tar"));
    // The delimiter added follows the path's own style, a backslash here and a slash for /opt/z,
    // and a path that already ends in one is left as it is.
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("C:\\nfce")), QStringLiteral("C:\\nfce\\"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("C:\\nfce\\")), QStringLiteral("C:\\nfce\\"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/opt/z")), QStringLiteral("/opt/z/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/opt/z/")), QStringLiteral("/opt/z/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("C:\\nfce\\")), QStringLiteral("C:\\nfce"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/opt/z/")), QStringLiteral("/opt/z"));
    EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(GetTempFolder()).isDir());
}
