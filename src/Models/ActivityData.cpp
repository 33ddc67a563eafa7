/*
 * Turns the activity record into JSON and back with matching keys: five counters, the optional
 * last active day and the daily statistics array. Each day is written and read by DailyStats
 * itself, in list order, so the oldest-first order survives a round trip.
 */
#include "Models/ActivityData.h"

#include "Platform/JsonReader.h"

void ActivityData::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("totalKeystrokes"), totalKeystrokes)
        .member(QLatin1StringView("totalClicks"), totalClicks)
        .member(QLatin1StringView("totalCombos"), totalCombos)
        .member(QLatin1StringView("totalPawPoints"), totalPawPoints)
        .member(QLatin1StringView("currentStreak"), currentStreak)
        .member(QLatin1StringView("lastActivityDate"), lastActivityDate)
        .key(QLatin1StringView("dailyStats"))
        .beginArray();
    // Days are written in list order, which keeps the array oldest first.
    for (const DailyStats& day : dailyStats)
        day.write(json);
    json.endArray().endObject();
}

ActivityData ActivityData::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    ActivityData data;
    data.totalKeystrokes = json.integer(QStringLiteral("totalKeystrokes"));
    data.totalClicks = json.integer(QStringLiteral("totalClicks"));
    data.totalCombos = json.integer(QStringLiteral("totalCombos"));
    data.totalPawPoints = json.integer(QStringLiteral("totalPawPoints"));
    data.currentStreak = json.integer(QStringLiteral("currentStreak"));
    data.lastActivityDate = json.optionalString(QStringLiteral("lastActivityDate"));
    // Each element is read with DailyStats::fromJson.
    data.dailyStats = json.list<DailyStats>(QStringLiteral("dailyStats"), DailyStats::fromJson);
    return data;
}
