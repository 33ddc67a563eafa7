/*
 * Holds the lifetime totals, the day streak, the last active day key and the per-day statistics
 * that ActivityTracker stores and restores.
 */
#pragma once

#include "Platform/JsonWriter.h"

#include "Models/DailyStats.h"

#include <QList>
#include <optional>

// The activity tracker's stored record, under "activityTrackerData".
struct ActivityData {
    qint64 totalKeystrokes = 0;
    qint64 totalClicks = 0;
    qint64 totalCombos = 0;
    qint64 totalPawPoints = 0;
    qint64 currentStreak = 0;
    // Day key of the last recorded event, used by ActivityTracker to continue or reset the streak.
    std::optional<QString> lastActivityDate;
    QList<DailyStats> dailyStats; // oldest first

    friend bool operator==(const ActivityData&, const ActivityData&) = default;

    void write(JsonWriter& json) const;
    static ActivityData fromJson(const QJsonValue& value, const QString& context = QStringLiteral("ActivityData"));
};
