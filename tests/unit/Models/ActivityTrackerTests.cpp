/*
 * Tests how the activity tracker counts keystrokes and clicks, credits one paw point per event to
 * the reward manager, keeps a streak of consecutive local days and stores everything under its
 * preferences key. GameFixture supplies the store, a settable clock, the tracker and the rewards
 * object. Calling launch builds the tracker from whatever is stored. Tests therefore seed JSON
 * with putJson before launching and read the stored record back with storedObject. The streak is
 * checked both when the tracker launches and when its first event arrives.
 */
#include "GameFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

namespace {

// Returns a stored record for one day with 10 keystrokes, 4 clicks, 3 combos and 14 points.
// lastActivityDate and the single dailyStats entry both use the given date. The text lives in a
// static buffer, so each call overwrites what the previous pointer refers to; use each result
// before calling again.
const char* storedRecord(const char* lastDate, int streak)
{
    static QByteArray json;
    json
        = QStringLiteral(R"({"totalKeystrokes":10,"totalClicks":4,"totalCombos":3,"totalPawPoints":14,"currentStreak":%1,)"
                         R"("lastActivityDate":"%2","dailyStats":[{"date":"%2","keystrokes":10,"clicks":4,"combos":3,"pointsEarned":14}]})")
              .arg(streak)
              .arg(QLatin1String(lastDate))
              .toUtf8();
    return json.constData();
}

}

class ActivityTrackerTest : public GameFixture {
protected:
    // Each test starts with a launched tracker; tests that seed a record call launch again
    // afterwards.
    void SetUp() override { launch(); }
};

TEST_F(ActivityTrackerTest, FirstEventEverStartsTheStreakAndCreditsOnePoint)
{
    int pointChanges = 0;
    QObject::connect(rewards.get(), &RewardManager::playerStateChanged, [&] { ++pointChanges; });

    // One keystroke on an empty record starts a streak of 1. It adds one point to the totals, the
    // session, today's entry and the reward manager, and fires playerStateChanged once.
    tracker->recordKeystroke();

    EXPECT_EQ(tracker->currentStreak(), 1);
    EXPECT_EQ(tracker->lastActivityDate(), QStringLiteral("2026-12-13"));
    EXPECT_EQ(tracker->totalKeystrokes(), 1);
    EXPECT_EQ(tracker->sessionKeystrokes(), 1);
    EXPECT_EQ(tracker->totalPawPoints(), 1);
    EXPECT_EQ(tracker->sessionPawPoints(), 1);
    EXPECT_EQ(tracker->totalClicks(), 0);
    ASSERT_EQ(tracker->dailyStats().size(), 1);
    EXPECT_EQ(tracker->dailyStats()[0], (DailyStats{"2026-12-13", 1, 0, 0, 1}));
    EXPECT_EQ(rewards->playerState().pawPoints, 1);
    EXPECT_EQ(pointChanges, 1);

    const QJsonObject stored = storedObject(ActivityTracker::userDefaultsKey);
    EXPECT_EQ(stored.value("totalKeystrokes").toInteger(), 1);
    EXPECT_EQ(stored.value("lastActivityDate").toString(), "2026-12-13");
}

TEST_F(ActivityTrackerTest, EventsOfOneDayAccumulateInOneEntry)
{
    tracker->recordKeystroke();
    tracker->recordClick();
    tracker->recordClick();
    // An hour later is still the same day, so this keystroke joins the same entry: 2 keystrokes, 2
    // clicks and 4 points.
    clock.advance(3600);
    tracker->recordKeystroke();

    EXPECT_EQ(tracker->currentStreak(), 1);
    ASSERT_EQ(tracker->dailyStats().size(), 1);
    EXPECT_EQ(tracker->dailyStats()[0], (DailyStats{"2026-12-13", 2, 2, 0, 4}));
    EXPECT_EQ(tracker->totalClicks(), 2);
    EXPECT_EQ(tracker->sessionClicks(), 2);
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 4);
}

TEST_F(ActivityTrackerTest, StreakGrowsAcrossLocalMidnight)
{
    // One second before local midnight; advancing 2 seconds crosses into the next day, so the
    // streak grows to 2 and a second entry is added.
    clock.set(localTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    tracker->recordKeystroke();
    clock.advance(2);
    tracker->recordKeystroke();

    EXPECT_EQ(tracker->currentStreak(), 2);
    EXPECT_EQ(tracker->lastActivityDate(), QStringLiteral("2026-12-14"));
    ASSERT_EQ(tracker->dailyStats().size(), 2);
    EXPECT_EQ(tracker->dailyStats()[0].date, "2026-12-13");
    EXPECT_EQ(tracker->dailyStats()[1].date, "2026-12-14");
    // A streak of 2 gives a multiplier of 1.1, matching the table further down.
    EXPECT_DOUBLE_EQ(tracker->getCurrentMultiplier(), 1.1);
}

// One launch case: the stored last date and streak, the streak expected right after launch, and
// the streak after one keystroke on the fixture's day.
struct StreakAtLaunch {
    const char* name;
    const char* lastDate;
    int storedStreak;
    int streakAtLaunch;
    int streakAfterEvent;
};

// Does not launch in SetUp, so each case can seed its record first.
class StreakAtLaunchTest : public GameFixture, public testing::WithParamInterface<StreakAtLaunch> { };

TEST_P(StreakAtLaunchTest, IsCheckedAtLaunchAndAtTheFirstEvent)
{
    const StreakAtLaunch& c = GetParam();
    store.putJson(ActivityTracker::userDefaultsKey, storedRecord(c.lastDate, c.storedStreak));
    launch();
    EXPECT_EQ(tracker->currentStreak(), c.streakAtLaunch);
    EXPECT_EQ(storedObject(ActivityTracker::userDefaultsKey).value("currentStreak").toInteger(), c.streakAtLaunch);
    EXPECT_EQ(tracker->totalKeystrokes(), 10);

    tracker->recordKeystroke();
    EXPECT_EQ(tracker->currentStreak(), c.streakAfterEvent);
    EXPECT_EQ(tracker->lastActivityDate(), QStringLiteral("2026-12-13"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StreakAtLaunchTest,
    testing::Values(StreakAtLaunch{"today", "2026-12-13", 3, 3, 3}, StreakAtLaunch{"yesterday", "2026-12-12", 3, 3, 4},
        StreakAtLaunch{"twoDaysAgo", "2026-12-11", 5, 0, 1}, StreakAtLaunch{"lastYear", "2025-12-12", 9, 0, 1},
        StreakAtLaunch{"unparsable", "12/12/2026", 4, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityTrackerTest, MultiplierFollowsTheStreakButEveryEventEarnsOnePoint)
{
    // Streak to multiplier: 0 and 1 give 1.0, streaks of 2 to 4 give 1.1, 1.2 and 1.3, and 5 or
    // more give 1.5. A negative streak gives 1.0. The multiplier never changes the single point
    // per event.
    const std::pair<int, double> table[] = {{0, 1.0}, {1, 1.0}, {2, 1.1}, {3, 1.2}, {4, 1.3}, {5, 1.5}, {40, 1.5}, {-2, 1.0}};
    for (const auto& [streak, multiplier] : table) {
        store.putJson(ActivityTracker::userDefaultsKey, storedRecord("2026-12-13", streak));
        launch();
        EXPECT_DOUBLE_EQ(tracker->getCurrentMultiplier(), multiplier) << streak;
        const qint64 before = rewards->playerState().pawPoints;
        tracker->recordClick();
        EXPECT_EQ(rewards->playerState().pawPoints, before + 1) << streak;
        // Today's entry held 14 from the seeded record; the click adds exactly one point whatever
        // the streak.
        EXPECT_EQ(tracker->getTodayStats().pointsEarned, 15) << streak;
    }
}

TEST_F(ActivityTrackerTest, TodayStatsBeforeAnyEventAreZeroAndNotAdded)
{
    store.putJson(ActivityTracker::userDefaultsKey, storedRecord("2026-12-12", 1));
    launch();
    // The last entry is from the day before, so today's stats come back zeroed and are not added
    // to dailyStats.
    EXPECT_EQ(tracker->getTodayStats(), (DailyStats{"2026-12-13", 0, 0, 0, 0}));
    EXPECT_EQ(tracker->dailyStats().size(), 1);
}

TEST_F(ActivityTrackerTest, KeepsTheLastThirtyDays)
{
    // 31 consecutive days from the fixture's start. The first day is dropped, leaving days 2 to
    // 31, while the streak counts all 31.
    for (int day = 0; day < 31; ++day) {
        tracker->recordKeystroke();
        clock.advance(86400);
    }
    ASSERT_EQ(tracker->dailyStats().size(), 30);
    EXPECT_EQ(tracker->dailyStats().first().date, "2026-12-14");
    EXPECT_EQ(tracker->dailyStats().last().date, "2027-01-12");
    EXPECT_EQ(tracker->currentStreak(), 31);
    EXPECT_EQ(storedObject(ActivityTracker::userDefaultsKey).value("dailyStats").toArray().size(), 30);
}

TEST_F(ActivityTrackerTest, AStoredListLongerThanThirtyIsTrimmedAtTheNextNewDay)
{
    // 35 consecutive daily entries, more than the 30 the tracker keeps.
    QJsonArray days;
    for (int i = 0; i < 35; ++i)
        days.append(toJson(DailyStats{Clock::formatDayKey(QDate(2026, 11, 1).addDays(i)), 1, 0, 0, 1}));
    ActivityData data;
    data.lastActivityDate = "2026-12-05";
    data.currentStreak = 1;
    QJsonObject json = toJson(data).toObject();
    json.insert("dailyStats", days);
    // Launching with the over-long list keeps all 35 entries; trimming waits for a new day.
    store.preferences().setData(ActivityTracker::userDefaultsKey, QJsonDocument(json).toJson());
    launch();
    EXPECT_EQ(tracker->dailyStats().size(), 35);

    // A new day appends today's entry, then trims from the front to 30. Of the 35 old entries the
    // last 29 remain (the seventh onward), plus today.
    tracker->recordKeystroke();
    ASSERT_EQ(tracker->dailyStats().size(), 30);
    EXPECT_EQ(tracker->dailyStats().last().date, "2026-12-13");
    EXPECT_EQ(tracker->dailyStats().first().date, "2026-11-07");
}

TEST_F(ActivityTrackerTest, CountersSurviveARelaunchButSessionCountersRestart)
{
    tracker->recordKeystroke();
    tracker->recordKeystroke();
    tracker->recordClick();
    // Relaunching reads the totals back from the store and starts the session counters at zero.
    launch();
    EXPECT_EQ(tracker->totalKeystrokes(), 2);
    EXPECT_EQ(tracker->totalClicks(), 1);
    EXPECT_EQ(tracker->totalPawPoints(), 3);
    EXPECT_EQ(tracker->currentStreak(), 1);
    EXPECT_EQ(tracker->sessionKeystrokes(), 0);
    EXPECT_EQ(tracker->sessionPawPoints(), 0);
    EXPECT_EQ(tracker->getTodayStats(), (DailyStats{"2026-12-13", 2, 1, 0, 3}));
    EXPECT_EQ(rewards->playerState().pawPoints, 3);
}

TEST_F(ActivityTrackerTest, CombosKeepTheirStoredValues)
{
    store.putJson(ActivityTracker::userDefaultsKey, storedRecord("2026-12-13", 2));
    launch();
    // Keystrokes alone add no combos here. The stored 3 stays in the totals and today's entry, and
    // the session count stays 0.
    for (int i = 0; i < 5; ++i)
        tracker->recordKeystroke();
    EXPECT_EQ(tracker->totalCombos(), 3);
    EXPECT_EQ(tracker->sessionCombos(), 0);
    EXPECT_EQ(tracker->getTodayStats().combos, 3);
}

TEST_F(ActivityTrackerTest, CountersChangeIsSignalled)
{
    int changes = 0;
    QObject::connect(tracker.get(), &ActivityTracker::countersChanged, [&] { ++changes; });
    // Each event signals countersChanged once.
    tracker->recordKeystroke();
    tracker->recordClick();
    EXPECT_EQ(changes, 2);
}

TEST_F(ActivityTrackerTest, CountersStopAtTheLargestValueInsteadOfWrapping)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const QByteArray huge = QByteArray::number(max);
    // Seeds every counter that an event raises at the largest qint64.
    store.putJson(ActivityTracker::userDefaultsKey,
        QByteArray(R"({"totalKeystrokes":)" + huge + R"(,"totalClicks":)" + huge + R"(,"totalCombos":0,"totalPawPoints":)" + huge
            + R"(,"currentStreak":1,"lastActivityDate":"2026-12-13","dailyStats":[{"date":"2026-12-13","keystrokes":)" + huge
            + R"(,"clicks":0,"combos":0,"pointsEarned":)" + huge + "}]}")
            .constData());
    // Reward points also start at the maximum before launch, so the additions below would overflow
    // them too.
    rewards->addPoints(max);
    launch();
    tracker->recordKeystroke();
    tracker->recordClick();
    rewards->addPoints(5);
    // Every counter, both point totals and the stored value stay at the maximum instead of
    // wrapping negative.
    EXPECT_EQ(tracker->totalKeystrokes(), max);
    EXPECT_EQ(tracker->totalClicks(), max);
    EXPECT_EQ(tracker->getTodayStats().keystrokes, max);
    EXPECT_EQ(tracker->getTodayStats().pointsEarned, max);
    EXPECT_EQ(rewards->playerState().pawPoints, max);
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, max);
    EXPECT_EQ(storedObject(ActivityTracker::userDefaultsKey).value("totalKeystrokes").toInteger(), max);
}
