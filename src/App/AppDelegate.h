#pragma once

#include "App/GlobalEventMonitor.h"
#include "Character/CharacterScene.h"
#include "Platform/Input/InputEvent.h"

#include <QObject>
#include <QQuickView>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <memory>
#include <optional>

class ActivityTracker;
struct AppConfig;
class CharacterPopup;
class LaunchAtLoginManager;
class PlayerNameManager;
class PopupWindow;
class Random;
class CloudSkinService;
class HttpAccess;
class LootBoxService;
class Onboarding;
class CharacterScene;
class FloatingWindow;
class NotificationCenter;
class Preferences;
class RealtimeManager;
class ResizeHandleView;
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
    QQuickView* onboardingWindow() const { return m_onboardingWindow.get(); }
    void setupCharacterWindow();
    void checkAccessibilityAndSetupMonitor();
    // One observed press: animate at once, then count and broadcast, each in its own task.
    void handleGlobalEvent(const InputEvent& event);
    void toggleCharacter();
    void bringToFront();
    // The pill's press: shows the popup beside the character, or hides it.
    void toggleCharacterPopup();
    PopupWindow* characterPopupWindow() const { return m_characterPopupWindow.get(); }
    CharacterPopup* characterPopup() const { return m_characterPopup; }

    FloatingWindow* characterWindow() const { return m_characterWindow.get(); }
    CharacterScene* characterScene() const { return m_characterScene; }

private:
    void setupNormalApp();
    // A desktop notification when the player's progress was unreadable and a fresh one started.
    void tellAboutUnreadableProgress();
    void skinDidChange(const QVariantMap& userInfo);
    void windowDidMove(const QRectF& frame);
    void handleCharacterWindowResize(const QVariantMap& userInfo);
    void updateClickableRegion();
    void createCharacterPopupWindow();
    void windowDidResignKey();
    bool isOwnWindowActive() const;
    bool isOnCharacter(const QPoint& globalPosition) const;

    Services m_services;
    std::unique_ptr<FloatingWindow> m_characterWindow;
    QPointer<CharacterScene> m_characterScene;
    ResizeHandleView* m_resizeHandle = nullptr;
    std::optional<GlobalEventMonitor> m_eventMonitor;
    std::unique_ptr<PopupWindow> m_characterPopupWindow;
    CharacterPopup* m_characterPopup = nullptr;
    std::unique_ptr<QQuickView> m_onboardingWindow;
    Onboarding* m_onboarding = nullptr;
};
