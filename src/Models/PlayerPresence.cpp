/*
 * Converts a player's room presence to and from a JSON object. id, name and skin are always
 * written; skinURLs and hatURL appear only when set, and read back as absent otherwise.
 */
#include "Models/PlayerPresence.h"

#include "Platform/JsonReader.h"
#include "Platform/RecordStore.h"

QJsonObject PlayerPresence::toJsonObject() const
{
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("skin"), skin}};
    if (skinURLs) // the one JSON form of the four addresses, shared with the stored skins
        json.insert(QStringLiteral("skinURLs"), JsonReader::parse(RecordStore::encode(*skinURLs)));
    if (hatURL)
        json.insert(QStringLiteral("hatURL"), *hatURL);
    return json;
}

PlayerPresence PlayerPresence::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    PlayerPresence presence;
    presence.id = json.string(QStringLiteral("id"));
    presence.name = json.string(QStringLiteral("name"));
    presence.skin = json.string(QStringLiteral("skin"));
    // Decoded through SkinRemoteURLs, so it reads the same four-member form that SkinRemoteURLs
    // writes.
    if (const std::optional<QJsonValue> urls = json.present(QStringLiteral("skinURLs")))
        presence.skinURLs = SkinRemoteURLs::fromJson(*urls, json.where(QStringLiteral("skinURLs")));
    presence.hatURL = json.optionalString(QStringLiteral("hatURL"));
    return presence;
}
