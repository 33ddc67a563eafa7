/*
 * Counts each key press or click into the lifetime totals, this launch's session counters and
 * today's DailyStats entry. It also keeps the day streak and awards paw points weighted by the
 * streak. recordEvent reads the day key once, then updates the streak, today's stats and the
 * points in that order. The record is saved inside awardPoints and again at the end of
 * recordEvent. On load, a last active day that is neither today nor yesterday resets the streak to
 * 0, and the next event starts it at 1.
 */
#include "Models/ActivityTracker.h"

#include "Platform/Clock.h"
#include "Platform/Saturating.h"

#include <QMap>
#include <cmath>

namespace {

// Streaks above 4 are handled in multiplierForStreak; any other missing key gives 1.0.
const QMap<qint64, double> streakMultipliers{{0, 1.0}, {1, 1.0}, {2, 1.1}, {3, 1.2}, {4, 1.3}};

}

ActivityTracker::ActivityTracker(Preferences& preferences, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(preferences)
    , m_clock(clock)
{
    if (std::optional<ActivityData> stored = m_store.load<ActivityData>(userDefaultsKey))
        m_data = std::move(*stored);
    checkAndUpdateStreak();
}

void ActivityTracker::checkAndUpdateStreak()
{
    const Date now = m_clock.now();
    const QString today = m_clock.dayKey(now);
    const std::optional<QString>& last = m_data.lastActivityDate;
    // No recorded day, activity today, or a key that cannot be read leaves the streak as it is.
    if (!last || *last == today || !Clock::parseDayKey(*last))
        return;
    if (*last != m_clock.previousDayKey(now)) {
        // Saved at once, so the reset holds even if no event follows this launch.
        m_data.currentStreak = 0;
        saveData();
        Q_EMIT countersChanged();
    }
}

void ActivityTracker::recordKeystroke()
{
    recordEvent(m_data.totalKeystrokes, m_sessionKeystrokes, &DailyStats::keystrokes);
}

void ActivityTracker::recordClick()
{
    recordEvent(m_data.totalClicks, m_sessionClicks, &DailyStats::clicks);
}

void ActivityTracker::recordEvent(qint64& total, qint64& session, qint64 DailyStats::*dayCounter)
{
    // One day key for the whole event, so an event at midnight is counted on one day only.
    const QString today = m_clock.todayKey();
    total = saturatingAdd(total, 1);
    session = saturatingAdd(session, 1);
    updateStreakForToday(today);
    updateTodayStats(today, [dayCounter](DailyStats& day) { day.*dayCounter = saturatingAdd(day.*dayCounter, 1); });
    // Clicks earn pointsPerKeystroke too. With 1 point, every multiplier from 1.0 to 1.5 truncates
    // to 1.
    awardPoints(today, pointsPerKeystroke);
    saveData();
    Q_EMIT countersChanged();
}

void ActivityTracker::updateStreakForToday(const QString& today)
{
    std::optional<QString>& last = m_data.lastActivityDate;
    if (last == today)
        return;
    // A streak goes on from yesterday; no day before, or one that cannot be read, starts one.
    const bool fromYesterday = last && Clock::parseDayKey(*last) && *last == m_clock.previousDayKey(m_clock.now());
    // Example: last active yesterday with streak 3 gives 4, while last active two days ago gives
    // 1.
    m_data.currentStreak = fromYesterday ? saturatingAdd(m_data.currentStreak, 1) : 1;
    last = today;
}

void ActivityTracker::updateTodayStats(const QString& today, const std::function<void(DailyStats&)>& change)
{
    for (DailyStats& day : m_data.dailyStats) {
        if (day.date == today) {
            change(day);
            return;
        }
    }
    DailyStats day;
    day.date = today;
    change(day);
    m_data.dailyStats.append(day);
    // New days go to the end, so the overflow is cut from the front, keeping the 30 newest.
    if (m_data.dailyStats.size() > keptDays)
        m_data.dailyStats.remove(0, m_data.dailyStats.size() - keptDays);
}

double ActivityTracker::multiplierForStreak(qint64 streak)
{
    if (streak > 4)
        return 1.5;
    return streakMultipliers.value(streak, 1.0);
}

double ActivityTracker::calculateMultiplier() const
{
    return multiplierForStreak(m_data.currentStreak);
}

void ActivityTracker::awardPoints(const QString& today, qint64 points)
{
    // Truncated toward zero: 3 points at streak 2 give 3.3, so 3 are awarded.
    const auto awarded = qint64(std::trunc(calculateMultiplier() * double(points)));
    m_data.totalPawPoints = saturatingAdd(m_data.totalPawPoints, awarded);
    m_sessionPawPoints = saturatingAdd(m_sessionPawPoints, awarded);
    updateTodayStats(today, [awarded](DailyStats& day) { day.pointsEarned = saturatingAdd(day.pointsEarned, awarded); });
    Q_EMIT pointsAwarded(awarded);
    saveData();
}

DailyStats ActivityTracker::getTodayStats() const
{
    const QString today = m_clock.todayKey();
    for (const DailyStats& day : m_data.dailyStats) {
        if (day.date == today)
            return day;
    }
    DailyStats fresh;
    fresh.date = today;
    // The zero entry is not added to dailyStats.
    return fresh;
}

void ActivityTracker::saveData()
{
    m_store.save(userDefaultsKey, m_data);
}
