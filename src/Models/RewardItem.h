/*
 * Declares an older inventory item whose enum fields are stored by raw value.
 */
#pragma once

#include "Platform/JsonWriter.h"

#include "Models/AccessorySlot.h"
#include "Models/ItemRarity.h"
#include "Models/RewardCategory.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// An item of the older inventory, read once for migration. Its id is its identity.
struct RewardItem {
    QString id;
    QString name;
    QString displayName;
    QString description;
    RewardCategory category = RewardCategory::skin;
    ItemRarity rarity = ItemRarity::common;
    std::optional<AccessorySlot> accessorySlot;
    std::optional<QString> assetPath;
    bool isAnimated = false;

    // Equality looks at id alone, so items with the same id but a different name or rarity compare
    // equal, and list lookups such as contains match by id.
    friend bool operator==(const RewardItem& a, const RewardItem& b) { return a.id == b.id; }

    void write(JsonWriter& json) const;
    static RewardItem fromJson(const QJsonValue& value, const QString& context = QStringLiteral("RewardItem"));
};
