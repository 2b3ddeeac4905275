#include "IniFiles.h"

#include "Paths.h"
#include "Win1252.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <sys/stat.h>
#include <vector>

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

// One line of the file with what it holds, parsed once when the line is read or written.
struct TLinha {
    QString texto;
    std::optional<QString> secao;                     // "[section]"
    std::optional<std::pair<QString, QString>> chave; // "key=value"
};

// The file as lines of text, kept in memory between reads (see Carrega).
struct TProfile {
    std::vector<TLinha> lines;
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

    static TLinha Parse(QString line) {
        TLinha parsed;
        parsed.secao = SectionName(line);
        if (!parsed.secao) parsed.chave = KeyValue(line);
        parsed.texto = std::move(line);
        return parsed;
    }

    static bool Same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

    qsizetype Size() const { return static_cast<qsizetype>(lines.size()); }
    const TLinha &At(qsizetype i) const { return lines[static_cast<std::size_t>(i)]; }

    std::optional<Range> Find(const QString &section) const {
        const QString wanted = TrimBlanks(section);
        for (qsizetype i = 0; i < Size(); ++i) {
            if (!At(i).secao || !Same(*At(i).secao, wanted)) continue;
            qsizetype end = i + 1;
            while (end < Size() && !At(end).secao)
                ++end;
            return Range{i, end};
        }
        return std::nullopt;
    }

    std::optional<qsizetype> FindKey(const Range &range, const QString &ident) const {
        const QString wanted = TrimBlanks(ident);
        for (qsizetype i = range.header + 1; i < range.end; ++i)
            if (At(i).chave && Same(At(i).chave->first, wanted)) return i;
        return std::nullopt;
    }

    std::optional<QString> Value(const QString &section, const QString &ident) const {
        const auto range = Find(section);
        if (!range) return std::nullopt;
        const auto line = FindKey(*range, ident);
        if (!line) return std::nullopt;
        return At(*line).chave->second;
    }

    void Replace(qsizetype i, QString line) { lines[static_cast<std::size_t>(i)] = Parse(std::move(line)); }
    void Insert(qsizetype i, QString line) { lines.insert(lines.begin() + i, Parse(std::move(line))); }
    void Append(QString line) { lines.push_back(Parse(std::move(line))); }
    void Remove(qsizetype from, qsizetype count) {
        lines.erase(lines.begin() + from, lines.begin() + from + count);
    }
};

TProfile Parse(const QByteArray &bytes) {
    TProfile profile;
    QString text;
    if (bytes.startsWith(kUtf8Bom)) {
        profile.utf8 = true;
        text = QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    } else {
        text = FromAnsi(bytes);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    profile.lines.reserve(static_cast<std::size_t>(lines.size()));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        profile.Append(std::move(line));
    }
    return profile;
}

timespec Agora() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// A file changed within this time of its reading may change again with the same stamp (the file system's
// clock is coarse), so it is read again until it is older.
constexpr time_t kSegundosIncertos = 2;
constexpr qint64 kNanossegundos = 1'000'000'000;

struct TMemoria {
    TCarimboArquivo carimbo;
    timespec lidoEm{};
    std::shared_ptr<const TProfile> profile;

    bool Vale(const TCarimboArquivo &agora) const {
        if (!(agora == carimbo)) return false;
        return carimbo.Modificado / kNanossegundos + kSegundosIncertos < lidoEm.tv_sec;
    }
};

// Every settings file is read once and its keys served from memory while its stamp (file, size,
// modification and change time) stays the same; a file changed by another object, process or test is read
// again.
std::mutex gMemoriaMutex;
QHash<QString, TMemoria> &Memoria() {
    static QHash<QString, TMemoria> memoria;
    return memoria;
}

std::shared_ptr<const TProfile> Carrega(const QString &fileName) {
    const QString path = FindFile(fileName);
    const TCarimboArquivo carimbo = CarimboArquivo(path);
    std::lock_guard lock(gMemoriaMutex);
    if (!carimbo.Existe) {
        Memoria().remove(path);
        return std::make_shared<const TProfile>();
    }
    if (const auto it = Memoria().constFind(path); it != Memoria().cend() && it->Vale(carimbo))
        return it->profile;
    const timespec lidoEm = Agora();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::make_shared<const TProfile>();
    auto profile = std::make_shared<const TProfile>(Parse(file.readAll()));
    // A file that changed while it was read is not kept: the next read takes it again.
    if (CarimboArquivo(path) == carimbo)
        Memoria().insert(path, TMemoria{carimbo, lidoEm, profile});
    else
        Memoria().remove(path);
    return profile;
}

TProfile Load(const QString &fileName) {
    return *Carrega(fileName);
}

void Save(const QString &fileName, const TProfile &profile) {
    QString text;
    for (const TLinha &line : profile.lines)
        text += line.texto + QLatin1String("\r\n");
    const QByteArray bytes = profile.utf8 ? kUtf8Bom + text.toUtf8() : ToAnsi(text);
    // Written whole to a new file that then replaces the old one, so a failed write loses nothing.
    const QString path = FindFile(fileName);
    const timespec gravadoEm = Agora();
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::lock_guard lock(gMemoriaMutex);
        Memoria().remove(path);
        throw EIniFileException(QStringLiteral("Não é possível gravar em ") + fileName);
    }
    std::lock_guard lock(gMemoriaMutex);
    Memoria().insert(path,
                     TMemoria{CarimboArquivo(path), gravadoEm, std::make_shared<const TProfile>(profile)});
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

TCarimboArquivo CarimboArquivo(const QString &path) {
    TCarimboArquivo carimbo;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return carimbo;
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * kNanossegundos + t.tv_nsec; };
    carimbo.Existe = true;
    carimbo.Dispositivo = st.st_dev;
    carimbo.Inode = st.st_ino;
    carimbo.Tamanho = st.st_size;
    carimbo.Modificado = ns(st.st_mtim);
    carimbo.Alterado = ns(st.st_ctim);
    return carimbo;
}

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const {
    return Carrega(FFileName)->Value(section, ident).value_or(def);
}

namespace {

// The key set in the profile in memory: replaced in place, or added at the end of its section (the section
// added at the end of the file when missing).
void Put(TProfile &profile, const QString &section, const QString &ident, const QString &value) {
    const QString key = OneLine(TrimBlanks(ident));
    const QString text = OneLine(value);
    const auto range = profile.Find(section);
    if (!range) {
        profile.Append(QLatin1Char('[') + OneLine(TrimBlanks(section)) + QLatin1Char(']'));
        profile.Append(key + QLatin1Char('=') + text);
    } else if (const auto line = profile.FindKey(*range, key)) {
        profile.Replace(*line, profile.At(*line).chave->first + QLatin1Char('=') + text);
    } else {
        // After the section's last non-blank line, so the blank line before the next section stays.
        qsizetype at = range->end;
        while (at > range->header + 1 && TrimBlanks(profile.At(at - 1).texto).isEmpty())
            --at;
        profile.Insert(at, key + QLatin1Char('=') + text);
    }
}

} // namespace

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
    WriteStrings(section, {{ident, value}});
}

void TIniFile::WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &values) {
    if (values.isEmpty()) return;
    TProfile profile = Load(FFileName);
    for (const auto &[ident, value] : values)
        Put(profile, section, ident, value);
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

namespace {

QStringList Keys(const TProfile &profile, const QString &section) {
    QStringList keys;
    const auto range = profile.Find(section);
    if (!range) return keys;
    for (qsizetype i = range->header + 1; i < range->end; ++i)
        if (const auto &kv = profile.At(i).chave; kv && !keys.contains(kv->first, Qt::CaseInsensitive))
            keys << kv->first;
    return keys;
}

} // namespace

QStringList TIniFile::ReadSection(const QString &section) const {
    return Keys(*Carrega(FFileName), section);
}

QStringList TIniFile::ReadSections() const {
    // Held for the whole loop: when the file is not kept in memory this is the profile's only owner.
    const auto profile = Carrega(FFileName);
    QStringList names;
    for (const TLinha &line : profile->lines)
        if (line.secao && !names.contains(*line.secao, Qt::CaseInsensitive)) names << *line.secao;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const {
    const auto profile = Carrega(FFileName);
    QStringList values;
    for (const QString &key : Keys(*profile, section))
        values << key + QLatin1Char('=') + profile->Value(section, key).value_or(QString());
    return values;
}

void TIniFile::EraseSection(const QString &section) {
    TProfile profile = Load(FFileName);
    const auto range = profile.Find(section);
    if (!range) return;
    profile.Remove(range->header, range->end - range->header);
    Save(FFileName, profile);
}

void TIniFile::DeleteKey(const QString &section, const QString &ident) {
    TProfile profile = Load(FFileName);
    const auto range = profile.Find(section);
    if (!range) return;
    const auto line = profile.FindKey(*range, ident);
    if (!line) return;
    profile.Remove(*line, 1);
    Save(FFileName, profile);
}
