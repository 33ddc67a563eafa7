/*
 * Puts the status icon in the system tray, or waits for a tray to appear, and keeps the icon's
 * tooltip showing the points. A plain click on the icon opens a popover. The popover's C++ state
 * is made at the first click and then kept, while ScreenWindow makes and releases its window. A
 * StatusNotifierItem host gets a copy of the command menu, and opening that copy emits iconUsed,
 * just as an activation does.
 */
#include "App/TrayItem.h"

#include "App/TrayWatcher.h"
#include "App/WindowGeometry.h"
#include "Character/CharacterScene.h"
#include "Platform/Log.h"
#include "Rewards/RewardManager.h"
#include "UI/MenuPopover/MenuPopover.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QScreen>

TrayItem::TrayItem(
    ActivityTracker& tracker, RewardManager& rewards, QMenu& commandMenu, QIcon icon, Commands commands, int releaseMs, QObject* parent)
    : QObject(parent)
    , m_tracker(tracker)
    , m_rewards(rewards)
    , m_commandMenu(commandMenu)
    , m_icon(std::move(icon))
    , m_commands(std::move(commands))
    , m_popover([this] { return makePopoverWindow(); }, releaseMs)
{
}

TrayItem::~TrayItem() = default;

QString TrayItem::title(qint64 points)
{
    // The leading space separates the points from the text they are appended to in the tooltip.
    return QLatin1Char(' ') + CharacterScene::formatPoints(points);
}

void TrayItem::start()
{
    if (TrayWatcher::isTrayPresent()) {
        showStatusItem();
    } else {
        Log::line(QStringLiteral("No system tray on this desktop: right-click the character for Show/Hide, Settings and Quit"));
        watchForTray();
    }
    // The connection is queued, so the tooltip is refreshed later from the event loop rather than
    // inside the emitter's call.
    connect(&m_rewards, &RewardManager::playerStateChanged, this, &TrayItem::updatePoints, Qt::QueuedConnection);
}

void TrayItem::showStatusItem()
{
    m_statusItem = std::make_unique<QSystemTrayIcon>(m_icon);
    if (TrayWatcher::isHostPresent()) {
        // The copy's aboutToShow reports use of the icon without firing when the command menu
        // itself opens elsewhere.
        m_hostMenu = makeHostMenu();
        connect(m_hostMenu.get(), &QMenu::aboutToShow, this, &TrayItem::iconUsed);
    }
    m_statusItem->setContextMenu(m_hostMenu ? m_hostMenu.get() : &m_commandMenu);
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        Q_EMIT iconUsed();
        if (reason == QSystemTrayIcon::Trigger)
            togglePopover();
    });
    m_statusItem->show();
    updatePoints();
}

std::unique_ptr<QMenu> TrayItem::makeHostMenu() const
{
    auto menu = std::make_unique<QMenu>();
    for (QAction* command : m_commandMenu.actions()) {
        if (command->isSeparator())
            menu->addSeparator();
        else
            menu->addAction(command->icon(), command->text(), command, &QAction::trigger);
    }
    return menu;
}

void TrayItem::watchForTray()
{
    // A panel started after us (launch at login races it) still gets the icon; the character's
    // right-click menu stays either way.
    auto* watcher = new TrayWatcher(this);
    connect(watcher, &TrayWatcher::trayAppeared, this, [this, watcher] {
        // The signal is ignored once the icon exists, or while Qt still reports no tray; in both
        // cases the watcher is kept.
        if (m_statusItem || !QSystemTrayIcon::isSystemTrayAvailable())
            return;
        showStatusItem();
        Log::line(QStringLiteral("A system tray appeared: the icon is in it now"));
        watcher->deleteLater();
    });
}

void TrayItem::updatePoints()
{
    if (m_statusItem)
        m_statusItem->setToolTip(QStringLiteral("Flumbo Zomps") + title(m_rewards.playerState().pawPoints));
}

void TrayItem::createMenuPopover()
{
    // Each command closes the popover first.
    const auto then = [this](const std::function<void()>& command) {
        // The QPointer stops the command from touching this item if it is gone when the popover
        // invokes the command later.
        return [self = QPointer<TrayItem>(this), command] {
            if (!self)
                return;
            if (self->m_popover.existing())
                self->m_popover.existing()->hide();
            command();
        };
    };
    m_menuPopover
        = new MenuPopover(m_tracker, m_rewards, {then(m_commands.toggleCharacter), then(m_commands.openSettings), m_commands.quit}, this);
}

std::unique_ptr<PopupWindow> TrayItem::makePopoverWindow()
{
    auto popover = std::make_unique<PopupWindow>(16);
    popover->setTitle(QStringLiteral("Flumbo Zomps"));
    popover->setInitialProperties({{QStringLiteral("popover"), QVariant::fromValue(m_menuPopover)}});
    popover->setSource(QUrl(QStringLiteral("qrc:/Wumpets/UI/MenuPopover/MenuPopoverView.qml")));
    // The window is sized to the QML root's implicit size. A missing root means loading failed,
    // and the errors are logged instead.
    if (QQuickItem* root = popover->rootObject()) {
        popover->resize(int(root->implicitWidth()), int(root->implicitHeight()));
        // This uses the string-based connect because the root is a QML item whose dismissed signal
        // is looked up at run time.
        connect(root, SIGNAL(dismissed()), popover.get(), SLOT(hide()));
    } else {
        for (const QQmlError& error : popover->errors())
            Log::line(QStringLiteral("Could not load the menu popover: ") + error.toString());
    }
    PopupWindow* window = popover.get();
    connect(window, &PopupWindow::resignedKey, this, [this, window] {
        window->hide();
        // The hide time lets togglePopover tell when the click that reached the icon was the one
        // that closed the popover.
        m_popoverHidden.start();
    });
    return popover;
}

void TrayItem::togglePopover()
{
    if (!m_menuPopover) {
        createMenuPopover(); // at the first click: nothing of it costs memory before
        m_popoverHidden.invalidate();
    }
    PopupWindow& popover = m_popover.get();
    // The click that reached the icon may itself have taken the focus and closed the popover.
    const bool justHidden = m_popoverHidden.isValid() && m_popoverHidden.elapsed() < 400;
    if (popover.isVisible() || justHidden) {
        popover.hide();
        m_popoverHidden.invalidate();
        return;
    }
    const QRect icon = m_statusItem ? m_statusItem->geometry() : QRect();
    // Without a usable icon geometry, the cursor position anchors the popover.
    const QRect anchor = icon.isValid() && !icon.isEmpty() ? icon : QRect(QCursor::pos(), QSize(0, 0));
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    popover.showAt(WindowGeometry::popoverRect(anchor, popover.size(), area));
}
