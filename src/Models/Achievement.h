#pragma once

#include "Platform/JsonWriter.h"

#include "Models/AchievementRequirement.h"
#include "Platform/Date.h"

#include <QString>
#include <optional>

// A permanent goal that pays its reward once, when it unlocks. Its id is its identity.
struct Achievement {
    QString id;
    QString title;
    QString description;
    AchievementRequirement requirement;
    qint64 reward = 0;
    bool isUnlocked = false;
    std::optional<Date> unlockedDate;

    friend bool operator==(const Achievement&, const Achievement&) = default;

    void write(JsonWriter& json) const;
    static Achievement fromJson(const QJsonValue& value, const QString& context = QStringLiteral("Achievement"));
};
