/*
 * Declares the QML-facing controller of the character popup: the selected tab, the statistics
 * strings, the loot box in progress and four tab objects exposed as constant properties. Tab
 * switches, box changes and statistics changes each have their own signal, so each re-reads only
 * its own properties. All services arrive in one bundle copied into the object; the managers it
 * refers to must outlive it.
 */
#pragma once

#include "UI/LootBox/LootBoxOpening.h"
#include "UI/LootBox/LootBoxPurchase.h"
#include "UI/Popup/CharacterTab.h"
#include "UI/Popup/FriendsTab.h"
#include "UI/Popup/RewardsTab.h"
#include "UI/Popup/SettingsTab.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ActivityTracker;
class LaunchAtLoginManager;
class PlayerNameManager;
class RealtimeManager;
class RewardManager;
class SkinManager;

// The character popup's card (CharacterPopupView.qml draws it): the statistics row, the four tabs
// and the loot box bought from the rewards tab, opened over the card.
class CharacterPopup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(PopupTab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isOpeningLootBox READ isOpeningLootBox NOTIFY lootBoxChanged)
    Q_PROPERTY(LootBoxOpening* lootBox READ lootBox NOTIFY lootBoxChanged)
    Q_PROPERTY(QString pawPoints READ pawPoints NOTIFY statsChanged)
    Q_PROPERTY(QString streak READ streak NOTIFY statsChanged)
    Q_PROPERTY(QString keystrokes READ keystrokes NOTIFY statsChanged)
    Q_PROPERTY(CharacterTab* characterTab READ characterTab CONSTANT)
    Q_PROPERTY(RewardsTab* rewardsTab READ rewardsTab CONSTANT)
    Q_PROPERTY(FriendsTab* friendsTab READ friendsTab CONSTANT)
    Q_PROPERTY(SettingsTab* settingsTab READ settingsTab CONSTANT)

public:
    // The tab order; the card starts on character.
    enum class PopupTab { character, rewards, friends, settings };
    Q_ENUM(PopupTab)

    struct Services {
        ActivityTracker& tracker;
        RewardManager& rewards;
        SkinManager& skins;
        RealtimeManager& realtime;
        PlayerNameManager& names;
        LaunchAtLoginManager& launchAtLogin;
        // Shared by the purchase, for its box, and by the character tab, for cloud, preferences
        // and notifications.
        LootBoxOpening::Services opening;
        // Given to the settings tab; webSiteDomain goes to the rewards tab.
        QString inviteURL;
        QString webSiteDomain;
        // These three callbacks go to the settings tab; copyText goes to the friends tab.
        std::function<bool()> canReadKeys;
        std::function<void()> explainKeyAccess;
        std::function<void(const QUrl&)> openUrl;
        std::function<void(const QString&)> copyText;
    };

    // onHide hides the popup and toggles the character; onClose hides the popup.
    CharacterPopup(Services services, std::function<void()> onHide, std::function<void()> onClose, QObject* parent = nullptr);

    // The popup's short number format: 999, 12.3k, 1.5M.
    static QString formatNumber(qint64 n);

    PopupTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(PopupTab tab);
    // Both read straight from the purchase, so they change exactly when lootBoxChanged relays its
    // changed().
    bool isOpeningLootBox() const { return m_purchase->isOpening(); }
    LootBoxOpening* lootBox() const { return m_purchase->lootBox(); }
    QString pawPoints() const;
    QString streak() const;
    QString keystrokes() const;
    CharacterTab* characterTab() const { return m_characterTab; }
    RewardsTab* rewardsTab() const { return m_rewardsTab; }
    FriendsTab* friendsTab() const { return m_friendsTab; }
    SettingsTab* settingsTab() const { return m_settingsTab; }

    // The rewards tab's box: spends the price and opens it over the card, or does nothing.
    Q_INVOKABLE void openLootBox() { m_purchase->buy(); }
    Q_INVOKABLE void hide() { m_onHide(); }
    Q_INVOKABLE void close() { m_onClose(); }

Q_SIGNALS:
    void selectedTabChanged();
    void lootBoxChanged();
    void statsChanged();

private:
    // Declared first because the constructor builds the purchase and tabs from it.
    Services m_services;
    std::function<void()> m_onHide;
    std::function<void()> m_onClose;
    PopupTab m_selectedTab = PopupTab::character;
    // Deleted with this as a child; its destructor pays back a box still open without a result.
    LootBoxPurchase* m_purchase;
    CharacterTab* m_characterTab;
    RewardsTab* m_rewardsTab;
    FriendsTab* m_friendsTab;
    SettingsTab* m_settingsTab;
};
