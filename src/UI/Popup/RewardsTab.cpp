/*
 * Exposes the player's reward standing and bonk code redemption to QML. Standing is read straight
 * from the reward manager and re-announced on its playerStateChanged. redeem sets the busy flag
 * and starts a coroutine that awaits the manager and writes the outcome back.
 */
#include "UI/Popup/RewardsTab.h"

#include "Platform/Error.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"

RewardsTab::RewardsTab(RewardManager& rewards, QString webSiteDomain, QObject* parent)
    : QObject(parent)
    , m_rewards(rewards)
    , m_webSiteDomain(std::move(webSiteDomain))
{
    connect(&rewards, &RewardManager::playerStateChanged, this, &RewardsTab::standingChanged);
}

bool RewardsTab::isAffordable() const
{
    return m_rewards.playerState().pawPoints >= LootBoxService::boxPrice;
}

int RewardsTab::ownedCount() const
{
    return int(m_rewards.playerState().ownedSkinIds.size());
}

void RewardsTab::setBonkCode(const QString& code)
{
    if (code == m_bonkCode)
        return;
    m_bonkCode = code;
    Q_EMIT redemptionChanged();
}

void RewardsTab::redeem()
{
    // Pressing again while a request is pending does nothing, so at most one redemption runs at a
    // time.
    if (m_bonkCode.isEmpty() || m_isRedeemingCode)
        return;
    m_isRedeemingCode = true;
    m_redemptionMessage.clear();
    Q_EMIT redemptionChanged();
    redeemCode(this, m_bonkCode);
}

QCoro::Task<void> RewardsTab::redeemCode(QPointer<RewardsTab> self, QString code)
{
    std::optional<qint64> tier;
    QString failure;
    try {
        tier = co_await self->m_rewards.redeemBonkCode(code);
    } catch (const Error& error) {
        failure = error.description();
    }
    // The tab may be destroyed during the await; the QPointer is null then and nothing is written.
    if (!self)
        co_return;
    self->m_isRedeemingCode = false;
    self->m_redemptionSuccess = tier.has_value();
    if (tier) {
        self->m_redemptionMessage = QStringLiteral("Tier %1 skin unlocked!").arg(*tier);
        self->m_bonkCode.clear();
    } else {
        self->m_redemptionMessage = failure;
    }
    Q_EMIT self->redemptionChanged();
}
