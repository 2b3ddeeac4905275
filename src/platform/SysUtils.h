// Text, number and date routines of the platform, with the terminal's fixed Brazilian regional settings.
// Nothing here reads the machine's locale: the record digest and the slips depend on these exact texts.
#pragma once

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <stdexcept>

// ---- Errors ---------------------------------------------------------------------------------------------

// Base of the system's errors: every message box of an escaped error shows Message().
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The silent abort: swallowed by the event guard, shown by the save routine with its text.
class EAbort : public Exception {
public:
    EAbort();
    static const QString &Text(); // "Operação abortada"
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A floating-point value the operation cannot take (not finite, or out of the target's range).
class EInvalidOp : public Exception {
public:
    EInvalidOp();
};

// Raises the silent abort.
[[noreturn]] void Abort();

// The text of a caught error: an Exception's own message, else what() read as UTF-8.
QString TextoErro(const std::exception &e);

// ---- Dates and times ------------------------------------------------------------------------------------

// Days since 30 December 1899; the time of day is the fraction.
using TDateTime = double;

TDateTime EncodeDate(int y, int m, int d);         // EConvertError on an invalid date
TDateTime EncodeTime(int h, int n, int s, int ms); // EConvertError on an invalid time
bool TryEncodeDate(int y, int m, int d, TDateTime &out);
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime &out);
void DecodeDate(TDateTime dt, int &y, int &m, int &d);
void DecodeTime(TDateTime dt, int &h, int &n, int &s, int &ms);
TDateTime DateOf(TDateTime dt); // the date part (midnight)
TDateTime TimeOf(TDateTime dt); // the time part (day zero)
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int DayOfWeek(TDateTime dt); // 1 = Sunday … 7 = Saturday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt); // last day, 23:59:59.999
int DaysBetween(TDateTime a, TDateTime b);

QDateTime DateTimeToQDateTime(TDateTime dt); // local time, no time zone arithmetic
TDateTime QDateTimeToDateTime(const QDateTime &dt);
QDate DateTimeToQDate(TDateTime dt);
TDateTime QDateToDateTime(const QDate &d);
QTime DateTimeToQTime(TDateTime dt);
TDateTime QTimeToDateTime(const QTime &t);

// The clock of the system. Tests replace it; an empty provider restores the machine clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetNowProvider(std::function<TDateTime()> provider);

// ---- Fixed-point money ----------------------------------------------------------------------------------

// Signed 64-bit count of ten-thousandths, as the platform's Currency.
struct Currency {
    std::int64_t Value = 0; // ten-thousandths

    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t raw) {
        Currency c;
        c.Value = raw;
        return c;
    }
    // value x 10000 to the nearest integer, ties to even (as the FPU does); EInvalidOp when the value is not
    // finite or lies outside what 64 bits of ten-thousandths hold.
    static Currency FromDouble(double v);
    double ToDouble() const { return static_cast<double>(Value) / 10000.0; }
    operator double() const { return ToDouble(); }

    friend constexpr bool operator==(Currency a, Currency b) { return a.Value == b.Value; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.Value <=> b.Value; }
    Currency operator+(Currency o) const { return FromRaw(Value + o.Value); }
    Currency operator-(Currency o) const { return FromRaw(Value - o.Value); }
    Currency &operator+=(Currency o) {
        Value += o.Value;
        return *this;
    }
    Currency &operator-=(Currency o) {
        Value -= o.Value;
        return *this;
    }
};

// ---- Regional settings (fixed, Brazilian) ---------------------------------------------------------------

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString CurrencyString = QStringLiteral("R$");
    int CurrencyFormat = 2; // "R$ 1,00"
    int NegCurrFormat = 9;  // "-R$ 1,00"
    int CurrencyDecimals = 2;
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
};
extern const TFormatSettings FormatSettings;

// ---- Numbers to text and back ---------------------------------------------------------------------------

QString IntToStr(qint64 v);
QString IntToHex(qint64 v, int digits);
QString FloatToStr(double v); // general format, 15 significant digits
QString CurrToStr(Currency v);
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
QString FloatToStrF(double v, TFloatFormat format, int precision, int digits);
QString FormatFloat(const QString &picture, double v); // "0.00", "##,##0.00", sections with ";"
QString FormatCurr(const QString &picture, Currency v);
// Delphi Format: %d %u %s %f %n %m %g %e %x with index, width, precision and "-" (left justify).
struct TVarRec; // defined below
QString Format(const QString &format, std::initializer_list<TVarRec> args);

int StrToInt(const QString &s); // EConvertError "'x' não é um valor inteiro válido"
qint64 StrToInt64(const QString &s);
int StrToIntDef(const QString &s, int def);
qint64 StrToInt64Def(const QString &s, qint64 def);
bool TryStrToInt(const QString &s, int &out);
bool TryStrToInt64(const QString &s, qint64 &out);
double StrToFloat(const QString &s); // decimal comma; no group separators
double StrToFloatDef(const QString &s, double def);
bool TryStrToFloat(const QString &s, double &out);
Currency StrToCurr(const QString &s); // exact in ten-thousandths, ties to even
bool TryStrToCurr(const QString &s, Currency &out);

// ---- Dates to text and back -----------------------------------------------------------------------------

QString FormatDateTime(const QString &format,
                       TDateTime dt);  // Delphi picture: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z
                                       // zzz am/pm "/" ":" 'literal' "literal" c t tt
QString DateToStr(TDateTime dt);       // dd/mm/yyyy
QString TimeToStr(TDateTime dt);       // hh:nn:ss
QString DateTimeToStr(TDateTime dt);   // date, and " hh:nn:ss" unless exactly midnight
TDateTime StrToDate(const QString &s); // EConvertError "'x' não é uma data válida"
TDateTime StrToTime(const QString &s);
TDateTime StrToDateTime(const QString &s);
bool TryStrToDate(const QString &s, TDateTime &out);
bool TryStrToDateTime(const QString &s, TDateTime &out);
bool TryStrToTime(const QString &s, TDateTime &out);
TDateTime StrToDateDef(const QString &s, TDateTime def);

// ---- Text -----------------------------------------------------------------------------------------------

QString Trim(const QString &s); // removes characters <= ' ' at both ends
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
QString UpperCase(const QString &s); // ASCII letters only
QString LowerCase(const QString &s);
QString AnsiUpperCase(const QString &s); // every letter, accents included
QString AnsiLowerCase(const QString &s);
QString Copy(const QString &s, int index, int count); // 1-based, clipped
int Pos(const QString &sub, const QString &s);        // 1-based, 0 when absent
int Length(const QString &s);
QString StringOfChar(QChar c, int count);
QString QuotedStr(const QString &s); // 'text' with embedded quotes doubled
QString StringReplace(const QString &s, const QString &from, const QString &to, bool all = true,
                      bool ignoreCase = false);
bool SameText(const QString &a, const QString &b); // ASCII case-insensitive
int CompareText(const QString &a, const QString &b);
QString LeftStr(const QString &s, int count);
QString RightStr(const QString &s, int count);
QString IfThen(bool cond, const QString &a, const QString &b = QString());

// ---- Argument of Format ---------------------------------------------------------------------------------

struct TVarRec {
    enum class Kind { Int, Float, Str } kind;
    qint64 i = 0; // the integer, or the raw ten-thousandths of a Currency
    double f = 0;
    QString s;
    bool wide = false;     // a 64-bit integer (%u and %x of negatives)
    bool currency = false; // a Currency: formatted from its exact digits
    TVarRec(int v) : kind(Kind::Int), i(v) {}
    TVarRec(unsigned v) : kind(Kind::Int), i(v) {}
    TVarRec(long v) : kind(Kind::Int), i(v), wide(true) {}
    TVarRec(long long v) : kind(Kind::Int), i(v), wide(true) {}
    TVarRec(unsigned long v) : kind(Kind::Int), i(static_cast<qint64>(v)), wide(true) {}
    TVarRec(unsigned long long v) : kind(Kind::Int), i(static_cast<qint64>(v)), wide(true) {}
    TVarRec(double v) : kind(Kind::Float), f(v) {}
    TVarRec(Currency v) : kind(Kind::Float), i(v.Value), f(v.ToDouble()), currency(true) {}
    TVarRec(const QString &v) : kind(Kind::Str), s(v) {}
    TVarRec(QStringView v) : kind(Kind::Str), s(v.toString()) {}
    TVarRec(QLatin1String v) : kind(Kind::Str), s(v) {}
    TVarRec(QChar v) : kind(Kind::Str), s(v) {}
    TVarRec(QLatin1Char v) : kind(Kind::Str), s(QChar(v)) {}
    TVarRec(const char *v) : kind(Kind::Str), s(QString::fromUtf8(v)) {}
};
