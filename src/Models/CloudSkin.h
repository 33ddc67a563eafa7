#pragma once

#include "Models/ItemRarity.h"
#include "Models/Skin.h"

// One row of the backend table `skins`.
struct CloudSkin {
    QString id;
    QString name;
    QString displayName;
    QString rarity; // an ItemRarity raw value; anything else counts as common where a rarity is needed
    QString idleURL;
    QString tapLeftURL;
    QString tapRightURL;
    QString tapBothURL;
    bool isActive = true;
    bool lootboxEligible = true; // absent or null in a row reads as true
    QString createdAt; // kept as text

    friend bool operator==(const CloudSkin&, const CloudSkin&) = default;

    ItemRarity itemRarity() const { return fromRawValue<ItemRarity>(rarity).value_or(ItemRarity::common); }
    SkinRemoteURLs remoteURLs() const { return {idleURL, tapLeftURL, tapRightURL, tapBothURL}; }
    // The row as a cloud skin whose frames are in directoryPath, if given.
    Skin toSkin(std::optional<QString> directoryPath) const;

    void write(JsonWriter& json) const;
    static CloudSkin fromJson(const QJsonValue& value, const QString& context = QStringLiteral("CloudSkin"));
};
