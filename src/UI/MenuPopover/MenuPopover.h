#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ActivityTracker;
class RewardManager;

// The tray's popover (MenuPopoverView.qml draws it): the player's points and three figures, and
// the three commands, each a callback of the application.
class MenuPopover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(QString pawPoints READ pawPoints NOTIFY changed)
    Q_PROPERTY(QString streak READ streak NOTIFY changed)
    Q_PROPERTY(QString streakMultiplier READ streakMultiplier NOTIFY changed)
    Q_PROPERTY(QString keystrokes READ keystrokes NOTIFY changed)
    Q_PROPERTY(QString skins READ skins NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    struct Commands {
        std::function<void()> showHide;
        std::function<void()> settings;
        std::function<void()> quit;
    };

    MenuPopover(ActivityTracker& tracker, RewardManager& rewards, Commands commands, QObject* parent = nullptr);

    // The popover's short number format: 999, 12.3K, 1.5M.
    static QString formatNumber(qint64 n);
    // "1.1x" for a streak of 2 and so on; empty for 0 and 1.
    static QString streakMultiplierText(qint64 streak);

    QString pawPoints() const;
    QString streak() const;
    QString streakMultiplier() const;
    QString keystrokes() const;
    QString skins() const;
    static QString versionText();

    Q_INVOKABLE void showHide() { m_commands.showHide(); }
    Q_INVOKABLE void openSettings() { m_commands.settings(); }
    Q_INVOKABLE void quit() { m_commands.quit(); }

Q_SIGNALS:
    void changed();

private:
    ActivityTracker& m_tracker;
    RewardManager& m_rewards;
    Commands m_commands;
};
