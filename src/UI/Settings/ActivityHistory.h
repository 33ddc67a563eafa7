#pragma once

#include "Models/DailyStats.h"

#include <QAbstractListModel>
#include <QDate>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ActivityTracker;
class Clock;

// The last 30 calendar days of activity as the settings window charts them: one row per day,
// oldest first and today last, with empty days kept as rows so that gaps show. Presses update
// today's row alone; a new day (midnight, or a change of time zone) rebuilds the series.
class ActivityHistory : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")
    Q_PROPERTY(qint64 maxPresses READ maxPresses NOTIFY figuresChanged)
    Q_PROPERTY(QString total READ total NOTIFY figuresChanged)
    Q_PROPERTY(QString bestDay READ bestDay NOTIFY figuresChanged)
    Q_PROPERTY(QString averagePerActiveDay READ averagePerActiveDay NOTIFY figuresChanged)

public:
    static constexpr int dayCount = 30;

    struct Day {
        QDate date;
        qint64 keystrokes = 0;
        qint64 clicks = 0;
        qint64 points = 0;
        bool isToday = false;
        bool inStreak = false;
        qint64 presses() const { return keystrokes + clicks; }
        friend bool operator==(const Day&, const Day&) = default;
    };
    enum Role {
        dateRole = Qt::UserRole + 1,
        labelRole,
        keystrokesRole,
        clicksRole,
        pointsRole,
        isTodayRole,
        inStreakRole,
        descriptionRole
    };

    ActivityHistory(ActivityTracker& tracker, Clock& clock, QObject* parent = nullptr);

    // The 30 days ending today from the stored days; the streak marks the streak's days when it
    // runs to today or yesterday (it is broken otherwise).
    static QList<Day> series(const QList<DailyStats>& stats, QDate today, qint64 streak, const std::optional<QString>& lastActivityDate);

    const QList<Day>& days() const { return m_days; }
    qint64 maxPresses() const;
    QString total() const;
    QString bestDay() const;
    QString averagePerActiveDay() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // While the chart is on screen the day is checked twice a minute, so that a midnight or a new
    // time zone moves the series; nothing runs while it is not shown.
    Q_INVOKABLE void setShown(bool shown);
    // Rebuilds the series when the day has changed; otherwise updates today's row if it changed.
    void refresh();

Q_SIGNALS:
    void figuresChanged();

private:
    QList<Day> currentSeries() const;
    static QString describe(const Day& day);

    ActivityTracker& m_tracker;
    Clock& m_clock;
    QList<Day> m_days;
    QTimer m_dayCheck;
};
