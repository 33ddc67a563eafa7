/*
 * Writes and reads a daily challenge as a JSON object with camelCase keys. The requirement is
 * nested in its single-case form and handled by ChallengeRequirement, and the expiry is read as a
 * Date.
 */
#include "Models/DailyChallenge.h"

#include "Platform/JsonReader.h"

void DailyChallenge::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("id"), id)
        .member(QLatin1StringView("title"), title)
        .member(QLatin1StringView("description"), description)
        .key(QLatin1StringView("requirement"));
    // Must come straight after key("requirement"), because it writes the nested object that
    // becomes that member's value.
    requirement.write(json);
    json.member(QLatin1StringView("currentProgress"), currentProgress)
        .member(QLatin1StringView("reward"), reward)
        .member(QLatin1StringView("expiresAt"), expiresAt)
        .member(QLatin1StringView("isClaimed"), isClaimed)
        .endObject();
}

DailyChallenge DailyChallenge::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    DailyChallenge challenge;
    challenge.id = json.string(QStringLiteral("id"));
    challenge.title = json.string(QStringLiteral("title"));
    challenge.description = json.string(QStringLiteral("description"));
    // The requirement member is required, and any decoding error inside it is reported with that
    // member's context.
    challenge.requirement
        = ChallengeRequirement::fromJson(json.required(QStringLiteral("requirement")), json.where(QStringLiteral("requirement")));
    challenge.currentProgress = json.integer(QStringLiteral("currentProgress"));
    challenge.reward = json.integer(QStringLiteral("reward"));
    // Unlike the player records' dates, expiresAt is read with the required date accessor.
    challenge.expiresAt = json.date(QStringLiteral("expiresAt"));
    challenge.isClaimed = json.boolean(QStringLiteral("isClaimed"));
    return challenge;
}
