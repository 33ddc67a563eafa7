#pragma once

#include "Models/ActivityData.h"
#include "Platform/RecordStore.h"

#include <QObject>
#include <functional>

class Clock;

// Counts key presses and clicks (lifetime and this launch), keeps the day streak and the
// last 30 days of statistics, and awards one paw point per event (pointsAwarded). Every event is written
// to the preferences store before the call returns.
class ActivityTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 totalKeystrokes READ totalKeystrokes NOTIFY countersChanged)
    Q_PROPERTY(qint64 totalClicks READ totalClicks NOTIFY countersChanged)
    Q_PROPERTY(qint64 totalCombos READ totalCombos NOTIFY countersChanged)
    Q_PROPERTY(qint64 totalPawPoints READ totalPawPoints NOTIFY countersChanged)
    Q_PROPERTY(qint64 currentStreak READ currentStreak NOTIFY countersChanged)
    Q_PROPERTY(qint64 sessionKeystrokes READ sessionKeystrokes NOTIFY countersChanged)
    Q_PROPERTY(qint64 sessionClicks READ sessionClicks NOTIFY countersChanged)
    Q_PROPERTY(qint64 sessionCombos READ sessionCombos NOTIFY countersChanged)
    Q_PROPERTY(qint64 sessionPawPoints READ sessionPawPoints NOTIFY countersChanged)

public:
    static inline const QString userDefaultsKey = QStringLiteral("activityTrackerData");
    static constexpr qint64 pointsPerKeystroke = 1;
    static constexpr qsizetype keptDays = 30;

    // Loads the stored record, then resets a streak whose last active day is before yesterday.
    ActivityTracker(Preferences& preferences, Clock& clock, QObject* parent = nullptr);

    void recordKeystroke();
    void recordClick();
    // Today's entry, or a zero entry for today that is not added to the list.
    DailyStats getTodayStats() const;
    double getCurrentMultiplier() const { return calculateMultiplier(); }
    // The points multiplier a day streak of this length earns.
    static double multiplierForStreak(qint64 streak);

    qint64 totalKeystrokes() const { return m_data.totalKeystrokes; }
    qint64 totalClicks() const { return m_data.totalClicks; }
    qint64 totalCombos() const { return m_data.totalCombos; }
    qint64 totalPawPoints() const { return m_data.totalPawPoints; }
    qint64 currentStreak() const { return m_data.currentStreak; }
    qint64 sessionKeystrokes() const { return m_sessionKeystrokes; }
    qint64 sessionClicks() const { return m_sessionClicks; }
    qint64 sessionCombos() const { return m_sessionCombos; }
    qint64 sessionPawPoints() const { return m_sessionPawPoints; }
    const QList<DailyStats>& dailyStats() const { return m_data.dailyStats; }
    const std::optional<QString>& lastActivityDate() const { return m_data.lastActivityDate; }

Q_SIGNALS:
    void countersChanged();
    // Announced before the event is written, so that the points are stored with it.
    void pointsAwarded(qint64 points);

private:
    void recordEvent(qint64& total, qint64& session, qint64 DailyStats::*dayCounter);
    void checkAndUpdateStreak();
    void updateStreakForToday(const QString& today);
    void updateTodayStats(const QString& today, const std::function<void(DailyStats&)>& change);
    void awardPoints(const QString& today, qint64 points);
    double calculateMultiplier() const;
    void saveData();

    RecordStore m_store;
    Clock& m_clock;

    ActivityData m_data;
    qint64 m_sessionKeystrokes = 0;
    qint64 m_sessionClicks = 0;
    qint64 m_sessionCombos = 0;
    qint64 m_sessionPawPoints = 0;
};
