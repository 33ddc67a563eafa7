#pragma once

#include "App/PopupWindow.h"
#include "App/ScreenWindow.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class ActivityTracker;
class MenuPopover;
class QMenu;
class RewardManager;

// The tray item, where the desktop has a tray (or once one appears), with the points in its
// tooltip, the command menu on a right click and the menu popover on a left click.
class TrayItem : public QObject {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> toggleCharacter;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };
    TrayItem(ActivityTracker& tracker, RewardManager& rewards, QMenu& commandMenu, QIcon icon, Commands commands, int releaseMs,
        QObject* parent = nullptr);
    ~TrayItem() override;

    // Shows the icon now, or says there is no tray and waits for one.
    void start();
    // The left click: the popover under the icon (at the pointer without one), or hides it.
    void togglePopover();
    // " 2.3K": a space and the points as the pill writes them.
    static QString title(qint64 points);

    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    // Where the tray tells where the icon is (an XEmbed tray does; a StatusNotifierItem host draws
    // the icon itself and does not).
    bool iconContains(const QPoint& globalPosition) const
    {
        return m_statusItem && m_statusItem->isVisible() && m_statusItem->geometry().contains(globalPosition);
    }
    // Whether a StatusNotifierItem host draws the icon (and its menu) in its own panel.
    bool isDrawnByHost() const { return m_statusItem && m_statusItem->isVisible() && m_hostMenu; }
    PopupWindow* popoverWindow() const { return m_popover.existing(); }
    void setReleaseDelay(int ms) { m_popover.setReleaseDelay(ms); }

Q_SIGNALS:
    // The icon was clicked or its menu opened (a StatusNotifierItem host tells both over D-Bus).
    void iconUsed();

private:
    void showStatusItem();
    // The command menu as a StatusNotifierItem host shows it: the same commands, without the keys
    // that run them in our own menu, which do nothing in the host's.
    std::unique_ptr<QMenu> makeHostMenu() const;
    void watchForTray();
    void updatePoints();
    void createMenuPopover();
    std::unique_ptr<PopupWindow> makePopoverWindow();

    ActivityTracker& m_tracker;
    RewardManager& m_rewards;
    QMenu& m_commandMenu;
    QIcon m_icon;
    Commands m_commands;
    std::unique_ptr<QMenu> m_hostMenu; // only with a StatusNotifierItem host
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    MenuPopover* m_menuPopover = nullptr;
    ScreenWindow<PopupWindow> m_popover;
    QElapsedTimer m_popoverHidden; // a click on the tray icon first takes the focus from the popover
};
