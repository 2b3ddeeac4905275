// Errors, regional settings, integer conversions and text routines of the platform layer.
#include "SysUtils.h"

#include <limits>

// Gives the rest of the program its integer conversions, string routines and error texts. Every
// text-to-integer call ends in ScanInteger, which alone decides what is accepted; the Try forms
// report failure as false, the StrToInt forms turn that into EConvertError, and the Def forms into
// the caller's default. String routines return new strings, and positions count from 1, with 0 for
// "not found". UpperCase, LowerCase and CompareText fold only a to z, while the Ansi pair also
// maps accented letters.
const TFormatSettings FormatSettings;

// ---- Errors ---------------------------------------------------------------------------------------------

const QString &EAbort::Text() {
    static const QString text = QStringLiteral("Operação abortada");
    return text;
}

EAbort::EAbort() : Exception(Text()) {}

void Abort() {
    throw EAbort();
}

// An Exception carries its message as a QString, so it is returned directly; another standard
// exception has only the bytes of what(), read here as UTF-8.
QString TextoErro(const std::exception &e) {
    if (const auto *erro = dynamic_cast<const Exception *>(&e)) return erro->Message();
    return QString::fromUtf8(e.what());
}

// ---- Integers -------------------------------------------------------------------------------------------

namespace {

// Returns -1 for a character that is no digit in this base, so letters end a decimal reading in
// failure.
int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (base == 16 && u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (base == 16 && u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// The platform's integer reading: leading blanks, a sign, decimal digits or "$"/"0x" hexadecimal, and nothing
// after the last digit. Hexadecimal covers the whole unsigned range of the type and wraps, as the platform
// does.
bool ScanInteger(const QString &s, qint64 min, qint64 max, quint64 hexMax, qint64 &out) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // The sign is read before the prefix, so "-$10" gives -16.
    int base = 10;
    if (i < n && s[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i < n && (s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0') &&
               (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Empty text, blanks alone, a lone sign or a bare prefix has no digits and is refused.
    if (i >= n) return false;
    // The magnitude of min is one more than max and -min would overflow in qint64, so 1 is added
    // before negating and again after it, as unsigned: -2147483648 gives 2147483648.
    const quint64 limit = base == 16 ? hexMax : (negative ? quint64(-(min + 1)) + 1 : quint64(max));
    quint64 value = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(s[i], base);
        if (digit < 0) return false;
        // Tested before multiplying, so value never passes limit. With limit 2147483647 and value
        // 214748364, digit 7 passes (the quotient is 214748364) and digit 8 fails (214748363).
        if (value > (limit - quint64(digit)) / quint64(base)) return false;
        value = value * quint64(base) + quint64(digit);
    }
    if (base == 16) {
        // Wrap into the signed range of the type (a 32-bit "$FFFFFFFF" reads as -1).
        qint64 v;
        // hexMax also tells the width of the target type: the 32-bit maximum means the sign bit is
        // bit 31.
        if (hexMax == std::numeric_limits<quint32>::max())
            v = static_cast<qint32>(static_cast<quint32>(value));
        else
            v = static_cast<qint64>(value);
        out = negative ? -v : v;
        return true;
    }
    // Negating as unsigned lets the magnitude of the lowest qint64 through, which has no positive
    // counterpart.
    out = negative ? static_cast<qint64>(0 - value) : static_cast<qint64>(value);
    return true;
}

[[noreturn]] void InvalidInteger(const QString &s) {
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(s));
}

} // namespace

QString IntToStr(qint64 v) {
    return QString::number(v);
}

// Digits is a minimum width and never cuts: 255 with 4 gives "00FF". A negative value shows its
// full 64-bit pattern, so -1 gives sixteen F's.
QString IntToHex(qint64 v, int digits) {
    QString text = QString::number(static_cast<quint64>(v), 16).toUpper();
    if (text.size() < digits) text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return text;
}

bool TryStrToInt(const QString &s, int &out) {
    qint64 v = 0;
    if (!ScanInteger(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                     std::numeric_limits<quint32>::max(), v))
        return false;
    out = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const QString &s, qint64 &out) {
    return ScanInteger(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                       std::numeric_limits<quint64>::max(), out);
}

int StrToInt(const QString &s) {
    int v = 0;
    if (!TryStrToInt(s, v)) InvalidInteger(s);
    return v;
}

qint64 StrToInt64(const QString &s) {
    qint64 v = 0;
    if (!TryStrToInt64(s, v)) InvalidInteger(s);
    return v;
}

// The default also replaces a well-formed number that is out of range, not just malformed text.
int StrToIntDef(const QString &s, int def) {
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64Def(const QString &s, qint64 def) {
    qint64 v = 0;
    return TryStrToInt64(s, v) ? v : def;
}

// ---- Text -----------------------------------------------------------------------------------------------

QString Trim(const QString &s) {
    return TrimRight(TrimLeft(s));
}

// Control characters such as tabs and line breaks go too, as everything up to the space counts as
// blank; a no-break space stays.
QString TrimLeft(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].unicode() <= ' ')
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= ' ')
        --n;
    return s.left(n);
}

QString UpperCase(const QString &s) {
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
    return r;
}

QString LowerCase(const QString &s) {
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return r;
}

// One character for one, as the platform's code-page mapping: "ß" stays, so positions keep their meaning.
QString AnsiUpperCase(const QString &s) {
    QString r = s;
    for (QChar &c : r)
        c = c.toUpper();
    return r;
}

QString AnsiLowerCase(const QString &s) {
    QString r = s;
    for (QChar &c : r)
        c = c.toLower();
    return r;
}

// An index below 1 is moved to 1 without shortening count, so Copy("abcdef", -1, 3) gives "abc". A
// count past the end takes what is left.
QString Copy(const QString &s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return QString();
    return s.mid(index - 1, count);
}

// indexOf gives -1 when nothing matches, which becomes 0. Empty sub needs its own test, since
// indexOf would find it at the start and give 1.
int Pos(const QString &sub, const QString &s) {
    if (sub.isEmpty()) return 0;
    return static_cast<int>(s.indexOf(sub)) + 1;
}

// Counts UTF-16 units, so a character outside the basic plane counts as 2.
int Length(const QString &s) {
    return static_cast<int>(s.size());
}

QString StringOfChar(QChar c, int count) {
    return count > 0 ? QString(count, c) : QString();
}

// Inner quotes are doubled before the outer ones are added: O'Neil becomes 'O''Neil'.
QString QuotedStr(const QString &s) {
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString StringReplace(const QString &s, const QString &from, const QString &to, bool all, bool ignoreCase) {
    // An empty search text would match without moving start forward, and the loop would never end
    // when all is set.
    if (from.isEmpty()) return s;
    // Matches are found in the folded copy but cut from s, which works only because AnsiUpperCase
    // keeps each character's position.
    const QString hay = ignoreCase ? AnsiUpperCase(s) : s;
    const QString needle = ignoreCase ? AnsiUpperCase(from) : from;
    QString result;
    qsizetype start = 0;
    while (true) {
        const qsizetype at = hay.indexOf(needle, start);
        if (at < 0) break;
        result += QStringView(s).mid(start, at - start);
        result += to;
        // Continues after the match in the source, so inserted text is not searched again: "aaa"
        // with "aa" replaced by "b" gives "ba".
        start = at + from.size();
        if (!all) break;
    }
    result += QStringView(s).mid(start);
    return result;
}

// The sign gives the order: the first differing unit decides, and when one text begins the other,
// the shorter comes first. "É" and "é" count as different.
int CompareText(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        auto up = [](QChar c) {
            return c.unicode() >= 'a' && c.unicode() <= 'z' ? c.unicode() - 32 : c.unicode();
        };
        const int d = up(a[i]) - up(b[i]);
        if (d != 0) return d;
    }
    return static_cast<int>(a.size() - b.size());
}

bool SameText(const QString &a, const QString &b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

// The test matters for negative counts, for which QString::left returns the whole string.
QString LeftStr(const QString &s, int count) {
    return count > 0 ? s.left(count) : QString();
}

QString RightStr(const QString &s, int count) {
    return count > 0 ? s.right(count) : QString();
}

// Both texts are evaluated before the call, whichever is chosen, so neither may depend on cond
// being checked first.
QString IfThen(bool cond, const QString &a, const QString &b) {
    return cond ? a : b;
}
