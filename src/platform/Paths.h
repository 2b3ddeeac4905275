// Folders and files of the terminal. The system names its files in Windows form ("C:\nfce\exec\log\",
// "Req\IntPos.tmp", "ConfigZel.ini"); every routine here that touches a file takes such a path and finds the
// file through NativePath and FindFile, so the rest of the code keeps the system's own texts.
#pragma once

#include <QString>

// The program folder with its trailing "/": ZELIMO_HOME when set, else the executable's folder.
QString ProgramFolder();

// The system's Windows-form path as a native one: backslashes become "/"; a relative path goes under the
// program folder; a drive path "X:\a\b" becomes <root>/X/a/b, root being ZELIMO_ROOT when set, else the
// program folder; a path beginning with one backslash (the current drive's root) goes under the root too;
// forward-slash absolute paths stay as they are. A trailing separator is kept, so folders stay folders.
// Native paths pass through unchanged, so the routine may be applied twice.
QString NativePath(const QString &path);

// The existing file or folder whose name and folder names match the path case-insensitively (the system
// writes "ConfigZel.ini" and reads "configZel.ini"); an exact match wins. When nothing matches, the longest
// existing folder prefix is matched and the rest kept as given, so a new file lands in the existing folder.
QString FindFile(const QString &path);

bool FileExists(const QString &fileName); // a file, not a folder
bool DirectoryExists(const QString &directory);
bool ForceDirectories(const QString &directory); // creates every missing folder; true when it exists after
bool DeleteFile(const QString &fileName);
bool RenameFile(const QString &oldName, const QString &newName); // false when the new name already exists

// Text routines on the path as written (Windows or native form): "\", "/" and ":" delimit.
QString ExtractFilePath(const QString &fileName); // up to and including the last delimiter
QString ExtractFileDir(const QString &fileName);  // the same without a trailing separator
QString ExtractFileName(const QString &fileName); // after the last delimiter
QString ExtractFileExt(const QString &fileName);  // from the last "." of the name, "" when none
QString ChangeFileExt(const QString &fileName, const QString &extension);
QString IncludeTrailingPathDelimiter(const QString &path); // adds "\" to a Windows-form path, else "/"
QString ExcludeTrailingPathDelimiter(const QString &path);

// The machine's temporary folder with its trailing "/".
QString GetTempFolder();
