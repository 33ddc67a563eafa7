/*
 * Converts between a backend skins row and its JSON form, which uses the table's snake_case column
 * names, and turns a row into a local Skin. fromJson fills a default-constructed row key by key,
 * using the same keys that write emits. toSkin carries across only the identity, the names and the
 * four frame URLs.
 */
#include "Models/CloudSkin.h"

// The result is not built in and has no color, bundle path or hats; rarity, activity, loot box
// eligibility and creation time are not carried over.
Skin CloudSkin::toSkin(std::optional<QString> directoryPath) const
{
    Skin skin;
    skin.id = id;
    skin.name = name;
    skin.displayName = displayName;
    skin.directoryPath = std::move(directoryPath);
    skin.remoteURLs = remoteURLs();
    return skin;
}

void CloudSkin::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("id"), id)
        .member(QLatin1StringView("name"), name)
        .member(QLatin1StringView("display_name"), displayName)
        .member(QLatin1StringView("rarity"), rarity)
        .member(QLatin1StringView("idle_url"), idleURL)
        .member(QLatin1StringView("tap_left_url"), tapLeftURL)
        .member(QLatin1StringView("tap_right_url"), tapRightURL)
        .member(QLatin1StringView("tap_both_url"), tapBothURL)
        .member(QLatin1StringView("is_active"), isActive)
        .member(QLatin1StringView("lootbox_eligible"), lootboxEligible)
        .member(QLatin1StringView("created_at"), createdAt)
        .endObject();
}

CloudSkin CloudSkin::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    CloudSkin row;
    row.id = json.string(QStringLiteral("id"));
    row.name = json.string(QStringLiteral("name"));
    row.displayName = json.string(QStringLiteral("display_name"));
    row.rarity = json.string(QStringLiteral("rarity"));
    row.idleURL = json.string(QStringLiteral("idle_url"));
    row.tapLeftURL = json.string(QStringLiteral("tap_left_url"));
    row.tapRightURL = json.string(QStringLiteral("tap_right_url"));
    row.tapBothURL = json.string(QStringLiteral("tap_both_url"));
    row.isActive = json.boolean(QStringLiteral("is_active"));
    // Read only when present, so the default stays otherwise; a present value must decode as a
    // boolean.
    if (const std::optional<QJsonValue> eligible = json.present(QStringLiteral("lootbox_eligible")))
        row.lootboxEligible = JsonReader::asBool(*eligible, json.where(QStringLiteral("lootbox_eligible")));
    row.createdAt = json.string(QStringLiteral("created_at"));
    return row;
}
