#include "TestClock.h"

#include "Forms.h"

#include <numeric>
#include <QDate>
#include <QThread>

namespace {
constexpr double MsPerDay = 24.0 * 60 * 60 * 1000;
}

TestClock::TestClock(TDateTime start) : FNow(start) {
    SetNowProvider([this] { return FNow; });
    SetSleepProvider([this](unsigned ms) {
        FSleeps.append(ms);
        Advance(ms);
        if (FRealPauses) QThread::msleep(ms);
    });
}

TestClock::~TestClock() {
    SetNowProvider({});
    SetSleepProvider({});
}

TDateTime TestClock::DefaultStart() {
    return At(2025, 1, 15, 10, 30);
}

TDateTime TestClock::At(int year, int month, int day, int hour, int minute, int second, int ms) {
    const qint64 days = QDate(year, month, day).toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    return double(days) + (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + ms) / MsPerDay;
}

void TestClock::Advance(qint64 ms) {
    FNow += double(ms) / MsPerDay;
}

qint64 TestClock::SleptMs() const {
    return std::accumulate(FSleeps.begin(), FSleeps.end(), qint64(0));
}
