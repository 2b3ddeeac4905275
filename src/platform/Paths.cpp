/*
 * Turns the system's Windows-form paths into paths on this machine and finds files whatever the
 * letter case of their names. The routines that touch a named file or folder pass it through
 * FindFile, which first applies NativePath and then, when the exact path is absent, walks down
 * from "/" one folder at a time. The Extract, Change, Include and Exclude routines work on the
 * text alone and never reach the disk. Nothing is cached: the environment variables and folders
 * are read again on each call.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString WithTrailingSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// An unset and an empty variable both give the fallback, returned as it stands, so the caller
// supplies it with its trailing "/". A relative value is resolved against the current working
// folder.
QString FolderFromEnv(const char *name, const QString &fallback) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) return fallback;
    return WithTrailingSlash(QDir::cleanPath(QDir(value).absolutePath()));
}

bool IsDelimiter(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':');
}

// Leaves ":" out, unlike IsDelimiter: the colon of "C:" delimits but is not a separator that may
// be cut off.
bool IsSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Collapses "//", "." and ".." but keeps a trailing separator (cleanPath drops it).
QString Clean(const QString &path) {
    if (path.isEmpty()) return path;
    const bool folder = path.endsWith(QLatin1Char('/'));
    QString out = QDir::cleanPath(path);
    // The second test is for the root: cleanPath leaves "/" as it is, and a blind append would
    // give "//".
    if (folder && !out.endsWith(QLatin1Char('/'))) out += QLatin1Char('/');
    return out;
}

// The entry of folder whose name matches name case-insensitively; the exact spelling first.
QString MatchEntry(const QString &folder, const QString &name) {
    if (name == QLatin1String(".") || name == QLatin1String("..")) return name;
    if (QFileInfo::exists(folder + name)) return name;
    // Sorted by name, so of two entries that differ only in case the same one is found each time.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return QString();
}

} // namespace

QString ProgramFolder() {
    return FolderFromEnv("ZELIMO_HOME", WithTrailingSlash(QCoreApplication::applicationDirPath()));
}

QString NativePath(const QString &path) {
    if (path.isEmpty()) return path;
    // Noted before the replacement below, after which "\x" and "/x" would look the same although
    // they lead to different places.
    const bool windowsRoot = path.startsWith(QLatin1Char('\\'));
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = FolderFromEnv("ZELIMO_ROOT", ProgramFolder());
    // Only an ASCII letter counts as a drive. With the root "/opt/z/", "c:\nfce\log\" becomes
    // "/opt/z/C/nfce/log/"; the upper-casing sends "c:" and "C:" to one folder.
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter() && p.at(0).unicode() < 0x80) {
        QString rest = p.mid(2);
        // "C:dados" has no separator after the colon and is taken from the drive's root, as
        // "/dados".
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/'))) rest.prepend(QLatin1Char('/'));
        return Clean(root + p.at(0).toUpper() + rest);
    }
    if (windowsRoot) {
        // "\\server\share\x" and "\x": no drive to map, both go under the root folder.
        while (p.startsWith(QLatin1Char('/')))
            p.remove(0, 1);
        return Clean(root + p);
    }
    if (p.startsWith(QLatin1Char('/'))) return Clean(p);
    return Clean(ProgramFolder() + p);
}

// An exact hit returns without listing a folder. Otherwise each part is matched in the folder
// found so far, and the walk stops at the first part without a match.
QString FindFile(const QString &path) {
    const QString native = NativePath(path);
    if (native.isEmpty() || QFileInfo::exists(native)) return native;
    const bool folder = native.endsWith(QLatin1Char('/'));
    const QStringList parts = native.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = QStringLiteral("/");
    qsizetype i = 0;
    for (; i < parts.size(); ++i) {
        const QString entry = MatchEntry(found, parts.at(i));
        if (entry.isEmpty()) break;
        found += entry;
        if (i + 1 < parts.size()) found += QLatin1Char('/');
    }
    // After a break, found still ends in "/" (the root's, or the one added after the previous
    // part), so the unmatched parts join on without another separator.
    if (i < parts.size()) found += parts.mid(i).join(QLatin1Char('/'));
    if (folder && !found.endsWith(QLatin1Char('/'))) found += QLatin1Char('/');
    return Clean(found);
}

bool FileExists(const QString &fileName) {
    if (fileName.isEmpty()) return false;
    return QFileInfo(FindFile(fileName)).isFile();
}

bool DirectoryExists(const QString &directory) {
    if (directory.isEmpty()) return false;
    return QFileInfo(FindFile(directory)).isDir();
}

bool ForceDirectories(const QString &directory) {
    if (directory.isEmpty()) return false;
    // Looking the path up first makes new folders land inside an existing "Log" when "log" was
    // asked for, not in a second folder beside it.
    const QString native = FindFile(directory);
    return QDir().mkpath(native) && QFileInfo(native).isDir();
}

bool DeleteFile(const QString &fileName) {
    if (fileName.isEmpty()) return false;
    const QString native = FindFile(fileName);
    return QFileInfo(native).isFile() && QFile::remove(native);
}

bool RenameFile(const QString &oldName, const QString &newName) {
    if (oldName.isEmpty() || newName.isEmpty()) return false;
    const QString from = FindFile(oldName);
    // The new name is looked up without regard to case too, so a file whose name differs only in
    // case also counts as existing.
    const QString to = FindFile(newName);
    // The platform's rename never replaces an existing file; the executable swap relies on deleting first.
    if (QFileInfo::exists(to)) return false;
    return QDir().rename(from, to);
}

QString ExtractFilePath(const QString &fileName) {
    qsizetype i = fileName.size();
    while (i > 0 && !IsDelimiter(fileName.at(i - 1)))
        --i;
    return fileName.left(i);
}

QString ExtractFileDir(const QString &fileName) {
    QString dir = ExtractFilePath(fileName);
    // A root ("C:\", "/") keeps its separator.
    if (dir.size() > 1 && IsSeparator(dir.back()) && !IsDelimiter(dir.at(dir.size() - 2))) dir.chop(1);
    return dir;
}

QString ExtractFileName(const QString &fileName) {
    return fileName.mid(ExtractFilePath(fileName).size());
}

// The search runs backwards and stops at a delimiter, so the dot of a folder is not taken:
// "C:\v1.2\log" has no extension, "a.tar.gz" gives ".gz".
QString ExtractFileExt(const QString &fileName) {
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('.')) return fileName.mid(i);
        if (IsDelimiter(c)) break;
    }
    return QString();
}

// The extension is given with its dot: "log.txt" with ".bak" gives "log.bak". A name without one
// has it appended, and an empty one removes what was there.
QString ChangeFileExt(const QString &fileName, const QString &extension) {
    return fileName.left(fileName.size() - ExtractFileExt(fileName).size()) + extension;
}

QString IncludeTrailingPathDelimiter(const QString &path) {
    if (!path.isEmpty() && IsSeparator(path.back())) return path;
    return path + (path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/'));
}

// Only a path of a single character keeps its separator; "C:\" becomes "C:" here, while
// ExtractFileDir leaves it whole.
QString ExcludeTrailingPathDelimiter(const QString &path) {
    QString out = path;
    if (out.size() > 1 && IsSeparator(out.back())) out.chop(1);
    return out;
}

QString GetTempFolder() {
    return WithTrailingSlash(QDir::tempPath());
}
