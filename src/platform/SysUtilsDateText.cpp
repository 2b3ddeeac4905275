// Date-time pictures and the reading of typed dates and times, with the Brazilian names and formats.
#include "SysUtils.h"

namespace {

// Turns date-time values into text by a picture and reads typed dates and times back.
// FormatDateTime decodes the value once into DateParts, and AppendFormat walks the picture,
// calling itself for letters that stand for a whole format. Reading goes through a Scanner whose
// position ScanDate and ScanTime share, so a time is read from where the date stopped. The Try
// functions add the check that no text is left over, and the StrTo functions turn a failure into
// EConvertError or a default.
const QString ShortMonthNames[12] = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                                     QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                                     QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                                     QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
const QString LongMonthNames[12] = {
    QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
    QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
    QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
    QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
const QString ShortDayNames[7] = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                                  QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                                  QStringLiteral("sáb")};
const QString LongDayNames[7] = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                                 QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                                 QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                                 QStringLiteral("sábado")};

constexpr int TwoDigitYearCenturyWindow = 50;

// Names by number, empty for the 0 of a value outside the platform's years.
QString Name(const QString *names, int count, int index) {
    return index >= 1 && index <= count ? names[index - 1] : QString();
}

// Pads with zeros but never cuts: 7 in width 2 is "07", while 123 in width 2 stays "123".
QString Number(int v, int width) {
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

// Folds ASCII letters only; an accented letter in a picture stays as it is and is copied out as
// plain text.
char16_t Upper(QChar c) {
    const char16_t u = c.unicode();
    return u >= 'a' && u <= 'z' ? char16_t(u - 32) : u;
}

bool StartsWithText(const QString &f, qsizetype i, QLatin1String what) {
    // Near the end of the picture mid gives a shorter piece, which simply does not match.
    return QStringView(f).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// True when the picture from position i on holds an am/pm marker outside quotes: the hours are then 12-hour.
bool UsesTwelveHours(const QString &f, qsizetype i) {
    // A null quote means outside quotes; otherwise it holds the mark that must close the literal,
    // so the other kind of mark may stand inside it.
    QChar quote;
    for (; i < f.size(); ++i) {
        const QChar c = f[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (Upper(c) == 'A' && (StartsWithText(f, i, QLatin1String("am/pm")) ||
                                       StartsWithText(f, i, QLatin1String("a/p")) ||
                                       StartsWithText(f, i, QLatin1String("ampm")))) {
            return true;
        }
    }
    return false;
}

// Hour is on the 24-hour clock and DayOfWeek runs from 1 for Sunday, as the name tables do. A
// value outside the platform's years has 0 in all four date fields.
struct DateParts {
    int Year, Month, Day, DayOfWeek, Hour, Min, Sec, MSec;
};

void AppendFormat(QString &out, const QString &f, const DateParts &p, int depth) {
    if (depth > 2) // the picture letters c, t and ddddd nest formats; the settings never loop
        return;
    char16_t lastToken = ' ';
    qsizetype i = 0;
    // Moves i past a run of the same letter, in either case, and returns its length. The letter at
    // i is taken as matched, so call it once per token and before anything that relies on the new
    // i.
    auto count = [&](char16_t token) {
        qsizetype n = 1;
        while (i + n < f.size() && Upper(f[i + n]) == token)
            ++n;
        i += n;
        return static_cast<int>(n);
    };
    while (i < f.size()) {
        const QChar c = f[i];
        char16_t token = Upper(c);
        if (token >= 'A' && token <= 'Z') {
            // In "hh:mm" the letters after the hours mean minutes. The colon leaves lastToken
            // alone, so the H is still remembered; after the minutes lastToken is N, and a later
            // "mm" is the month again.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            const int n = count('Y');
            // For 2024, "y" and "yy" give 24; three or more letters give 2024.
            out += n <= 2 ? Number(p.Year % 100, 2) : Number(p.Year, 4);
            break;
        }
        case 'M': {
            const int n = count('M');
            // March comes out as 3, 03, mar or março for one, two, three or more letters.
            out += n <= 2   ? Number(p.Month, n)
                   : n == 3 ? Name(ShortMonthNames, 12, p.Month)
                            : Name(LongMonthNames, 12, p.Month);
            break;
        }
        case 'D': {
            const int n = count('D');
            if (n <= 2)
                out += Number(p.Day, n);
            else if (n == 3)
                out += Name(ShortDayNames, 7, p.DayOfWeek);
            else if (n == 4)
                out += Name(LongDayNames, 7, p.DayOfWeek);
            else
                AppendFormat(out, n == 5 ? FormatSettings.ShortDateFormat : FormatSettings.LongDateFormat, p,
                             depth + 1);
            break;
        }
        case 'H': {
            // Further letters are consumed but do not widen the number.
            const int n = std::min(count('H'), 2);
            int h = p.Hour;
            // The position is already past the hour letters, so only a marker after them switches
            // to 12 hours.
            if (UsesTwelveHours(f, i)) {
                // 0 and 12 both become 12, and 13 becomes 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            out += Number(h, n);
            break;
        }
        case 'N': {
            // "m" right after "h" is minutes too; it counts its own letters.
            const char16_t letter = Upper(c);
            // Counting 'N' here would step over just one letter of "mm", and the second would then
            // be printed as the month.
            out += Number(p.Min, std::min(count(letter), 2));
            break;
        }
        case 'S':
            out += Number(p.Sec, std::min(count('S'), 2));
            break;
        case 'Z':
            // 7 ms is "7" for "z" or "zz" and "007" from three letters on.
            out += count('Z') < 3 ? QString::number(p.MSec) : Number(p.MSec, 3);
            break;
        case 'T':
            AppendFormat(out,
                         count('T') == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat, p,
                         depth + 1);
            break;
        case 'C':
            // Only skips the run of letters; its length has no effect.
            count('C');
            AppendFormat(out, FormatSettings.ShortDateFormat, p, depth + 1);
            // Milliseconds are not tested, so half a second past midnight still prints the date
            // alone.
            if (p.Hour != 0 || p.Min != 0 || p.Sec != 0) {
                out += QLatin1Char(' ');
                AppendFormat(out, FormatSettings.LongTimeFormat, p, depth + 1);
            }
            break;
        case 'A': {
            const bool pm = p.Hour >= 12;
            if (StartsWithText(f, i, QLatin1String("am/pm"))) {
                // Keeps the case of the letters written in the picture.
                out += pm ? f.mid(i + 3, 2) : f.mid(i, 2);
                i += 5;
            } else if (StartsWithText(f, i, QLatin1String("a/p"))) {
                out += pm ? f.mid(i + 2, 1) : f.mid(i, 1);
                i += 3;
            } else if (StartsWithText(f, i, QLatin1String("ampm"))) {
                // This marker takes its text from the settings, unlike the two above, which copy
                // it from the picture.
                out += pm ? FormatSettings.TimePMString : FormatSettings.TimeAMString;
                i += 4;
            } else {
                // An "a" that starts no marker is plain text; it must still advance i or the loop
                // would not end.
                out += c;
                ++i;
            }
            break;
        }
        case '/':
            out += FormatSettings.DateSeparator;
            ++i;
            break;
        case ':':
            out += FormatSettings.TimeSeparator;
            ++i;
            break;
        case '\'':
        case '"': {
            // A literal without its closing mark runs to the end of the picture. The marks let the
            // long date hold " de ", whose d would otherwise print the day: "terça-feira, 5 de
            // março de 2024".
            const qsizetype end = f.indexOf(c, i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? f.size() : end + 1;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
    }
}

// ---- Reading --------------------------------------------------------------------------------------------

struct Scanner {
    // Held by reference, so the text must outlive the scanner.
    const QString &S;
    qsizetype Pos = 0;

    void Blanks() {
        // Only the space character is skipped; a tab makes the next read fail.
        while (Pos < S.size() && S[Pos] == QLatin1Char(' '))
            ++Pos;
    }
    bool AtEnd() const { return Pos >= S.size(); }
    // Digits after blanks; like the platform, stops before a value would pass 9999.
    bool Number(int &value, int &digits) {
        Blanks();
        qsizetype i = Pos;
        int v = 0;
        // "20245" stops at 2024 and leaves the 5 unread. Leading zeros do not raise the value but
        // do count as digits, which ScanDate uses to tell a short year from a full one.
        while (i < S.size() && S[i].unicode() >= '0' && S[i].unicode() <= '9' && v < 1000) {
            v = v * 10 + (S[i].unicode() - '0');
            ++i;
        }
        // Without a digit value and digits stay unchanged, though the blanks remain skipped.
        if (i == Pos) return false;
        digits = static_cast<int>(i - Pos);
        value = v;
        Pos = i;
        return true;
    }
    bool Char(QChar c) {
        Blanks();
        if (Pos < S.size() && S[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    bool Text(const QString &t) {
        Blanks();
        // An empty text would match anywhere, so it is refused. The match is a prefix: nothing
        // checks what follows it.
        if (!t.isEmpty() && QStringView(S).mid(Pos, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
            Pos += t.size();
            return true;
        }
        return false;
    }
};

// Day, month and optional year, in the day/month/year order of the short date.
bool ScanDate(Scanner &sc, TDateTime &out) {
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    const QChar sep = FormatSettings.DateSeparator;
    // Day and month are required, and blanks may stand around the separator, as in "5 / 3".
    if (!(sc.Number(n1, l1) && sc.Char(sep) && sc.Number(n2, l2))) return false;
    int year = 0;
    if (sc.Char(sep)) {
        if (!sc.Number(n3, l3)) return false;
        year = n3;
        // Digits typed decide, not the value: "24" gets a century, while "0024" is the year 24.
        if (l3 <= 2) {
            // With the clock in 2024 the pivot is 1974 and the century 1900. Years 74 to 99 become
            // 1974 to 1999, and 00 to 73 are below 74 and become 2000 to 2073.
            const int pivot = YearOf(Now()) - TwoDigitYearCenturyWindow;
            int century = pivot / 100 * 100;
            if (year < pivot % 100) century += 100;
            year += century;
        }
    } else {
        // "5/3" is 5 March of the current year by the system's clock, which a test may have
        // replaced.
        year = YearOf(Now());
    }
    // Accepts one extra separator after the year and skips blanks, so that a following time or the
    // end of the text is found next.
    sc.Char(sep);
    sc.Blanks();
    return TryEncodeDate(year, n2, n1, out);
}

bool ScanTime(Scanner &sc, TDateTime &out) {
    // -1 means no marker was read, 0 is morning and 12 is afternoon; the value is later added to
    // the hour.
    int baseHour = -1;
    if (sc.Text(FormatSettings.TimeAMString) || sc.Text(QStringLiteral("AM")))
        baseHour = 0;
    else if (sc.Text(FormatSettings.TimePMString) || sc.Text(QStringLiteral("PM")))
        baseHour = 12;
    int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
    if (!sc.Number(hour, digits)) return false;
    // Minutes are optional, so "14" alone is 14:00, but a separator once read must be followed by
    // a number.
    if (sc.Char(FormatSettings.TimeSeparator)) {
        if (!sc.Number(min, digits)) return false;
        if (sc.Char(FormatSettings.TimeSeparator)) {
            if (!sc.Number(sec, digits)) return false;
            // The digits after the comma are a plain count of milliseconds: ",5" is 5 ms and
            // ",500" is half a second.
            if (sc.Char(FormatSettings.DecimalSeparator) && !sc.Number(msec, digits)) return false;
        }
    }
    // A closing marker is looked for only when none came first; a second one would stay unread and
    // fail the end check.
    if (baseHour < 0) {
        if (sc.Text(FormatSettings.TimeAMString) || sc.Text(QStringLiteral("AM")))
            baseHour = 0;
        else if (sc.Text(FormatSettings.TimePMString) || sc.Text(QStringLiteral("PM")))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. 12 AM becomes 0, 12 PM becomes 0 + 12 = 12, and
        // 1 PM becomes 13.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    sc.Blanks();
    return TryEncodeTime(hour, min, sec, msec, out);
}

bool TryTime(const QString &s, TDateTime &out) {
    Scanner sc{s};
    // Leftover text fails after out has been written, so out counts only when the result is true;
    // TryStrToDate behaves the same.
    return ScanTime(sc, out) && sc.AtEnd();
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime dt) {
    DateParts p{};
    DecodeDate(dt, p.Year, p.Month, p.Day);
    DecodeTime(dt, p.Hour, p.Min, p.Sec, p.MSec);
    // DayOfWeek gives 1 for a value without a date, which would print as Sunday; 0 makes the day
    // name empty.
    p.DayOfWeek = p.Year == 0 ? 0 : DayOfWeek(dt);
    QString out;
    AppendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, p, 0);
    return out;
}

QString DateToStr(TDateTime dt) {
    return FormatDateTime(FormatSettings.ShortDateFormat, dt);
}

QString TimeToStr(TDateTime dt) {
    return FormatDateTime(FormatSettings.LongTimeFormat, dt);
}

QString DateTimeToStr(TDateTime dt) {
    return FormatDateTime(QStringLiteral("c"), dt);
}

bool TryStrToDate(const QString &s, TDateTime &out) {
    Scanner sc{s};
    return ScanDate(sc, out) && sc.AtEnd();
}

bool TryStrToTime(const QString &s, TDateTime &out) {
    return TryTime(s, out);
}

bool TryStrToDateTime(const QString &s, TDateTime &out) {
    Scanner sc{s};
    TDateTime date = 0, time = 0;
    // The date must come first. If the text is no date, or what follows it is no time, the whole
    // text is tried again as a time, which is how "14:30" is read.
    if (ScanDate(sc, date) && (sc.AtEnd() || (ScanTime(sc, time) && sc.AtEnd()))) {
        // Before day zero the time is subtracted: 29/12/1899 06:00 is -1 - 0.25 = -1.25.
        out = date >= 0 ? date + time : date - time;
        return true;
    }
    return TryTime(s, out);
}

TDateTime StrToDate(const QString &s) {
    TDateTime r = 0;
    if (!TryStrToDate(s, r)) throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(s));
    return r;
}

TDateTime StrToTime(const QString &s) {
    TDateTime r = 0;
    if (!TryStrToTime(s, r)) throw EConvertError(QStringLiteral("'%1' não é uma hora válida").arg(s));
    return r;
}

TDateTime StrToDateTime(const QString &s) {
    TDateTime r = 0;
    if (!TryStrToDateTime(s, r))
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(s));
    return r;
}

TDateTime StrToDateDef(const QString &s, TDateTime def) {
    TDateTime r = 0;
    // Picks def by the result, since r may already hold a date when trailing text made the reading
    // fail.
    return TryStrToDate(s, r) ? r : def;
}
