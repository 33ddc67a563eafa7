#pragma once

#include "App/CharacterPopupWindow.h"
#include "App/CharacterWindow.h"
#include "App/GlobalEventMonitor.h"
#include "App/OnboardingWindow.h"
#include "App/RemotePlayerWindows.h"
#include "App/ScreenChanges.h"
#include "App/SettingsWindow.h"
#include "App/TrayClickFilter.h"
#include "App/TrayItem.h"
#include "Character/CharacterScene.h"
#include "Models/RoomPlayer.h"
#include "Platform/Input/InputEvent.h"

#include <QCoroTask>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <memory>
#include <optional>

class ActivityTracker;
struct AppConfig;
class CharacterPopup;
class QMenu;
class QSystemTrayIcon;
class SettingsPages;
class LaunchAtLoginManager;
class PlayerNameManager;
class Random;
class CloudSkinService;
class HttpAccess;
class LootBoxService;
class CharacterScene;
class FloatingWindow;
class NotificationCenter;
class Preferences;
class RealtimeManager;
class RewardManager;
class SkinManager;

// The application's top level: the start-up, the character window and the handling of every
// desktop-wide press.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Services {
        ActivityTracker& tracker;
        RewardManager& rewards;
        SkinManager& skins;
        RealtimeManager& realtime;
        Preferences& preferences;
        NotificationCenter& notifications;
        QString resourceDir;
        // What the first-run screens draw the free box with.
        LootBoxService& lootBoxes;
        CloudSkinService& cloud;
        HttpAccess& http;
        // What the character popup's tabs need besides.
        PlayerNameManager& names;
        LaunchAtLoginManager& launchAtLogin;
        Random& random;
        const AppConfig& config;
    };

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    // The first-run welcome in a window of its own; nothing else runs until it completes.
    void showOnboarding();
    void onboardingComplete();
    OnboardingWindow* onboardingWindow() const { return m_onboardingWindow.get(); }
    void setupCharacterWindow();
    // Runs what the character's first picture does not need once it is drawn (at the latest after
    // firstPictureWaitMs), or now when there is no character yet (the first-run welcome).
    void afterFirstPicture(const std::function<void()>& run);
    static constexpr int firstPictureWaitMs = 1000;
    void checkAccessibilityAndSetupMonitor();
    // One observed press: animate at once, then count and broadcast, each in its own task.
    void handleGlobalEvent(const InputEvent& event);
    void toggleCharacter();
    void bringToFront();
    // The pill's press: shows the popup beside the character, or hides it.
    void toggleCharacterPopup();
    PopupWindow* characterPopupWindow() const { return m_characterPopup->window(); }
    CharacterPopup* characterPopup() const { return m_characterPopup->popup(); }

    // The tray item (where the desktop has a tray), its popover and the menu of the same three
    // commands, which a right press on the character opens too.
    void setupMenuBar();
    void togglePopover()
    {
        if (m_tray)
            m_tray->togglePopover();
    }
    void openSettings();
    // Ends the application; with restart, a new copy starts once this one has let go of its lock.
    void quit(bool restart = false);
    bool restartRequested() const { return m_restartRequested; }
    QSystemTrayIcon* statusItem() const { return m_tray ? m_tray->statusItem() : nullptr; }
    QMenu* commandMenu() const { return m_commandMenu.get(); }
    // Each screen's window is released once it has been hidden this long, and made again at the
    // next open.
    static constexpr int screenReleaseMs = 30000;
    void setScreenReleaseDelay(int ms);
    PopupWindow* popoverWindow() const { return m_tray ? m_tray->popoverWindow() : nullptr; }
    QQuickView* settingsWindow() const { return m_settings->window(); }

    // The room wiring: remote taps reach their member's character, and every change of the member
    // list brings the remote windows in line with it.
    void setupMultiplayer();
    // A later launch's request: "show" brings the character forward, "join CODE" joins that room.
    void handleLaunchRequest(const QString& request);
    // Joins the room of an invite link now, or once the first-run welcome has completed.
    void joinFromInvite(const QString& code);
    void updateRemotePlayerWindows(const QList<RoomPlayer>& players) { m_remotePlayers->update(players); }
    RemotePlayerWindows& remotePlayers() const { return *m_remotePlayers; }

    FloatingWindow* characterWindow() const { return m_characterWindow.get(); }
    CharacterScene* characterScene() const { return m_characterWindow ? m_characterWindow->scene() : nullptr; }

private:
    void setupNormalApp();
    std::optional<QRectF> characterFrame() const;
    // After the screens changed: every window of ours moves onto a screen it can be seen on, the
    // popup and the room's characters beside the character on its screen.
    void keepWindowsOnScreen();
    // The screens the player may have open: the popup, the popover, the settings, the welcome.
    QList<QWindow*> ownScreens() const;
    // Room characters that appear come above everything: the open screens go back above them.
    void raiseOwnScreens();
    // A desktop notification when the player's progress was unreadable and a fresh one started.
    void tellAboutUnreadableProgress();
    // A desktop notification when progress stops being written (once) and when it is again.
    void tellAboutStoreWrites();
    void skinDidChange(const QVariantMap& userInfo);
    // Counts a press anywhere, credits it and advances the day's challenges, in one commit.
    void recordPress(bool click);
    // The screens' state, made at their first open.
    CharacterPopup* makeCharacterPopup(const std::function<void()>& close, QObject* parent);
    SettingsPages* makeSettingsPages(QObject* parent);
    // What the character popup and the settings window share to tell whether keys can be read.
    bool canReadKeys() const;
    bool isOwnWindowActive() const;
    // Whether a press there lands on one of our own windows (inside its clickable region).
    bool isOnOwnWindow(const QPoint& globalPosition) const;
    static QCoro::Task<void> joinInvitedRoom(QPointer<AppDelegate> self, QString code);
    // Loaded at its first use and shared: Qt keeps each icon's pixmaps in its pixmap cache, so an
    // icon loaded per window would stay behind each window released.
    const QIcon& applicationIcon();

    Services m_services;
    QIcon m_applicationIcon;
    std::unique_ptr<CharacterWindow> m_characterWindow;
    std::optional<GlobalEventMonitor> m_eventMonitor;
    std::unique_ptr<CharacterPopupWindow> m_characterPopup;
    std::unique_ptr<QMenu> m_commandMenu;
    std::unique_ptr<TrayItem> m_tray;
    std::unique_ptr<SettingsWindow> m_settings;
    bool m_restartRequested = false;
    std::unique_ptr<RemotePlayerWindows> m_remotePlayers;
    std::optional<QString> m_pendingInvite;
    std::unique_ptr<OnboardingWindow> m_onboardingWindow;
    QPointer<OnboardingWindow> m_finishedOnboarding;
    ScreenChanges m_screenChanges;
    TrayClickFilter m_clicks;
};
