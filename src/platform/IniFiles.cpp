#include "IniFiles.h"

#include "Paths.h"
#include "Win1252.h"

#include <optional>
#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Only blanks and tabs are trimmed: other control characters belong to the value (scrambled settings hold
// them).
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString TrimBlanks(const QString &text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text.at(begin)))
        ++begin;
    while (end > begin && IsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The file as lines of text; parsed again on every call, as the profile routines read the file each time,
// so several objects on one file always agree.
struct TProfile {
    QStringList lines;
    bool utf8 = false; // a file that came with a UTF-8 mark is written back in UTF-8

    struct Range {
        qsizetype header; // line of "[section]"
        qsizetype end;    // first line after the section
    };

    static std::optional<QString> SectionName(const QString &line) {
        const QString t = TrimBlanks(line);
        if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        return TrimBlanks(t.mid(1, close < 0 ? -1 : close - 1));
    }

    // Key and value of a "key=value" line; comments (";") and lines without "=" hold none.
    static std::optional<std::pair<QString, QString>> KeyValue(const QString &line) {
        const QString t = TrimBlanks(line);
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
            return std::nullopt;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) return std::nullopt;
        const QString key = TrimBlanks(line.left(eq));
        if (key.isEmpty()) return std::nullopt;
        return std::make_pair(key, TrimBlanks(line.mid(eq + 1)));
    }

    static bool Same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

    std::optional<Range> Find(const QString &section) const {
        const QString wanted = TrimBlanks(section);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto name = SectionName(lines.at(i));
            if (!name || !Same(*name, wanted)) continue;
            qsizetype end = i + 1;
            while (end < lines.size() && !SectionName(lines.at(end)))
                ++end;
            return Range{i, end};
        }
        return std::nullopt;
    }

    std::optional<qsizetype> FindKey(const Range &range, const QString &ident) const {
        const QString wanted = TrimBlanks(ident);
        for (qsizetype i = range.header + 1; i < range.end; ++i) {
            const auto kv = KeyValue(lines.at(i));
            if (kv && Same(kv->first, wanted)) return i;
        }
        return std::nullopt;
    }

    std::optional<QString> Value(const QString &section, const QString &ident) const {
        const auto range = Find(section);
        if (!range) return std::nullopt;
        const auto line = FindKey(*range, ident);
        if (!line) return std::nullopt;
        return KeyValue(lines.at(*line))->second;
    }
};

TProfile Load(const QString &fileName) {
    TProfile profile;
    QFile file(FindFile(fileName));
    if (!file.open(QIODevice::ReadOnly)) return profile;
    QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith(kUtf8Bom)) {
        profile.utf8 = true;
        text = QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    } else {
        text = FromAnsi(bytes);
    }
    profile.lines = text.split(QLatin1Char('\n'));
    for (QString &line : profile.lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!profile.lines.isEmpty() && profile.lines.back().isEmpty()) profile.lines.removeLast();
    return profile;
}

void Save(const QString &fileName, const TProfile &profile) {
    QString text;
    for (const QString &line : profile.lines)
        text += line + QLatin1String("\r\n");
    const QByteArray bytes = profile.utf8 ? kUtf8Bom + text.toUtf8() : ToAnsi(text);
    // Written whole to a new file that then replaces the old one, so a failed write loses nothing.
    QSaveFile file(FindFile(fileName));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EIniFileException(QStringLiteral("Não é possível gravar em ") + fileName);
}

// A line break cannot live inside a profile line: it would start another key.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

std::optional<int> ParseInteger(const QString &text) {
    QString t = text;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    } else if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    }
    if (t.isEmpty()) return std::nullopt;
    for (const QChar c : t)
        if (!(c.isDigit() && c.unicode() < 0x80) &&
            !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok) return std::nullopt;
    if (base == 16) {
        // Hexadecimal text is the 32-bit pattern: "0xFFFFFFFF" is -1.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
        const auto pattern = static_cast<quint32>(magnitude);
        return static_cast<qint32>(negative ? 0u - pattern : pattern);
    }
    // The magnitude is bounded before it is signed: a 64-bit magnitude may not have a negative.
    if (magnitude > 0x80000000ull) return std::nullopt;
    const qlonglong value = negative ? -static_cast<qlonglong>(magnitude) : static_cast<qlonglong>(magnitude);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const {
    return Load(FFileName).Value(section, ident).value_or(def);
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
    TProfile profile = Load(FFileName);
    const QString key = OneLine(TrimBlanks(ident));
    const QString text = OneLine(value);
    const auto range = profile.Find(section);
    if (!range) {
        profile.lines << QLatin1Char('[') + OneLine(TrimBlanks(section)) + QLatin1Char(']')
                      << key + QLatin1Char('=') + text;
    } else if (const auto line = profile.FindKey(*range, key)) {
        profile.lines[*line] = TProfile::KeyValue(profile.lines.at(*line))->first + QLatin1Char('=') + text;
    } else {
        // After the section's last non-blank line, so the blank line before the next section stays.
        qsizetype at = range->end;
        while (at > range->header + 1 && TrimBlanks(profile.lines.at(at - 1)).isEmpty())
            --at;
        profile.lines.insert(at, key + QLatin1Char('=') + text);
    }
    Save(FFileName, profile);
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const {
    return ParseInteger(ReadString(section, ident, QString())).value_or(def);
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value) {
    WriteString(section, ident, QString::number(value));
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value) {
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString &section) const {
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const {
    return ReadSection(section).contains(TrimBlanks(ident), Qt::CaseInsensitive);
}

QStringList TIniFile::ReadSection(const QString &section) const {
    const TProfile profile = Load(FFileName);
    QStringList keys;
    const auto range = profile.Find(section);
    if (!range) return keys;
    for (qsizetype i = range->header + 1; i < range->end; ++i)
        if (const auto kv = TProfile::KeyValue(profile.lines.at(i));
            kv && !keys.contains(kv->first, Qt::CaseInsensitive))
            keys << kv->first;
    return keys;
}

QStringList TIniFile::ReadSections() const {
    QStringList names;
    for (const QString &line : Load(FFileName).lines)
        if (const auto name = TProfile::SectionName(line);
            name && !names.contains(*name, Qt::CaseInsensitive))
            names << *name;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const {
    const TProfile profile = Load(FFileName);
    QStringList values;
    for (const QString &key : ReadSection(section))
        values << key + QLatin1Char('=') + profile.Value(section, key).value_or(QString());
    return values;
}

void TIniFile::EraseSection(const QString &section) {
    TProfile profile = Load(FFileName);
    const auto range = profile.Find(section);
    if (!range) return;
    profile.lines.remove(range->header, range->end - range->header);
    Save(FFileName, profile);
}

void TIniFile::DeleteKey(const QString &section, const QString &ident) {
    TProfile profile = Load(FFileName);
    const auto range = profile.Find(section);
    if (!range) return;
    const auto line = profile.FindKey(*range, ident);
    if (!line) return;
    profile.lines.removeAt(*line);
    Save(FFileName, profile);
}
