/*
 * Formats the tracker's counters and the reward wallet as strings for QML. The five properties
 * share one changed signal, emitted whenever either source reports a change. Each getter reads its
 * source live, so nothing here is cached.
 */
#include "UI/Settings/TodayProgress.h"

#include "Models/ActivityTracker.h"
#include "Rewards/RewardManager.h"

TodayProgress::TodayProgress(ActivityTracker& tracker, RewardManager& rewards, QObject* parent)
    : QObject(parent)
    , m_tracker(tracker)
    , m_rewards(rewards)
{
    connect(&tracker, &ActivityTracker::countersChanged, this, &TodayProgress::changed);
    connect(&rewards, &RewardManager::walletChanged, this, &TodayProgress::changed);
}

QString TodayProgress::pawPoints() const
{
    return QString::number(m_rewards.playerState().pawPoints);
}

QString TodayProgress::streak() const
{
    // The streak comes from the tracker, not from the reward manager's player state.
    return QString::number(m_tracker.currentStreak());
}

QString TodayProgress::streakMultiplier() const
{
    const qint64 streak = m_tracker.currentStreak();
    // A streak of 0 gives an empty string. Any higher streak is formatted with one decimal, so a
    // multiplier of 1.5 shows as "1.5x".
    return streak >= 1 ? QString::asprintf("%.1fx", ActivityTracker::multiplierForStreak(streak)) : QString();
}

QString TodayProgress::keystrokes() const
{
    return QString::number(m_tracker.getTodayStats().keystrokes);
}

QString TodayProgress::multiplier() const
{
    const double multiplier = m_tracker.getCurrentMultiplier();
    // A multiplier of exactly 1 shows nothing, and 2.0 shows as "2.0x".
    return multiplier > 1 ? QString::asprintf("%.1fx", multiplier) : QString();
}
