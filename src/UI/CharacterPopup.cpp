/*
 * Owns the popup's four tabs, all built from one Services bundle. It republishes wallet and
 * activity counter changes as a single statsChanged for the header figures. It also runs at most
 * one loot box opening at a time: openLootBox pays the price and creates it, and lootBoxDismissed
 * deletes it once it stops being presented.
 */
#include "UI/CharacterPopup.h"

#include "Models/ActivityTracker.h"
#include "Rewards/LootBoxResultHandler.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "UI/ShortNumber.h"

CharacterPopup::CharacterPopup(Services services, std::function<void()> onHide, std::function<void()> onClose, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_onHide(std::move(onHide))
    , m_onClose(std::move(onClose))
    , m_characterTab(new CharacterTab({m_services.skins, m_services.opening.cloud, m_services.rewards, m_services.opening.preferences,
          m_services.opening.notifications}, this))
    , m_rewardsTab(new RewardsTab(m_services.rewards, m_services.webSiteDomain, this))
    , m_friendsTab(new FriendsTab(m_services.realtime, m_services.names, m_services.random, this))
    , m_settingsTab(new SettingsTab(m_services.launchAtLogin, m_services.inviteURL,
          {[this] { hide(); }, m_services.canReadKeys, m_services.explainKeyAccess, m_services.openUrl}, this))
{
    connect(&m_services.rewards, &RewardManager::walletChanged, this, &CharacterPopup::statsChanged);
    connect(&m_services.tracker, &ActivityTracker::countersChanged, this, &CharacterPopup::statsChanged);
}

QString CharacterPopup::formatNumber(qint64 n)
{
    return ShortNumber::format(n, 'k');
}

void CharacterPopup::setSelectedTab(PopupTab tab)
{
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
    // The streak in days with a d suffix, so 3 becomes "3d".
    return QString::number(m_services.tracker.currentStreak()) + QLatin1Char('d');
}

QString CharacterPopup::keystrokes() const
{
    return formatNumber(m_services.tracker.totalKeystrokes());
}

void CharacterPopup::openLootBox()
{
    // The open-box check comes first, so no points are spent while a box is already showing. If
    // spendPoints reports false, nothing opens.
    if (m_lootBox || !m_services.rewards.spendPoints(LootBoxService::boxPrice))
        return;
    RewardManager& rewards = m_services.rewards;
    CloudSkinService& cloud = m_services.opening.cloud;
    NotificationCenter& notifications = m_services.opening.notifications;
    // The result callback holds references to the shared services, which must outlive the opening.
    m_lootBox = new LootBoxOpening(m_services.opening, rewards.playerState().ownedSkinIds,
        [&rewards, &cloud, &notifications](const LootBoxResult& result) { LootBoxResultHandler::handle(result, rewards, cloud, notifications); },
        this);
    connect(m_lootBox, &LootBoxOpening::isPresentedChanged, this, &CharacterPopup::lootBoxDismissed);
    Q_EMIT lootBoxChanged();
}

void CharacterPopup::lootBoxDismissed()
{
    // isPresentedChanged also fires when the box becomes presented. Only the change to not
    // presented tears it down.
    if (!m_lootBox || m_lootBox->isPresented())
        return;
    m_lootBox->deleteLater(); // it is inside its own signal
    m_lootBox = nullptr;
    Q_EMIT lootBoxChanged();
}
