/*
 * Writes and reads the older inventory: owned items as an array of RewardItem objects, and
 * equipped items as an object keyed by category raw value.
 */
#include "Models/PlayerInventory.h"

#include "Platform/JsonReader.h"

void PlayerInventory::write(JsonWriter& json) const
{
    json.beginObject().key(QLatin1StringView("ownedItems")).beginArray();
    for (const RewardItem& item : ownedItems)
        item.write(json);
    json.endArray().key(QLatin1StringView("equippedItems")).beginObject();
    // QMap iterates in key order, so categories are written in their enumeration order, e.g. skin
    // before title.
    for (auto it = equippedItems.begin(); it != equippedItems.end(); ++it) {
        json.key(rawValue(it.key()));
        it.value().write(json);
    }
    json.endObject().endObject();
}

PlayerInventory PlayerInventory::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    PlayerInventory inventory;
    inventory.ownedItems = json.list<RewardItem>(QStringLiteral("ownedItems"), RewardItem::fromJson);
    const JsonReader equipped = json.nested(QStringLiteral("equippedItems"));
    for (auto it = equipped.object().begin(); it != equipped.object().end(); ++it) {
        // An unknown category name is skipped without failing the whole read.
        const std::optional<RewardCategory> category = fromRawValue<RewardCategory>(it.key());
        if (category)
            inventory.equippedItems.insert(*category, RewardItem::fromJson(it.value(), equipped.where(it.key())));
    }
    return inventory;
}
