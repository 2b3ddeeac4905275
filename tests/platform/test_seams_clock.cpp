// The clock and pause seams under the test clock, the silent abort under the guard, and the base fixture of
// the terminal's cases.
#include "EventGuard.h"
#include "Forms.h"
#include "Paths.h"
#include "SysUtils.h"
#include "TestClock.h"
#include "ZelimoTest.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// TDateTime counts in days, and a day has 24 * 60 * 60 * 1000 = 86,400,000 ms, so 60500 * OneMs is
// about 0.0007 of a day.
constexpr double OneMs = 1.0 / (24.0 * 60 * 60 * 1000);

// The start lies half a second before midnight on the last day of March, so the first pause of 500
// ms carries the clock into April.
TEST(SeamClock, NowAnswersTheChosenMomentAndSleepIsInstantButMovesIt) {
    const TDateTime start = TestClock::At(2025, 3, 31, 23, 59, 59, 500);
    TestClock clock(start);
    EXPECT_DOUBLE_EQ(Now(), start);
    QElapsedTimer elapsed;
    elapsed.start();
    Sleep(500);
    Sleep(60000);
    EXPECT_LT(elapsed.elapsed(), 30000); // far below the minute asked for
    // The pauses add up as fractions of a day and may round, so the match is near, not exact. The
    // tolerance of 1e-9 day is under 0.1 ms.
    EXPECT_NEAR(Now(), start + 60500 * OneMs, 1e-9);
    EXPECT_EQ(clock.Sleeps(), (QList<unsigned>{500, 60000}));
    EXPECT_EQ(clock.SleptMs(), 60500);
    clock.Set(TestClock::At(2025, 1, 1));
    EXPECT_DOUBLE_EQ(Now(), 45658.0); // 01/01/2025
    // Advance takes milliseconds: 43,200,000 of them are half a day, which turns 45658.0 into
    // 45658.5.
    clock.Advance(12 * 60 * 60 * 1000);
    EXPECT_NEAR(Now(), 45658.5, 1e-9);
}

TEST(SeamClock, RealPausesTakeTheirTimeAndStillMoveTheClock) {
    TestClock clock;
    clock.SetRealPauses(true);
    QElapsedTimer elapsed;
    elapsed.start();
    Sleep(40);
    // The bound sits 5 ms below the pause to leave room for timer granularity. There is no upper
    // bound, since a busy machine may sleep longer.
    EXPECT_GE(elapsed.elapsed(), 35);
    EXPECT_NEAR(Now(), TestClock::DefaultStart() + 40 * OneMs, 1e-9);
}

TEST(SeamClock, MomentsCountDaysFromTheEndOf1899) {
    EXPECT_DOUBLE_EQ(TestClock::At(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(TestClock::At(1900, 1, 1, 6), 2.25);
    EXPECT_DOUBLE_EQ(TestClock::DefaultStart(), 45672.0 + 10.5 / 24); // 15/01/2025 10:30
}

TEST(SeamClock, TheMachineClockAndRealPausesComeBack) {
    { TestClock clock(TestClock::At(2000, 1, 1)); }
    // The block above has ended its TestClock, so Now() has to follow the machine again. The day
    // is read before Now(), and the extra 0.0001 day (8.64 s) covers a midnight that falls between
    // the two reads.
    const double machine = double(QDate::currentDate().toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    EXPECT_GE(Now(), machine);
    EXPECT_LT(Now(), machine + 1.0001);
    QElapsedTimer elapsed;
    elapsed.start();
    Sleep(30);
    EXPECT_GE(elapsed.elapsed(), 25);
}

TEST(SeamGuard, SwallowsTheSilentAbort) {
    ScriptedDialogs dialogs;
    EXPECT_FALSE(Guard([] { Abort(); }));
    EXPECT_FALSE(Guard([] { throw EAbort(); }));
    Application->HandleException(EAbort());
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

// ---- The base fixture -------------------------------------------------------------------------------------

class SeamFixture : public ZelimoTest {};

TEST_F(SeamFixture, GivesEachCaseItsFolderDialogsAndClock) {
    EXPECT_EQ(ProgramFolder(), Folder.Home() + QLatin1Char('/'));
    EXPECT_EQ(TillDatabasePath(), Folder.Path(QStringLiteral("Dados/DADOS.FDB")));
    EXPECT_DOUBLE_EQ(Now(), TestClock::DefaultStart());
    Sleep(1000);
    EXPECT_NEAR(Now(), TestClock::DefaultStart() + 1000 * OneMs, 1e-9);
    EXPECT_EQ(Application->Title, QStringLiteral("Emissor de Zelimo"));
    EXPECT_FALSE(Application->Terminated());

    Dialogs.ExpectBox(QStringLiteral("Confirma a exclusão deste registro?"), mrNo)
        .WithCaption(QStringLiteral("Confirmação"))
        .WithIcon(mtConfirmation);
    EXPECT_EQ(Application->MessageBox(QStringLiteral("Confirma a exclusão deste registro?"),
                                      QStringLiteral("Confirmação"), MB_YESNO | MB_ICONQUESTION),
              IDNO);
    // Left for the next case to find clean.
    Application->Title = QStringLiteral("outro");
    Application->Terminate();
}

// Google Test runs cases in the order they are defined unless told to shuffle, so this one meets
// the title and the raised flag left by the case above. Run alone, it proves nothing about that
// cleanup.
TEST_F(SeamFixture, StartsFromAProgramThatHasNotRun) {
    EXPECT_EQ(Application->Title, QStringLiteral("Emissor de Zelimo"));
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(Application->MainForm, nullptr);
}

TEST_F(SeamFixture, TearDownReportsBoxesNeverShown) {
    Dialogs.ExpectBox(QStringLiteral("Nunca mostrado"));
    // The framework calls TearDown again after the case, so this first call must also drop the
    // entry it reports, or the second would fail the case.
    EXPECT_NONFATAL_FAILURE(ZelimoTest::TearDown(), "\"Nunca mostrado\" was never shown");
}

TEST_F(SeamFixture, WaitsForQtTimersInRealTime) {
    QObject context; // the timers end with the case
    bool fired = false;
    QTimer::singleShot(50, &context, [&] { fired = true; });
    // A Qt timer needs the event loop, so nothing can have fired before WaitUntil processes
    // events.
    EXPECT_FALSE(fired);
    EXPECT_TRUE(WaitUntil([&] { return fired; }));
    bool late = false;
    QTimer::singleShot(20, &context, [&] { late = true; });
    ProcessEventsFor(100);
    EXPECT_TRUE(late);
    EXPECT_FALSE(WaitUntil([] { return false; }, 20));
}

} // namespace
