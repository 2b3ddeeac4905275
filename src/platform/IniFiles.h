// INI files as the platform's profile-file routines keep them: sections and keys case-insensitive, values
// stored exactly as written (no quoting, no escaping) and read back trimmed of surrounding blanks, every
// write straight to the file keeping the rest of it (other sections, comments, order), the file, section or
// key created when missing. Files are Windows-1252 text with CR LF line ends. QSettings has other semantics.
// A file is read once and its keys served from memory until its stamp (file, size, modification and change
// time) changes, so a change made by another object, process or hand is seen at the next read.
#pragma once

#include "SysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A write that cannot reach the file: "Não é possível gravar em <file>".
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// What tells one state of a file from another without reading it: the file itself (device, inode), its size
// and its modification and change times, in nanoseconds. The modification time can be set back by whoever
// edits the file; the change time cannot, so an edit that keeps size and modification time is a new state.
struct TCarimboArquivo {
    bool Existe = false;
    quint64 Dispositivo = 0;
    quint64 Inode = 0;
    qint64 Tamanho = 0;
    qint64 Modificado = 0;
    qint64 Alterado = 0;

    bool operator==(const TCarimboArquivo &) const = default;
};
TCarimboArquivo CarimboArquivo(const QString &path);

class TIniFile {
public:
    // The name may be in the system's Windows form; the file is found case-insensitively (FindFile).
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    void WriteString(const QString &section, const QString &ident, const QString &value);
    // Several keys of one section with one reading and one write of the file; none: the file is not touched.
    void WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &values);

    // Decimal or "0x"/"$" hexadecimal text; anything else gives the default.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    void WriteInteger(const QString &section, const QString &ident, int value);

    // An integer text: "0" is False, any other integer True; anything else gives the default.
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    void WriteBool(const QString &section, const QString &ident, bool value); // "1" / "0"

    // Regional texts (decimal comma, dd/mm/yyyy, hh:nn:ss); a text that does not convert gives the default.
    double ReadFloat(const QString &section, const QString &ident, double def) const;
    void WriteFloat(const QString &section, const QString &ident, double value);
    TDateTime ReadDate(const QString &section, const QString &ident, TDateTime def) const;
    void WriteDate(const QString &section, const QString &ident, TDateTime value);
    TDateTime ReadTime(const QString &section, const QString &ident, TDateTime def) const;
    void WriteTime(const QString &section, const QString &ident, TDateTime value);
    TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime def) const;
    void WriteDateTime(const QString &section, const QString &ident, TDateTime value);

    // A section "exists" when it holds at least one key, as on the platform.
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

    QStringList ReadSection(const QString &section) const;       // key names, in file order
    QStringList ReadSections() const;                            // section names, in file order
    QStringList ReadSectionValues(const QString &section) const; // "key=value" lines
    void ReadSection(const QString &section, QStringList &strings) const { strings = ReadSection(section); }
    void ReadSections(QStringList &strings) const { strings = ReadSections(); }
    void ReadSectionValues(const QString &section, QStringList &strings) const {
        strings = ReadSectionValues(section);
    }

    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

    // Every write already reached the file; kept for the system's calls.
    void UpdateFile() {}

private:
    QString FFileName;
};
