/*
 * Builds the popup's controller from one service bundle: a LootBoxPurchase and four tab objects,
 * all children of this. Wallet and tracker changes become statsChanged, and purchase changes
 * become lootBoxChanged.
 */
#include "UI/Popup/CharacterPopup.h"

#include "Models/ActivityTracker.h"
#include "Rewards/RewardManager.h"
#include "UI/Kit/ShortNumber.h"

CharacterPopup::CharacterPopup(Services services, std::function<void()> onHide, std::function<void()> onClose, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_onHide(std::move(onHide))
    , m_onClose(std::move(onClose))
    , m_purchase(new LootBoxPurchase(m_services.opening, m_services.rewards, this))
    , m_characterTab(new CharacterTab({m_services.skins, m_services.opening.cloud, m_services.rewards, m_services.opening.preferences,
                                          m_services.opening.notifications},
          this))
    , m_rewardsTab(new RewardsTab(m_services.rewards, m_services.webSiteDomain, this))
    , m_friendsTab(new FriendsTab(m_services.realtime, m_services.names, m_services.copyText, this))
    , m_settingsTab(new SettingsTab(m_services.launchAtLogin, m_services.inviteURL,
          {[this] { hide(); }, m_services.canReadKeys, m_services.explainKeyAccess, m_services.openUrl}, this))
{
    connect(&m_services.rewards, &RewardManager::walletChanged, this, &CharacterPopup::statsChanged);
    connect(&m_services.tracker, &ActivityTracker::countersChanged, this, &CharacterPopup::statsChanged);
    connect(m_purchase, &LootBoxPurchase::changed, this, &CharacterPopup::lootBoxChanged);
}

QString CharacterPopup::formatNumber(qint64 n)
{
    // Lower-case 'k' suffix, where the tray popover uses 'K'.
    return ShortNumber::format(n, 'k');
}

void CharacterPopup::setSelectedTab(PopupTab tab)
{
    // Picking the tab already shown emits nothing.
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

QString CharacterPopup::pawPoints() const
{
    return QString::number(m_services.rewards.wallet().pawPoints);
}

QString CharacterPopup::streak() const
{
    return QString::number(m_services.tracker.currentStreak()) + QLatin1Char('d');
}

QString CharacterPopup::keystrokes() const
{
    return formatNumber(m_services.tracker.totalKeystrokes());
}
