/*
 * Holds the state behind the settings window's tabs and hands it to QML as seven constant child
 * objects. They are created together in the constructor and live exactly as long as this object.
 * Services gathers every dependency the pages need, both references to long-lived managers and
 * plain values and callbacks. The constructor spreads these out to the pages: preferences,
 * notifications and timers reach several of them through the opening services. All references in
 * Services must outlive this object, because GeneralPage and MultiplayerPage keep their own
 * references to them.
 */
#pragma once

#include "UI/LootBox/LootBoxPurchase.h"
#include "UI/Popup/RewardsTab.h"
#include "UI/Settings/ActivityHistory.h"
#include "UI/Settings/GeneralPage.h"
#include "UI/Settings/MultiplayerPage.h"
#include "UI/Settings/SkinCollection.h"
#include "UI/Settings/TodayProgress.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ActivityTracker;
class Clock;
class LaunchAtLoginManager;
class PlayerNameManager;
class RealtimeManager;
class SkinManager;

// The state behind the settings window's four tabs (SettingsView.qml draws them).
class SettingsPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(SkinCollection* skins READ skins CONSTANT)
    Q_PROPERTY(RewardsTab* rewards READ rewards CONSTANT) // affordability, skins owned, bonk codes
    Q_PROPERTY(TodayProgress* progress READ progress CONSTANT)
    Q_PROPERTY(ActivityHistory* history READ history CONSTANT)
    Q_PROPERTY(LootBoxPurchase* purchase READ purchase CONSTANT)
    Q_PROPERTY(MultiplayerPage* multiplayer READ multiplayer CONSTANT)
    Q_PROPERTY(GeneralPage* general READ general CONSTANT)

public:
    // The reference members cannot be reseated, so a Services value is built in one go with every
    // manager supplied.
    struct Services {
        ActivityTracker& tracker;
        Clock& clock;
        RewardManager& rewards;
        SkinManager& skins;
        RealtimeManager& realtime;
        PlayerNameManager& names;
        LaunchAtLoginManager& launchAtLogin;
        // Besides the loot box purchase, these services supply cloud, preferences, notifications
        // and timers to the skin, room and general pages.
        LootBoxOpening::Services opening;
        QString webSiteDomain;
        // The key access and restart callbacks that GeneralPage calls.
        GeneralPage::Actions general;
        // Handed to the room page's RoomSession.
        std::function<void(const QString&)> copyText;
        QString backendText = {}; // which backend is in use
    };

    explicit SettingsPages(Services services, QObject* parent = nullptr);

    // Each getter returns the same child for the object's whole life, which is what the CONSTANT
    // properties promise.
    SkinCollection* skins() const { return m_skins; }
    RewardsTab* rewards() const { return m_rewards; }
    TodayProgress* progress() const { return m_progress; }
    ActivityHistory* history() const { return m_history; }
    LootBoxPurchase* purchase() const { return m_purchase; }
    MultiplayerPage* multiplayer() const { return m_multiplayer; }
    GeneralPage* general() const { return m_general; }

private:
    // The declaration order fixes the construction order in the .cpp file.
    SkinCollection* m_skins;
    RewardsTab* m_rewards;
    TodayProgress* m_progress;
    ActivityHistory* m_history;
    LootBoxPurchase* m_purchase;
    MultiplayerPage* m_multiplayer;
    GeneralPage* m_general;
};
