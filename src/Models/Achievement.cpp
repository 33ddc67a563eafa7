/*
 * Writes an achievement as one JSON object and reads it back through JsonReader, with the same
 * keys in both directions. The requirement is nested under its own key and left to
 * AchievementRequirement's writer and reader. On reading, it gets a context built by json.where
 * for that key.
 */
#include "Models/Achievement.h"

#include "Platform/JsonReader.h"

void Achievement::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("id"), id)
        .member(QLatin1StringView("title"), title)
        .member(QLatin1StringView("description"), description)
        .key(QLatin1StringView("requirement"));
    // The requirement writes its own value right after the key set above.
    requirement.write(json);
    json.member(QLatin1StringView("reward"), reward)
        .member(QLatin1StringView("isUnlocked"), isUnlocked)
        .member(QLatin1StringView("unlockedDate"), unlockedDate)
        .endObject();
}

Achievement Achievement::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    Achievement achievement;
    achievement.id = json.string(QStringLiteral("id"));
    achievement.title = json.string(QStringLiteral("title"));
    achievement.description = json.string(QStringLiteral("description"));
    achievement.requirement
        = AchievementRequirement::fromJson(json.required(QStringLiteral("requirement")), json.where(QStringLiteral("requirement")));
    achievement.reward = json.integer(QStringLiteral("reward"));
    achievement.isUnlocked = json.boolean(QStringLiteral("isUnlocked"));
    // Left empty for an achievement that is still locked.
    achievement.unlockedDate = json.optionalDate(QStringLiteral("unlockedDate"));
    return achievement;
}
