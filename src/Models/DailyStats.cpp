/*
 * Writes and reads one day's activity counters as a flat JSON object. fromJson reads exactly the
 * five keys that write emits.
 */
#include "Models/DailyStats.h"

#include "Platform/JsonReader.h"

void DailyStats::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("date"), date)
        .member(QLatin1StringView("keystrokes"), keystrokes)
        .member(QLatin1StringView("clicks"), clicks)
        .member(QLatin1StringView("combos"), combos)
        .member(QLatin1StringView("pointsEarned"), pointsEarned)
        .endObject();
}

DailyStats DailyStats::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    DailyStats stats;
    // The day key is kept as plain text, and its format is not checked here.
    stats.date = json.string(QStringLiteral("date"));
    stats.keystrokes = json.integer(QStringLiteral("keystrokes"));
    stats.clicks = json.integer(QStringLiteral("clicks"));
    stats.combos = json.integer(QStringLiteral("combos"));
    stats.pointsEarned = json.integer(QStringLiteral("pointsEarned"));
    return stats;
}
