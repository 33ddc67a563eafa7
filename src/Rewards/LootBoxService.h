#pragma once

#include "Models/CloudSkin.h"
#include "Models/ItemRarity.h"
#include "Platform/Date.h"
#include "Rewards/LootBoxResult.h"

#include <QCoroTask>
#include <QMap>
#include <optional>

class Clock;
class CloudSkinService;
class Random;

// Draws the skin of a loot box: a rarity with fixed odds, then a random eligible skin of it,
// falling back to lower rarities when one has none. It keeps its own five-minute copy of the
// catalogue, grouped by rarity. Everything runs on the main thread, which serialises the map
// and its fetch time; the map is replaced as a whole.
class LootBoxService {
public:
    static constexpr qint64 boxPrice = 3000;
    static constexpr double cloudSkinCacheDuration = 300.0;

    LootBoxService(CloudSkinService& cloud, Random& random, Clock& clock);

    // A draw for a player owning ownedSkinIds; nothing when no eligible skin can be found.
    QCoro::Task<std::optional<LootBoxResult>> openBox(QStringList ownedSkinIds);
    QCoro::Task<void> refreshCloudSkins();
    // Whether the catalogue was read within the last five minutes: after an empty draw, it tells
    // "nothing to draw" from "cannot be reached".
    bool hasFreshCatalogue() const { return !isStale(); }

    static double dropRate(ItemRarity rarity);
    static qint64 refundAmount(ItemRarity rarity);

    const QMap<ItemRarity, QList<CloudSkin>>& cloudSkinsByRarity() const { return m_cloudSkinsByRarity; }

private:
    ItemRarity rollRarity();
    bool isStale() const;
    QCoro::Task<QList<CloudSkin>> getCloudSkins(ItemRarity rarity);
    std::optional<CloudSkin> randomElement(const QList<CloudSkin>& skins);

    CloudSkinService& m_cloud;
    Random& m_random;
    Clock& m_clock;
    QMap<ItemRarity, QList<CloudSkin>> m_cloudSkinsByRarity;
    std::optional<Date> m_lastCloudSkinFetch;
};
