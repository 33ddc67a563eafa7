#pragma once

#include "Platform/JsonWriter.h"

#include "Models/RewardCategory.h"
#include "Models/RewardItem.h"

#include <QList>
#include <QMap>

// The older inventory record, read once for migration.
struct PlayerInventory {
    QList<RewardItem> ownedItems;
    // At most one equipped item per category.
    QMap<RewardCategory, RewardItem> equippedItems;

    void write(JsonWriter& json) const;
    // Members of "equippedItems" that are not category names are dropped.
    static PlayerInventory fromJson(const QJsonValue& value, const QString& context = QStringLiteral("PlayerInventory"));
};
