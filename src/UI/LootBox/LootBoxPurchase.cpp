/*
 * Sells one loot box at a time and refunds it if nothing was drawn. buy() spends the price and
 * creates a LootBoxOpening child whose result goes to LootBoxResultHandler. dismissed() tears the
 * box down once it stops being presented. The price is returned when the box closes, or this
 * object is destroyed, while the box has no result. changed() is emitted on each creation and
 * removal, so isOpening and lootBox are read again.
 */
#include "UI/LootBox/LootBoxPurchase.h"

#include "Rewards/LootBoxResultHandler.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"

LootBoxPurchase::LootBoxPurchase(LootBoxOpening::Services opening, RewardManager& rewards, QObject* parent)
    : QObject(parent)
    , m_opening(opening)
    , m_rewards(rewards)
{
}

LootBoxPurchase::~LootBoxPurchase()
{
    // m_lootBox is a QPointer, so it reads null once the box has been deleted; only a live box
    // without a result is paid back.
    if (m_lootBox && !m_lootBox->hasResult())
        m_rewards.refundPoints(LootBoxService::boxPrice);
}

void LootBoxPurchase::buy()
{
    // spendPoints runs only when no box is open, so a second tap never charges twice; when it
    // fails, nothing changes.
    if (m_lootBox || !m_rewards.spendPoints(LootBoxService::boxPrice))
        return;
    RewardManager& rewards = m_rewards;
    CloudSkinService& cloud = m_opening.cloud;
    NotificationCenter& notifications = m_opening.notifications;
    m_lootBox = new LootBoxOpening(
        m_opening, rewards.playerState().ownedSkinIds,
        [&rewards, &cloud, &notifications](
            const LootBoxResult& result) { LootBoxResultHandler::handle(result, rewards, cloud, notifications); },
        this);
    // isPresentedChanged fires on showing as well as on closing; dismissed() acts only on the
    // closing.
    connect(m_lootBox, &LootBoxOpening::isPresentedChanged, this, &LootBoxPurchase::dismissed);
    Q_EMIT changed();
}

void LootBoxPurchase::dismissed()
{
    if (!m_lootBox || m_lootBox->isPresented())
        return;
    if (!m_lootBox->hasResult())
        m_rewards.refundPoints(LootBoxService::boxPrice); // closed after an empty draw: nothing was bought
    m_lootBox->deleteLater(); // it is inside its own signal
    // Cleared before changed() so isOpening already reads false when QML reacts.
    m_lootBox = nullptr;
    Q_EMIT changed();
}
