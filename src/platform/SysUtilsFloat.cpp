// Numbers to text and back with the platform's decimal digits and rounding (Brazilian separators).
//
// Every conversion goes through the platform's decimal record: the value's first 18 significant digits
// (a double) or its exact digits (Currency), then rounded half away from zero on those decimal digits to the
// precision or the decimals asked. So 0.125 gives "0,13" with two decimals, while 2.675, stored just below
// the tie, gives "2,67".
#include "SysUtilsFloat.h"

#include <charconv>
#include <cmath>

namespace sysutils_detail {

// Breaks a double into the decimal record that RoundRec and the text routines work on. NaN and
// infinity return early with no digits, so callers test Special before they look at Digits. Zero
// keeps the empty record with Negative cleared, which makes -0.0 print as "0".
FloatRec RawRec(double v) {
    FloatRec r;
    if (std::isnan(v)) {
        r.Special = FloatRec::NaN;
        return r;
    }
    r.Negative = std::signbit(v);
    if (std::isinf(v)) {
        r.Special = FloatRec::Inf;
        return r;
    }
    if (v == 0) {
        r.Negative = false;
        return r;
    }
    char buf[64];
    // One digit before the point plus 17 after it gives the 18 significant digits. The sign was
    // taken above, so the text starts with a digit and the point sits at index 1.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    r.Digits = text.substr(0, 1) + text.substr(2, e - 2);
    // The scientific form is d.ddd while the record is 0.ddd, hence the extra 1: 12.5 prints as
    // "1.25…e+01" and becomes Digits "125" with Exponent 2.
    r.Exponent = std::stoi(text.substr(e + 1)) + 1;
    Strip(r);
    return r;
}

FloatRec RawRec(Currency c) {
    FloatRec r;
    if (c.Value == 0) return r;
    r.Negative = c.Value < 0;
    // Negating after the cast to unsigned also works for the lowest 64-bit value, whose magnitude
    // does not fit the signed type.
    const quint64 magnitude = r.Negative ? 0 - static_cast<quint64>(c.Value) : static_cast<quint64>(c.Value);
    r.Digits = std::to_string(magnitude);
    // Value counts ten-thousandths, so four of its digits lie after the point: 12500 has five
    // digits, giving Exponent 1 and Digits "125", which is 1.25. A Value of 5 gives Exponent -3,
    // which is 0.0005.
    r.Exponent = static_cast<int>(r.Digits.size()) - 4;
    Strip(r);
    return r;
}

// Restores the record's normal form after digits were produced or cut. Exponent counts from the
// first digit, so dropping trailing zeros leaves it alone. When no digit remains the sign goes
// too, so a negative value rounded away prints without a minus.
void Strip(FloatRec &r) {
    while (!r.Digits.empty() && r.Digits.back() == '0')
        r.Digits.pop_back();
    if (r.Digits.empty() && r.Special == FloatRec::None) {
        r.Exponent = 0;
        r.Negative = false;
    }
}

void RoundRec(FloatRec &r, int precision, int decimals) {
    if (r.Special != FloatRec::None || r.Digits.empty()) return;
    // Exponent + decimals is how many leading digits reach the last decimal wanted; the tighter of
    // the two limits wins. For 0.125 with two decimals that is 0 + 2, so "125" is cut after "12"
    // and the 5 rounds it to "13".
    const long keep = std::min<long>(precision, static_cast<long>(r.Exponent) + decimals);
    if (keep >= static_cast<long>(r.Digits.size())) {
        Strip(r);
        return;
    }
    // The first digit lies beyond the place next to the last one kept, so nothing can round up:
    // 0.004 with one decimal has Exponent -2, keep is -1 and the result is zero. With keep at 0
    // the first digit still decides, and 0.06 becomes 0.1.
    if (keep < 0) {
        r.Digits.clear();
        Strip(r);
        return;
    }
    const bool up = r.Digits[static_cast<size_t>(keep)] >= '5';
    r.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Carries through the nines. 9.99 with one decimal keeps "99", which turns into "00"; i
        // runs below zero, a "1" is put in front and Exponent grows from 1 to 2, giving 10.
        long i = keep - 1;
        while (i >= 0 && r.Digits[static_cast<size_t>(i)] == '9')
            r.Digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++r.Digits[static_cast<size_t>(i)];
        } else {
            r.Digits.insert(r.Digits.begin(), '1');
            ++r.Exponent;
        }
    }
    Strip(r);
}

QString SpecialText(const FloatRec &r) {
    if (r.Special == FloatRec::NaN) return QStringLiteral("NAN");
    return r.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Positions outside the stored digits read as zero on both sides: past the end they are the
// stripped trailing zeros, below zero they are the zeros between the decimal point and the first
// digit of a small value.
char DigitAt(const FloatRec &r, long index) {
    return index >= 0 && index < static_cast<long>(r.Digits.size()) ? r.Digits[static_cast<size_t>(index)]
                                                                    : '0';
}

// Empty for values below 1, since Exponent is then zero or negative; a caller that wants a leading
// "0" adds it.
QString IntegerDigits(const FloatRec &r) {
    QString s;
    for (long i = 0; i < r.Exponent; ++i)
        s += QLatin1Char(DigitAt(r, i));
    return s;
}

QString Group(const QString &digits) {
    QString s;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        s += digits[i];
        // Digits left from here to the end, this one included. In 1234567 the separator follows
        // the digits at places 7 and 4, giving 1.234.567; the test for more than one keeps it from
        // following the last digit.
        const qsizetype place = n - i;
        if (place > 1 && place % 3 == 1) s += FormatSettings.ThousandSeparator;
    }
    return s;
}

// minDigits only pads and never cuts: 5 with two digits and plus gives "E+05", while 123 with two
// digits stays "123".
QString ExponentText(int exponent, int minDigits, bool plus) {
    QString s = QStringLiteral("E");
    if (exponent < 0)
        s += QLatin1Char('-');
    else if (plus)
        s += QLatin1Char('+');
    return s +
           QString::number(std::abs(exponent)).rightJustified(std::clamp(minDigits, 0, 4), QLatin1Char('0'));
}

QString Sign(const FloatRec &r) {
    return r.Negative ? QStringLiteral("-") : QString();
}

// Shortest form with at most `precision` significant digits. The 9999 decimals put the decimal
// limit out of reach, so only precision rounds. expDigits matters just when the exponent form is
// chosen.
QString GeneralText(FloatRec r, int precision, int expDigits) {
    if (r.Special != FloatRec::None) return SpecialText(r);
    RoundRec(r, precision, 9999);
    if (r.Digits.empty()) return QStringLiteral("0");
    const QString rest = QString::fromLatin1(r.Digits.substr(std::min<size_t>(1, r.Digits.size())).c_str());
    // Plain digits are used while the integer part fits the precision and at most three zeros
    // follow the comma. With 15 digits, 1e14 is written out and 1e15 gives "1E15"; 0.0001 gives
    // "0,0001" and 0.00001 gives "1E-5".
    if (r.Exponent > precision || r.Exponent < -3) {
        QString s = Sign(r) + QLatin1Char(r.Digits[0]);
        if (!rest.isEmpty()) s += FormatSettings.DecimalSeparator + rest;
        return s + ExponentText(r.Exponent - 1, expDigits, false);
    }
    QString s = Sign(r);
    if (r.Exponent <= 0) {
        s += QLatin1Char('0') + QString(FormatSettings.DecimalSeparator) +
             QString(-r.Exponent, QLatin1Char('0')) + QString::fromLatin1(r.Digits.c_str());
        return s;
    }
    s += IntegerDigits(r);
    if (static_cast<long>(r.Digits.size()) > r.Exponent)
        s += FormatSettings.DecimalSeparator +
             QString::fromLatin1(r.Digits.substr(static_cast<size_t>(r.Exponent)).c_str());
    return s;
}

// Always writes `precision` digits in total, the one before the comma included, padding with
// zeros: 1250 with precision 3 and two exponent digits gives "1,25E+03". A zero has no first digit
// to count from, so its exponent is set to 0 instead of -1.
QString ExponentFormText(FloatRec r, int precision, int expDigits) {
    if (r.Special != FloatRec::None) return SpecialText(r);
    RoundRec(r, precision, 9999);
    QString s = Sign(r) + QLatin1Char(DigitAt(r, 0));
    if (precision > 1) {
        s += FormatSettings.DecimalSeparator;
        for (long i = 1; i < precision; ++i)
            s += QLatin1Char(DigitAt(r, i));
    }
    return s + ExponentText(r.Digits.empty() ? 0 : r.Exponent - 1, expDigits, true);
}

// Fixed, number (grouped) and currency forms: the digits asked after the comma, zeros included.
QString FixedText(FloatRec r, int precision, int digits, bool grouped, bool currency) {
    if (r.Special != FloatRec::None) return SpecialText(r);
    digits = std::clamp(digits, 0, 18);
    RoundRec(r, precision, digits);
    // Tested after rounding because a carry can lengthen the integer part: 99.9 with precision 2
    // becomes 100, whose three digits no longer fit, and GeneralText gives "1E2".
    if (r.Exponent > precision) return GeneralText(r, precision, 0);
    QString integer = r.Exponent > 0 ? IntegerDigits(r) : QStringLiteral("0");
    QString s = grouped ? Group(integer) : integer;
    if (digits > 0) {
        s += FormatSettings.DecimalSeparator;
        // Starts at the first decimal, which is a negative index for small values: 0.05 has
        // Exponent -1, so the loop reads index -1 as "0" and index 0 as "5".
        for (int i = 0; i < digits; ++i)
            s += QLatin1Char(DigitAt(r, r.Exponent + i));
    }
    if (!currency) return Sign(r) + s;
    const QString &cur = FormatSettings.CurrencyString;
    if (!r.Negative) {
        switch (FormatSettings.CurrencyFormat) {
        case 0:
            return cur + s;
        case 1:
            return s + cur;
        case 3:
            return s + QLatin1Char(' ') + cur;
        default:
            return cur + QLatin1Char(' ') + s;
        }
    }
    // Layouts for negative amounts, indexed by NegCurrFormat: "$" stands for the currency text and
    // "1" for the grouped number. The minus or the brackets come from the layout, so Sign is not
    // used here.
    static const char *const negative[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                           "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const QString shape = QString::fromLatin1(negative[std::clamp(FormatSettings.NegCurrFormat, 0, 15)]);
    QString out;
    // Replaces in a single pass, so a "$" or "1" inside the currency text or the number is not
    // taken for a placeholder.
    for (QChar c : shape)
        out += c == QLatin1Char('$') ? cur : c == QLatin1Char('1') ? s : QString(c);
    return out;
}

// `digits` changes meaning with the format: least exponent digits for ffGeneral and ffExponent,
// decimals for the other three.
QString FloatToTextF(const FloatRec &raw, TFloatFormat format, int precision, int digits, int maxPrecision) {
    precision = std::clamp(precision, 1, maxPrecision);
    switch (format) {
    case TFloatFormat::ffGeneral:
        return GeneralText(raw, precision, digits);
    case TFloatFormat::ffExponent:
        return ExponentFormText(raw, precision, digits);
    case TFloatFormat::ffFixed:
        return FixedText(raw, precision, digits, false, false);
    case TFloatFormat::ffNumber:
        return FixedText(raw, precision, digits, true, false);
    case TFloatFormat::ffCurrency:
        return FixedText(raw, precision, digits, true, true);
    }
    return QString();
}

} // namespace sysutils_detail

using namespace sysutils_detail;

QString FloatToStr(double v) {
    // Fifteen digits hide the binary tail: 0.1 is recorded as 100000000000000006 and rounds back
    // to "0,1".
    return GeneralText(RawRec(v), 15, 0);
}

QString FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
    return FloatToTextF(RawRec(v), format, precision, digits, 18);
}

QString CurrToStr(Currency v) {
    // Nineteen digits hold the largest 64-bit count, so no Currency digit is rounded off.
    return GeneralText(RawRec(v), 19, 0);
}

EInvalidOp::EInvalidOp() : Exception(QStringLiteral("Operação de ponto flutuante inválida")) {}

Currency Currency::FromDouble(double v) {
    // The platform scales in extended precision and stores with the FPU's rounding: nearest, ties to even.
    const long double escalado = std::nearbyint(static_cast<long double>(v) * 10000.0L);
    // 2^63 is exact in long double; anything from there on (or not finite) has no 64-bit count.
    constexpr long double limite = 9223372036854775808.0L;
    // Checked before the cast, which is undefined for a value outside the target's range. The
    // lower limit itself is accepted because -2^63 fits in 64 bits, while 2^63 does not.
    if (!std::isfinite(escalado) || escalado >= limite || escalado < -limite) throw EInvalidOp();
    return FromRaw(static_cast<std::int64_t>(escalado));
}

// ---- Reading numbers ------------------------------------------------------------------------------------

namespace {

// The platform's reading of a typed number: blanks, a sign, digits with the decimal comma, an optional
// exponent, blanks. Group separators are refused. Gives the text in C form ("-12.5e3") for an exact parse.
bool Normalize(const QString &s, std::string &out) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Accepts only 0 to 9, not other Unicode digits, so the narrowing to char below loses nothing.
    auto digit = [&](qsizetype k) { return k < n && s[k].unicode() >= '0' && s[k].unicode() <= '9'; };
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    out.clear();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        // A plus is dropped because from_chars refuses a leading one.
        if (s[i] == QLatin1Char('-')) out += '-';
        ++i;
    }
    int mantissa = 0;
    while (digit(i)) {
        out += char(s[i++].unicode());
        ++mantissa;
    }
    if (i < n && s[i] == FormatSettings.DecimalSeparator) {
        out += '.';
        ++i;
        while (digit(i)) {
            out += char(s[i++].unicode());
            ++mantissa;
        }
    }
    // Counts digits on both sides of the comma, so ",5" and "5," pass while "," or a blank text
    // fails.
    if (mantissa == 0) return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        out += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) out += char(s[i++].unicode());
        if (!digit(i)) return false;
        while (digit(i))
            out += char(s[i++].unicode());
    }
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    return i == n;
}

[[noreturn]] void InvalidFloat(const QString &s) {
    throw EConvertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(s));
}

} // namespace

bool TryStrToFloat(const QString &s, double &out) {
    std::string text;
    if (!Normalize(s, text)) return false;
    double v = 0;
    const char *first = text.data();
    if (*first == '-') ++first;
    const auto res = std::from_chars(first, text.data() + text.size(), v);
    // The whole text must be consumed and the value representable. `out` is written only on
    // success, so callers may keep a preset value.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || std::isinf(v)) return false;
    out = text[0] == '-' ? -v : v;
    return true;
}

double StrToFloat(const QString &s) {
    double v = 0;
    if (!TryStrToFloat(s, v)) InvalidFloat(s);
    return v;
}

double StrToFloatDef(const QString &s, double def) {
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

bool TryStrToCurr(const QString &s, Currency &out) {
    // Read exactly in ten-thousandths, rounded to the nearest with ties to even as the platform's FPU store.
    std::string text;
    if (!Normalize(s, text)) return false;
    const bool negative = !text.empty() && text[0] == '-';
    std::string mantissa;
    int exponent = 0, point = -1;
    size_t i = negative ? 1 : 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.')
            point = static_cast<int>(mantissa.size());
        else
            mantissa += text[i];
    }
    if (i < text.size()) {
        const std::string e = text.substr(i + 1);
        // Keeps the exponent, sign included, to six characters, so stoi cannot overflow and the
        // zero runs built below stay bounded.
        if (e.size() > 6) return false;
        exponent = std::stoi(e);
    }
    // Digits of the mantissa that fall at or above the ten-thousandths place. "12,34567" has
    // mantissa "1234567" and point 2, so 2 + 0 + 4 = 6: whole is "123456", rest is "7" and raw
    // ends as 123457.
    const int integerDigits = (point < 0 ? static_cast<int>(mantissa.size()) : point) + exponent + 4;
    // The first integerDigits digits of the mantissa form the raw value; the rest decide the rounding.
    std::string whole, rest;
    if (integerDigits <= 0) {
        // The zeros keep the dropped digits at their true distance. "5e-6" gives rest "05", which
        // does not round up as a bare "5" might.
        rest = std::string(static_cast<size_t>(-integerDigits), '0') + mantissa;
    } else if (integerDigits >= static_cast<int>(mantissa.size())) {
        whole = mantissa + std::string(static_cast<size_t>(integerDigits) - mantissa.size(), '0');
    } else {
        whole = mantissa.substr(0, static_cast<size_t>(integerDigits));
        rest = mantissa.substr(static_cast<size_t>(integerDigits));
    }
    const auto first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? std::string() : whole.substr(first);
    if (whole.size() > 19) return false;
    quint64 raw = 0;
    for (char c : whole) {
        // Tests before multiplying, so raw never wraps. The limit applies to the magnitude and is
        // the same for both signs.
        if (raw > (quint64(INT64_MAX) - quint64(c - '0')) / 10) return false;
        raw = raw * 10 + quint64(c - '0');
    }
    if (!rest.empty() && rest[0] >= '5') {
        // An exact half goes to the even neighbour: "0,00025" stays at 2 and "0,00035" goes from 3
        // to 4, but "0,000251" is past the half and gives 3.
        const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        if (!tie || raw % 2 == 1) ++raw;
    }
    // Rounding up can still step one past the limit.
    if (raw > quint64(INT64_MAX)) return false;
    out = Currency::FromRaw(negative ? -static_cast<qint64>(raw) : static_cast<qint64>(raw));
    return true;
}

Currency StrToCurr(const QString &s) {
    Currency c;
    if (!TryStrToCurr(s, c)) InvalidFloat(s);
    return c;
}
