// Date-time values, the clock and the date texts of the platform layer (Brazilian regional settings).
#include "SysUtils.h"

#include <cmath>
#include <mutex>

namespace {

// Converts between date-time doubles, calendar fields, Qt values and the current time. Routines
// that take a double split it with ToStamp into a day number and milliseconds, and those that
// build a new one from both parts go through FromStamp, so values before day zero keep their time
// of day. DayToQDate leaves the calendar to QDate and gives a null date outside the years 1 to
// 9999. The clock functions share one replaceable provider, guarded by a mutex.
constexpr qint64 MSecsPerDay = 86400000;
constexpr qint64 JulianDayOfDayZero = 2415019; // 30 December 1899
constexpr qint64 FirstDay = -693593;           // 1 January 0001
constexpr qint64 LastDay = 2958465;            // 31 December 9999

// A date-time split as the platform does: whole days (truncated towards zero) and the milliseconds of the
// absolute fraction, so -1.25 is 29/12/1899 06:00.
struct Stamp {
    qint64 Day = 0;
    qint64 MSec = 0;
};

Stamp ToStamp(TDateTime dt) {
    // The limit also keeps the cast to qint64 and the later day arithmetic far from overflow.
    // Finite days between LastDay and the limit pass here and are refused by DayToQDate.
    if (!std::isfinite(dt) || std::fabs(dt) > 1e7)
        return {LastDay + 1, 0}; // no date: decodes as 0/0/0, as the platform does outside its years
    double whole = 0;
    const double fraction = std::modf(dt, &whole);
    Stamp st{static_cast<qint64>(whole),
             static_cast<qint64>(std::nearbyint(std::fabs(fraction) * MSecsPerDay))};
    // Rounding can reach a full 86400000 ms; the carry keeps MSec below one day, which DecodeTime
    // and DateTimeToQTime count on.
    if (st.MSec >= MSecsPerDay) { // a fraction a hair below the next midnight
        st.MSec -= MSecsPerDay;
        st.Day += 1;
    }
    return st;
}

TDateTime FromStamp(Stamp st) {
    const double time = static_cast<double>(st.MSec) / MSecsPerDay;
    // Before day zero the time is subtracted: day -1 with 21600000 ms gives -1 - 0.25 = -1.25,
    // which ToStamp splits back the same way.
    return st.Day < 0 ? st.Day - time : st.Day + time;
}

// Milliseconds on one linear scale, so spans across day zero come out right.
qint64 LinearMSec(TDateTime dt) {
    const Stamp st = ToStamp(dt);
    // For -1.25 this is -86400000 + 21600000 = -64800000, so 0.75 day before day zero, not 1.25.
    return st.Day * MSecsPerDay + st.MSec;
}

QDate DayToQDate(qint64 day) {
    if (day < FirstDay || day > LastDay) return QDate();
    return QDate::fromJulianDay(day + JulianDayOfDayZero);
}

std::function<TDateTime()> &NowProvider() {
    static std::function<TDateTime()> provider;
    return provider;
}

std::mutex &NowMutex() {
    static std::mutex m;
    return m;
}

} // namespace

// ---- Encoding -------------------------------------------------------------------------------------------

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the table lookup, which has no entry for such a month.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime &out) {
    // The month is tested before DaysInAMonth is asked; on failure out keeps its old value.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInAMonth(y, m)) return false;
    // 1 January 1900 is Julian day 2415021 and so becomes 2.
    out = static_cast<double>(QDate(y, m, d).toJulianDay() - JulianDayOfDayZero);
    return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime &out) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    // 06:00 is 21600000 / 86400000 = 0.25; the largest accepted time, 86399999 ms, stays below 1.
    out = static_cast<double>(((h * 60 + n) * 60 + s) * 1000 + ms) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime r = 0;
    if (!TryEncodeDate(y, m, d, r)) throw EConvertError(QStringLiteral("Argumento inválido para codificação de data"));
    return r;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    TDateTime r = 0;
    if (!TryEncodeTime(h, n, s, ms, r))
        throw EConvertError(QStringLiteral("Argumento inválido para codificação de hora"));
    return r;
}

void DecodeDate(TDateTime dt, int &y, int &m, int &d) {
    // A null QDate sets all three fields to 0.
    DayToQDate(ToStamp(dt).Day).getDate(&y, &m, &d);
}

void DecodeTime(TDateTime dt, int &h, int &n, int &s, int &ms) {
    const qint64 t = ToStamp(dt).MSec;
    h = static_cast<int>(t / 3600000);
    n = static_cast<int>(t / 60000 % 60);
    s = static_cast<int>(t / 1000 % 60);
    ms = static_cast<int>(t % 1000);
}

TDateTime DateOf(TDateTime dt) {
    return static_cast<double>(ToStamp(dt).Day);
}

TDateTime TimeOf(TDateTime dt) {
    return FromStamp({0, ToStamp(dt).MSec});
}

int YearOf(TDateTime dt) {
    return DayToQDate(ToStamp(dt).Day).year();
}
int MonthOf(TDateTime dt) {
    return DayToQDate(ToStamp(dt).Day).month();
}
int DayOf(TDateTime dt) {
    return DayToQDate(ToStamp(dt).Day).day();
}

int DayOfWeek(TDateTime dt) {
    // Qt counts Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1. A null date has 0 and also
    // gives 1, so check the year first.
    return DayToQDate(ToStamp(dt).Day).dayOfWeek() % 7 + 1;
}

TDateTime IncDay(TDateTime dt, int days) {
    Stamp st = ToStamp(dt);
    // Adding to the day part keeps the time across day zero: -1.25 plus 2 days is 1.25, where
    // adding the doubles would give 0.75.
    st.Day += days;
    return FromStamp(st);
}

TDateTime IncMonth(TDateTime dt, int months) {
    Stamp st = ToStamp(dt);
    int y = 0, m = 0, d = 0;
    DayToQDate(st.Day).getDate(&y, &m, &d);
    // Months are counted from year 0 with January as 0, so a step back from January 2024 gives
    // 24287, that is 2023 and month 12.
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    // 31/01/2024 plus one month becomes 29/02/2024.
    d = std::min(d, DaysInAMonth(y, m));
    // Throws EConvertError when the result leaves the years 1 to 9999, or when dt had no valid
    // date, since its day is then 0.
    st.Day = static_cast<qint64>(EncodeDate(y, m, d));
    return FromStamp(st);
}

TDateTime StartOfTheMonth(TDateTime dt) {
    int y = 0, m = 0, d = 0;
    DecodeDate(dt, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
    int y = 0, m = 0, d = 0;
    DecodeDate(dt, y, m, d);
    return FromStamp({static_cast<qint64>(EncodeDate(y, m, DaysInAMonth(y, m))), MSecsPerDay - 1});
}

int DaysBetween(TDateTime a, TDateTime b) {
    // Counts full 24-hour periods, not calendar dates: 23:00 to 01:00 the next day gives 0. The
    // order of the arguments does not matter.
    const qint64 span = LinearMSec(a) - LinearMSec(b);
    return static_cast<int>((span < 0 ? -span : span) / MSecsPerDay);
}

// ---- Qt types -------------------------------------------------------------------------------------------

QDate DateTimeToQDate(TDateTime dt) {
    return DayToQDate(ToStamp(dt).Day);
}

QTime DateTimeToQTime(TDateTime dt) {
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ToStamp(dt).MSec));
}

QDateTime DateTimeToQDateTime(TDateTime dt) {
    return QDateTime(DateTimeToQDate(dt), DateTimeToQTime(dt));
}

TDateTime QDateToDateTime(const QDate &d) {
    // An invalid date becomes 0.0, the same value as 30 December 1899.
    return d.isValid() ? static_cast<double>(d.toJulianDay() - JulianDayOfDayZero) : 0.0;
}

TDateTime QTimeToDateTime(const QTime &t) {
    return t.isValid() ? static_cast<double>(t.msecsSinceStartOfDay()) / MSecsPerDay : 0.0;
}

TDateTime QDateTimeToDateTime(const QDateTime &dt) {
    if (!dt.isValid()) return 0.0;
    return FromStamp({static_cast<qint64>(QDateToDateTime(dt.date())), dt.time().msecsSinceStartOfDay()});
}

// ---- Clock ----------------------------------------------------------------------------------------------

TDateTime Now() {
    std::function<TDateTime()> provider;
    {
        std::lock_guard lock(NowMutex());
        // The provider is copied under the lock and called after it is released, so it may itself
        // call Now or SetNowProvider without a deadlock.
        provider = NowProvider();
    }
    return provider ? provider() : QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date() {
    // Date and Time each read the clock anew; take both parts from one Now() when they must belong
    // together across midnight.
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

void SetNowProvider(std::function<TDateTime()> provider) {
    std::lock_guard lock(NowMutex());
    NowProvider() = std::move(provider);
}
