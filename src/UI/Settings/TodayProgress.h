#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ActivityTracker;
class RewardManager;

// The figures of the settings window's "Today's Progress": the points, the day streak with its
// multiplier, today's keystrokes and the multiplier they earn at.
class TodayProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")
    Q_PROPERTY(QString pawPoints READ pawPoints NOTIFY changed)
    Q_PROPERTY(QString streak READ streak NOTIFY changed)
    Q_PROPERTY(QString streakMultiplier READ streakMultiplier NOTIFY changed)
    Q_PROPERTY(QString keystrokes READ keystrokes NOTIFY changed)
    Q_PROPERTY(QString multiplier READ multiplier NOTIFY changed)

public:
    TodayProgress(ActivityTracker& tracker, RewardManager& rewards, QObject* parent = nullptr);

    QString pawPoints() const;
    // The live day streak of the activity tracker (the stored player record's own never advances).
    QString streak() const;
    // "1.1x" and so on for a streak of at least 1; empty for none.
    QString streakMultiplier() const;
    QString keystrokes() const;
    // Today's multiplier as "1.5x" when it is above 1; empty otherwise.
    QString multiplier() const;

Q_SIGNALS:
    void changed();

private:
    ActivityTracker& m_tracker;
    RewardManager& m_rewards;
};
