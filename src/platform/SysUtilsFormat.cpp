// Picture formatting of numbers ("##,##0.00", sections with ";") and the platform's Format.
#include "SysUtilsFloat.h"

using namespace sysutils_detail;

namespace {

// ---- Pictures -------------------------------------------------------------------------------------------

// Splits on ";" outside quotes; at most three sections (positive; negative; zero).
QStringList Sections(const QString &picture) {
    // Begins with one empty section, so out.back() is valid from the first character and callers
    // can read index 0 even for an empty picture.
    QStringList out{QString()};
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            // Only the mark that opened the literal closes it, so an apostrophe may stand inside
            // double quotes. The marks themselves stay in the section for Scan and Apply to
            // recognise.
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            // A third ";" ends the reading and the remaining text is dropped.
            if (out.size() == 3) break;
            out.append(QString());
            continue;
        }
        out.back() += c;
    }
    return out;
}

// An E counts as an exponent only with a sign right after it; otherwise it is literal text.
bool IsExponentAt(const QString &f, qsizetype i) {
    return (f[i] == QLatin1Char('E') || f[i] == QLatin1Char('e')) && i + 1 < f.size() &&
           (f[i + 1] == QLatin1Char('+') || f[i + 1] == QLatin1Char('-'));
}

// Skips a quoted literal starting at i; returns the position after it and appends its text to out, if given.
qsizetype SkipQuoted(const QString &f, qsizetype i, QString *out) {
    // The character at i is the opening mark and is searched for again. Without a closing one the
    // literal runs to the end of the section.
    const qsizetype end = f.indexOf(f[i], i + 1);
    const qsizetype stop = end < 0 ? f.size() : end;
    if (out) *out += f.mid(i + 1, stop - i - 1);
    return end < 0 ? f.size() : end + 1;
}

// The exponent part "E+00": its minimum digits are the zeros written after the sign.
qsizetype ExponentZeros(const QString &f, qsizetype i, int &zeros) {
    // Steps over the letter and its sign, so i must be a position accepted by IsExponentAt.
    i += 2;
    zeros = 0;
    while (i < f.size() && f[i] == QLatin1Char('0')) {
        ++zeros;
        ++i;
    }
    return i;
}

// What Apply needs to know about a section before writing it. Positions count placeholders, not
// characters: "#,##0.00" gives DigitCount 6, DecimalIndex 4, FirstZero 3, LastZero 6 and Thousands
// set.
struct Layout {
    int DigitCount = 0;    // "0" and "#" placeholders
    int DecimalIndex = -1; // placeholders before the first "."
    int FirstZero = -1;    // placeholders before the first "0"
    int LastZero = 0;      // placeholders up to and including the last "0"
    bool Thousands = false;
    bool Scientific = false;
};

// Walks the section in the same way as Apply, skipping quoted text and exponents, so both number
// the placeholders alike. A change to how one recognises a character must be made in the other.
Layout Scan(const QString &f) {
    Layout l;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (c == QLatin1Char('0')) {
                if (l.FirstZero < 0) l.FirstZero = l.DigitCount;
                l.LastZero = l.DigitCount + 1;
            }
            ++l.DigitCount;
        } else if (c == QLatin1Char('.')) {
            if (l.DecimalIndex < 0) l.DecimalIndex = l.DigitCount;
        } else if (c == QLatin1Char(',')) {
            l.Thousands = true;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = SkipQuoted(f, i, nullptr);
            continue;
        } else if (IsExponentAt(f, i)) {
            l.Scientific = true;
            int zeros = 0;
            i = ExponentZeros(f, i, zeros);
            continue;
        }
        ++i;
    }
    // Without a point, every placeholder belongs to the integer part.
    if (l.DecimalIndex < 0) l.DecimalIndex = l.DigitCount;
    if (l.Scientific) l.Thousands = false;
    return l;
}

// Works in two passes: it first builds the integer and fraction digits the layout asks for, then
// walks the section and drops them into the placeholders. The record must already be rounded to
// this layout, since digits beyond the last decimal placeholder are simply not read.
QString Apply(const QString &f, const Layout &l, const FloatRec &r, bool sign) {
    QString integer, fraction;
    int exponent = 0;
    if (l.Scientific) {
        for (long k = 0; k < l.DecimalIndex; ++k)
            integer += QLatin1Char(DigitAt(r, k));
        for (long k = l.DecimalIndex; k < l.DigitCount; ++k)
            fraction += QLatin1Char(DigitAt(r, k));
        // The integer placeholders take the leading digits and the exponent makes up for them.
        // 12345 in "00.00E+00" is rounded to "1235", with exponent 5 - 2 = 3, and gives
        // "12,35E+03".
        exponent = r.Digits.empty() ? 0 : r.Exponent - l.DecimalIndex;
    } else {
        for (long k = 0; k < r.Exponent; ++k)
            integer += QLatin1Char(DigitAt(r, k));
        // The leftmost "0" before the point fixes the least number of integer digits: "000.0"
        // shows 5 as "005,0", while "#.00" asks for none and shows 0.5 as ",50".
        const int minInteger =
            l.FirstZero >= 0 && l.FirstZero < l.DecimalIndex ? l.DecimalIndex - l.FirstZero : 0;
        if (integer.size() < minInteger)
            integer.prepend(QString(minInteger - integer.size(), QLatin1Char('0')));
        for (long k = 0; k < l.DigitCount - l.DecimalIndex; ++k)
            fraction += QLatin1Char(DigitAt(r, r.Exponent + k));
    }
    // Trailing zeros are kept only up to the last "0" of the picture: "0.0#" shows 1.5 as "1,5"
    // and 1.25 in full.
    const int minFraction = std::max(0, l.LastZero - l.DecimalIndex);
    while (fraction.size() > minFraction && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);

    QString out = sign ? QStringLiteral("-") : QString();
    const qsizetype n = integer.size();
    auto emitInteger = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            out += integer[k];
            // Grouping follows the place within the whole number, wherever the comma stands in the
            // picture.
            const qsizetype place = n - k;
            if (l.Thousands && place > 1 && place % 3 == 1) out += FormatSettings.ThousandSeparator;
        }
    };
    int placeholder = 0;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const int j = placeholder++;
            if (j < l.DecimalIndex) {
                const qsizetype place = l.DecimalIndex - j;
                // A number longer than its placeholders is not cut. For 12345 in "#0" the first
                // placeholder writes "123" and then its own "4", and the second writes "5".
                if (j == 0 && n > l.DecimalIndex)
                    emitInteger(0,
                                n - l.DecimalIndex); // digits beyond the picture go at its first placeholder
                // A placeholder further left than the number's first digit writes nothing.
                if (place <= n) emitInteger(n - place, n - place + 1);
            } else {
                // The picture has no placeholder before the point, so the integer digits go out
                // ahead of the first decimal: 12.5 in ".00" gives "12,50".
                if (j == 0) emitInteger(0, n);
                const int k = j - l.DecimalIndex;
                if (k < fraction.size()) {
                    // The separator is written with the first decimal and not at the point's
                    // place, so "0.##" shows 3 as "3" with no comma left hanging.
                    if (k == 0) out += FormatSettings.DecimalSeparator;
                    out += fraction[k];
                }
            }
            ++i;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = SkipQuoted(f, i, &out);
        } else if (IsExponentAt(f, i) && l.Scientific) {
            int zeros = 0;
            const bool plus = f[i + 1] == QLatin1Char('+');
            const QChar letter = c;
            i = ExponentZeros(f, i, zeros);
            QString e = ExponentText(exponent, zeros, plus);
            // Keeps the picture's own "e" or "E".
            e[0] = letter;
            out += e;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Picks the section by sign, rounds to that section's placeholders and hands both to Apply. An
// empty first section means the general form with 15 digits; special values ignore the picture.
QString FormatRec(const QString &picture, const FloatRec &raw, int maxPrecision) {
    if (raw.Special != FloatRec::None) return SpecialText(raw);
    const QStringList sections = Sections(picture);
    if (sections[0].isEmpty()) return GeneralText(raw, 15, 0);
    auto usable = [&](int k) { return sections.size() > k && !sections[k].isEmpty(); };
    const bool zero = raw.Digits.empty();
    // A missing or empty section falls back to the first one.
    int index = zero ? (usable(2) ? 2 : 0) : raw.Negative && usable(1) ? 1 : 0;
    for (;;) {
        const Layout l = Scan(sections[index]);
        FloatRec r = raw;
        // The exponent form rounds by significant digits, at least one even without placeholders;
        // the plain form rounds by decimals.
        if (l.Scientific)
            RoundRec(r, std::max(1, l.DigitCount), 9999);
        else
            RoundRec(r, maxPrecision, l.DigitCount - l.DecimalIndex);
        if (r.Digits.empty() && !zero) {
            // A value that rounds to zero is a zero: no sign, and the zero section when there is one.
            const int target = usable(2) ? 2 : 0;
            if (index != target) {
                index = target;
                // The new section may have other decimals, so it is scanned and the raw value
                // rounded afresh. On the second round index equals target, which ends the loop.
                continue;
            }
        }
        // Only the first section gets an automatic minus; a negative section shows the sign
        // through its own literals.
        return Apply(sections[index], l, r, r.Negative && index == 0);
    }
}

// ---- Format ---------------------------------------------------------------------------------------------

[[noreturn]] void InvalidFormat(const QString &format) {
    throw EConvertError(QStringLiteral("Formato '%1' inválido ou incompatível com o argumento").arg(format));
}

// A currency argument also arrives as kind Float, but its value is the raw ten-thousandths in the
// integer field.
FloatRec ArgRec(const TVarRec &a) {
    return a.currency ? RawRec(Currency::FromRaw(a.i)) : RawRec(a.f);
}

QString Convert(const QString &format, const TVarRec &a, char16_t type, int prec) {
    const bool number = a.kind == TVarRec::Kind::Int;
    const bool real = a.kind == TVarRec::Kind::Float;
    switch (type) {
    case 'D':
    case 'U':
    case 'X': {
        if (!number) InvalidFormat(format);
        const bool negative = type == 'D' && a.i < 0;
        quint64 magnitude;
        // Only D reads the argument as signed. U and X take the bit pattern, cut to 32 bits unless
        // the argument is wide, so -1 with X gives "FFFFFFFF" or sixteen F's.
        if (type == 'D')
            magnitude = negative ? 0 - static_cast<quint64>(a.i) : static_cast<quint64>(a.i);
        else
            magnitude = a.wide ? static_cast<quint64>(a.i) : static_cast<quint32>(a.i);
        QString digits = QString::number(magnitude, type == 'X' ? 16 : 10).toUpper();
        // For integers the precision is a least digit count, zeros going between sign and number:
        // -42 with "%.5d" gives "-00042".
        if (prec > digits.size()) digits.prepend(QString(prec - digits.size(), QLatin1Char('0')));
        return negative ? QLatin1Char('-') + digits : digits;
    }
    case 'E':
    case 'F':
    case 'G':
    case 'N':
    case 'M': {
        if (!real) InvalidFormat(format);
        const int maxPrecision = a.currency ? 19 : 18;
        // For E and G, prec is the number of significant digits, with three exponent digits at
        // least when one is written; 1250 with "%.3e" gives "1,25E+003". For F, N and M it is the
        // number of decimals, and all recorded digits may be used.
        switch (type) {
        case 'E':
            return FloatToTextF(ArgRec(a), TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3, maxPrecision);
        case 'G':
            return FloatToTextF(ArgRec(a), TFloatFormat::ffGeneral, prec < 0 ? 15 : prec, 3, maxPrecision);
        case 'F':
            return FloatToTextF(ArgRec(a), TFloatFormat::ffFixed, maxPrecision, prec < 0 ? 2 : prec,
                                maxPrecision);
        case 'N':
            return FloatToTextF(ArgRec(a), TFloatFormat::ffNumber, maxPrecision, prec < 0 ? 2 : prec,
                                maxPrecision);
        default:
            return FloatToTextF(ArgRec(a), TFloatFormat::ffCurrency, maxPrecision,
                                prec < 0 ? FormatSettings.CurrencyDecimals : prec, maxPrecision);
        }
    }
    case 'S':
        if (a.kind != TVarRec::Kind::Str) InvalidFormat(format);
        // For strings the precision is a maximum length.
        return prec >= 0 ? a.s.left(prec) : a.s;
    default:
        InvalidFormat(format);
    }
}

} // namespace

QString FormatFloat(const QString &picture, double v) {
    return FormatRec(picture, RawRec(v), 18);
}

QString FormatCurr(const QString &picture, Currency v) {
    return FormatRec(picture, RawRec(v), 19);
}

// Reads each specifier as %[index:][-][width][.precision]type, where any of the numbers may be
// "*". Text outside specifiers is copied and "%%" gives one percent sign.
QString Format(const QString &format, std::initializer_list<TVarRec> args) {
    const std::vector<TVarRec> list(args);
    QString out;
    size_t next = 0;
    const qsizetype n = format.size();
    auto take = [&]() -> const TVarRec & {
        // An index can set `next` to any position, so the bound is checked here, at each use.
        if (next >= list.size())
            throw EConvertError(QStringLiteral("Nenhum argumento para o formato '%1'").arg(format));
        return list[next++];
    };
    // A star takes its number from the argument list in passing, so "%*.*f" uses up width,
    // precision and value in that order.
    auto star = [&]() {
        const TVarRec &a = take();
        if (a.kind != TVarRec::Kind::Int) InvalidFormat(format);
        return static_cast<int>(a.i);
    };
    qsizetype i = 0;
    while (i < n) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i++];
            continue;
        }
        ++i;
        if (i < n && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        auto number = [&](int &v) {
            if (i < n && format[i] == QLatin1Char('*')) {
                ++i;
                v = star();
                return true;
            }
            if (i >= n || format[i].unicode() < '0' || format[i].unicode() > '9') return false;
            v = 0;
            // Stops growing at 100000 to keep the int from overflowing. A digit left over is then
            // read as the type letter and refused.
            while (i < n && format[i].unicode() >= '0' && format[i].unicode() <= '9' && v < 100000)
                v = v * 10 + (format[i++].unicode() - '0');
            return true;
        };
        int first = 0;
        bool haveFirst = number(first);
        // Only the colon tells an index from a width. After an index, later specifiers go on from
        // there: "%1:s %s" takes the second and third arguments.
        if (haveFirst && i < n && format[i] == QLatin1Char(':')) {
            next = static_cast<size_t>(std::max(0, first));
            ++i;
            haveFirst = false;
        }
        bool left = false;
        int width = -1, prec = -1;
        if (haveFirst) {
            width = first;
        } else {
            if (i < n && format[i] == QLatin1Char('-')) {
                left = true;
                ++i;
            }
            number(width);
        }
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            // A point with no number means precision 0, unlike no point at all, which leaves -1
            // and lets Convert use its default.
            if (!number(prec)) prec = 0;
        }
        if (i >= n) InvalidFormat(format);
        char16_t type = format[i++].unicode();
        if (type >= 'a' && type <= 'z') type = char16_t(type - 32);
        QString text = Convert(format, take(), type, prec);
        // Width only pads; a longer text is kept whole.
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}
