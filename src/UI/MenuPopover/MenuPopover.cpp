/*
 * Turns the tracker's counters and the reward manager's player state into display strings for the
 * tray popover. Every property is re-read whenever either source signals. The three commands are
 * passed straight to the application's callbacks.
 */
#include "UI/MenuPopover/MenuPopover.h"

#include "Models/ActivityTracker.h"
#include "Rewards/RewardManager.h"
#include "UI/Kit/ShortNumber.h"

#include <QCoreApplication>

MenuPopover::MenuPopover(ActivityTracker& tracker, RewardManager& rewards, Commands commands, QObject* parent)
    : QObject(parent)
    , m_tracker(tracker)
    , m_rewards(rewards)
    , m_commands(std::move(commands))
{
    // Both sources feed the one changed signal, so any counter or player-state change refreshes
    // every notifying property at once.
    connect(&tracker, &ActivityTracker::countersChanged, this, &MenuPopover::changed);
    connect(&rewards, &RewardManager::playerStateChanged, this, &MenuPopover::changed);
}

QString MenuPopover::formatNumber(qint64 n)
{
    // Upper-case 'K' suffix here, where the character popup uses lower-case 'k'.
    return ShortNumber::format(n, 'K');
}

QString MenuPopover::streakMultiplierText(qint64 streak)
{
    // A streak of 1 or less, including a negative one, shows no multiplier at all.
    if (streak <= 1)
        return {};
    // One decimal place, so a multiplier of 1.1 reads "1.1x".
    return QString::number(ActivityTracker::multiplierForStreak(streak), 'f', 1) + QLatin1Char('x');
}

QString MenuPopover::pawPoints() const
{
    // Points are shown in full, not shortened like keystrokes.
    return QString::number(m_rewards.playerState().pawPoints);
}

QString MenuPopover::streak() const
{
    return QString::number(m_tracker.currentStreak()) + QLatin1Char('d');
}

QString MenuPopover::streakMultiplier() const
{
    return streakMultiplierText(m_tracker.currentStreak());
}

QString MenuPopover::keystrokes() const
{
    return formatNumber(m_tracker.totalKeystrokes());
}

QString MenuPopover::skins() const
{
    // The number of owned skin ids, counted as stored.
    return QString::number(m_rewards.playerState().ownedSkinIds.size());
}

QString MenuPopover::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    // An application with no version set shows "v?".
    return QLatin1Char('v') + (version.isEmpty() ? QStringLiteral("?") : version);
}
