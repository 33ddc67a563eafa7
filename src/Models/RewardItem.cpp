/*
 * Writes and reads an item of the older inventory as a JSON object. Category, rarity and the
 * optional accessory slot are stored as raw value text, so fromJson needs names that match a case
 * exactly.
 */
#include "Models/RewardItem.h"

#include "Platform/JsonReader.h"

void RewardItem::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("id"), id)
        .member(QLatin1StringView("name"), name)
        .member(QLatin1StringView("displayName"), displayName)
        .member(QLatin1StringView("description"), description)
        .member(QLatin1StringView("category"), rawValue(category))
        .member(QLatin1StringView("rarity"), rawValue(rarity));
    // The slot key is left out when there is no slot, and readOptionalRawValue reads that back as
    // nullopt.
    if (accessorySlot)
        json.member(QLatin1StringView("accessorySlot"), rawValue(*accessorySlot));
    json.member(QLatin1StringView("assetPath"), assetPath).member(QLatin1StringView("isAnimated"), isAnimated).endObject();
}

RewardItem RewardItem::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    RewardItem item;
    item.id = json.string(QStringLiteral("id"));
    item.name = json.string(QStringLiteral("name"));
    item.displayName = json.string(QStringLiteral("displayName"));
    item.description = json.string(QStringLiteral("description"));
    // An unknown category or rarity name fails the read through decodeRawValue.
    item.category = readRawValue<RewardCategory>(json, QStringLiteral("category"));
    item.rarity = readRawValue<ItemRarity>(json, QStringLiteral("rarity"));
    item.accessorySlot = readOptionalRawValue<AccessorySlot>(json, QStringLiteral("accessorySlot"));
    item.assetPath = json.optionalString(QStringLiteral("assetPath"));
    item.isAnimated = json.boolean(QStringLiteral("isAnimated"));
    return item;
}
