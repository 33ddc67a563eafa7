/*
 * Writes and reads the player's progress record as one JSON object with camelCase keys. write
 * emits the scalar fields, then the owned skin ids and the unlocked bonk tiers as arrays. fromJson
 * reads them back by key, decoding each array element through asString or asInteger.
 */
#include "Models/PlayerState.h"

#include "Platform/JsonReader.h"

void PlayerState::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("pawPoints"), pawPoints)
        .member(QLatin1StringView("lifetimePawPoints"), lifetimePawPoints)
        .member(QLatin1StringView("currentStreak"), currentStreak)
        .member(QLatin1StringView("lastActiveDate"), lastActiveDate)
        .key(QLatin1StringView("ownedSkinIds"))
        .beginArray();
    // Ids are written in list order, so their order survives a round trip.
    for (const QString& id : ownedSkinIds)
        json.value(id);
    json.endArray()
        .member(QLatin1StringView("equippedSkinId"), equippedSkinId)
        .member(QLatin1StringView("hasClaimedFreeLootBox"), hasClaimedFreeLootBox)
        .key(QLatin1StringView("unlockedBonkTiers"))
        .beginArray();
    for (qint64 tier : unlockedBonkTiers)
        json.value(tier);
    json.endArray().endObject();
}

PlayerState PlayerState::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    PlayerState state;
    state.pawPoints = json.integer(QStringLiteral("pawPoints"));
    state.lifetimePawPoints = json.integer(QStringLiteral("lifetimePawPoints"));
    state.currentStreak = json.integer(QStringLiteral("currentStreak"));
    // The last active date and the equipped skin id are read as optional; the other fields use the
    // required accessors.
    state.lastActiveDate = json.optionalDate(QStringLiteral("lastActiveDate"));
    state.ownedSkinIds = json.list<QString>(QStringLiteral("ownedSkinIds"), JsonReader::asString);
    state.equippedSkinId = json.optionalString(QStringLiteral("equippedSkinId"));
    state.hasClaimedFreeLootBox = json.boolean(QStringLiteral("hasClaimedFreeLootBox"));
    state.unlockedBonkTiers = json.list<qint64>(QStringLiteral("unlockedBonkTiers"), JsonReader::asInteger);
    return state;
}
