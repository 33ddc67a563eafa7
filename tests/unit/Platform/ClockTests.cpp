#include "ManualClock.h"
#include "Platform/SystemClock.h"

#include <gtest/gtest.h>

TEST(Date, CountsSecondsFromTheStartOf2001Utc)
{
    const QDateTime tenSecondsIn(QDate(2001, 1, 1), QTime(0, 0, 10), QTimeZone::utc());
    EXPECT_EQ(Date::fromDateTime(tenSecondsIn).secondsSinceReference, 10.0);
    EXPECT_EQ(Date{10.0}.toDateTime(), tenSecondsIn);
    EXPECT_EQ(Date::fromDateTime(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), QTimeZone::utc())).secondsSinceReference, -1.0);
}

TEST(Clock, DayKeysFollowTheClocksTimeZoneNotUtc)
{
    // 23:30 on 31 Dec in UTC+10 is 13:30 UTC the same day; 00:30 local is still 30 Dec in UTC.
    const QTimeZone plusTen = QTimeZone(10 * 3600);
    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 30), plusTen));
    EXPECT_EQ(clock.todayKey(), "2026-01-01");
    EXPECT_EQ(clock.previousDayKey(clock.now()), "2025-12-31");
    EXPECT_EQ(clock.startOfDay(clock.now()), Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), plusTen)));

    clock.advance(-3600);
    EXPECT_EQ(clock.todayKey(), "2025-12-31");
    EXPECT_FALSE(clock.isSameDay(clock.now(), clock.now().addingSeconds(3600)));
    EXPECT_TRUE(clock.isSameDay(clock.now(), clock.now().addingSeconds(1799)));
}

TEST(Clock, StartOfDayAcrossADaylightSavingChange)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // The clocks go forward on 29 March 2026; that day has 23 hours.
    ManualClock clock(QDateTime(QDate(2026, 3, 29), QTime(12, 0), berlin));
    const QDateTime start = clock.startOfDay(clock.now()).toDateTime().toTimeZone(berlin);
    EXPECT_EQ(start.date(), QDate(2026, 3, 29));
    EXPECT_EQ(start.time(), QTime(0, 0));
    EXPECT_EQ(clock.previousDayKey(clock.now()), "2026-03-28");
}

TEST(Clock, ParsesOnlyWellFormedDayKeys)
{
    EXPECT_EQ(Clock::parseDayKey("2026-02-28"), QDate(2026, 2, 28));
    for (const char* bad : {"2026-02-30", "26-02-28", "2026/02/28", "", "yesterday"})
        EXPECT_FALSE(Clock::parseDayKey(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(Clock::formatDayKey(QDate(987, 3, 4)), "0987-03-04");
}

TEST(SystemClock, NowIsCloseToTheSystemTime)
{
    const double expected = Date::fromDateTime(QDateTime::currentDateTimeUtc()).secondsSinceReference;
    EXPECT_NEAR(SystemClock::shared().now().secondsSinceReference, expected, 5.0);
}
