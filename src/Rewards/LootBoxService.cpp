/*
 * Draws a loot box skin in two stages. rollRarity picks a rarity by cumulative odds, then
 * randomElement picks uniformly among that rarity's cached eligible skins. getCloudSkins refreshes
 * the cache when it was never filled or is older than cloudSkinCacheDuration. A failed fetch logs
 * and keeps the old map and time, so the next lookup tries again. A duplicate is refunded a
 * per-rarity fraction of boxPrice.
 */
#include "Rewards/LootBoxService.h"

#include "Character/CloudSkinService.h"
#include "Platform/Clock.h"
#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/Random.h"

#include <cmath>

namespace {

struct RarityTerms {
    double dropRate;
    double duplicateRefund; // fraction of the box price
};

RarityTerms terms(ItemRarity rarity)
{
    // The drop rates add up to 1.00.
    switch (rarity) {
    case ItemRarity::common:
        return {0.60, 0.2};
    case ItemRarity::uncommon:
        return {0.25, 0.3};
    case ItemRarity::rare:
        return {0.10, 0.4};
    case ItemRarity::legendary:
        return {0.04, 0.5};
    case ItemRarity::mythic:
        return {0.01, 0.6};
    }
    return {0, 0};
}

}

LootBoxService::LootBoxService(CloudSkinService& cloud, Random& random, Clock& clock)
    : m_cloud(cloud)
    , m_random(random)
    , m_clock(clock)
{
}

double LootBoxService::dropRate(ItemRarity rarity)
{
    return terms(rarity).dropRate;
}

qint64 LootBoxService::refundAmount(ItemRarity rarity)
{
    // The fraction is truncated; rare, for example, gives 0.4 × 3000 = 1200.
    return qint64(std::trunc(terms(rarity).duplicateRefund * double(boxPrice)));
}

ItemRarity LootBoxService::rollRarity()
{
    const double x = m_random.uniformDouble();
    double bound = 0;
    // Rates accumulate in allCases order. If common comes first, x = 0.7 passes 0.60 and stops at
    // uncommon, whose bound is 0.85.
    for (const ItemRarity rarity : allCases<ItemRarity>()) {
        bound += dropRate(rarity);
        if (x < bound)
            return rarity;
    }
    // This is reached if the floating sum of the rates ends just below x.
    return ItemRarity::common;
}

bool LootBoxService::isStale() const
{
    return !m_lastCloudSkinFetch
        || m_clock.now().secondsSinceReference - m_lastCloudSkinFetch->secondsSinceReference > cloudSkinCacheDuration;
}

QCoro::Task<QList<CloudSkin>> LootBoxService::getCloudSkins(ItemRarity rarity)
{
    if (isStale())
        co_await refreshCloudSkins();
    // An empty list comes back for a rarity with no eligible skins, or when no fetch has
    // succeeded.
    co_return m_cloudSkinsByRarity.value(rarity);
}

std::optional<CloudSkin> LootBoxService::randomElement(const QList<CloudSkin>& skins)
{
    if (skins.isEmpty())
        return std::nullopt;
    return skins.at(qsizetype(m_random.bounded(quint64(skins.size()))));
}

QCoro::Task<std::optional<LootBoxResult>> LootBoxService::openBox(QStringList ownedSkinIds)
{
    const ItemRarity rolled = rollRarity();
    std::optional<CloudSkin> skin = randomElement(co_await getCloudSkins(rolled));
    // An empty rarity hands its share to the nearest stocked rarity below it, never above.
    for (int lower = int(rolled) - 1; !skin && lower >= 0; --lower)
        skin = randomElement(co_await getCloudSkins(ItemRarity(lower)));
    if (!skin)
        co_return std::nullopt;
    const bool isDuplicate = ownedSkinIds.contains(skin->id);
    // The refund follows the drawn skin's rarity, which after a fallback is lower than the rolled
    // one.
    co_return LootBoxResult{*skin, isDuplicate, isDuplicate ? refundAmount(skin->itemRarity()) : 0};
}

QCoro::Task<void> LootBoxService::refreshCloudSkins()
{
    QList<CloudSkin> catalogue;
    try {
        catalogue = co_await m_cloud.fetchSkinCatalog();
    } catch (const Error& error) {
        Log::line(QStringLiteral("Failed to fetch cloud skins for loot box: ") + error.description());
        co_return;
    }
    QMap<ItemRarity, QList<CloudSkin>> byRarity;
    for (const CloudSkin& skin : catalogue) {
        if (skin.lootboxEligible)
            byRarity[skin.itemRarity()].append(skin);
    }
    // The map is replaced and stamped only after a successful fetch. Ineligible skins never enter
    // it, and rarities without eligible skins are absent keys.
    m_cloudSkinsByRarity = byRarity;
    m_lastCloudSkinFetch = m_clock.now();
}
