// The clock of a test case: Now() answers a chosen moment and every pause (Sleep) returns at once, moving the
// clock on by its length. Restores the machine clock and the real pauses when it goes.
#pragma once

#include "SysUtils.h"

#include <QDateTime>
#include <QList>

class TestClock {
public:
    explicit TestClock(TDateTime start = DefaultStart());
    ~TestClock();
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    // 15/01/2025 10:30:00, a Wednesday.
    static TDateTime DefaultStart();
    // The TDateTime of a date and time, without the platform layer (days since 30/12/1899).
    static TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int ms = 0);

    void Set(TDateTime now) { FNow = now; }
    TDateTime Current() const { return FNow; }
    void Advance(qint64 ms);

    // Pauses that also take their real time (the clock still moves by them), for a case whose code waits in a
    // loop of pauses for another process, such as a helper answering exchange files.
    void SetRealPauses(bool real) { FRealPauses = real; }

    // Every pause asked for, in order, and their sum in milliseconds.
    const QList<unsigned> &Sleeps() const { return FSleeps; }
    qint64 SleptMs() const;

private:
    TDateTime FNow;
    QList<unsigned> FSleeps;
    bool FRealPauses = false;
};
