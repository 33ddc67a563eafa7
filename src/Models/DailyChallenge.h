#pragma once

#include "Platform/JsonWriter.h"

#include "Models/ChallengeRequirement.h"
#include "Platform/Date.h"

#include <QString>

// One of the day's three goals; it records progress only. Its id is its identity.
struct DailyChallenge {
    QString id;
    QString title;
    QString description;
    ChallengeRequirement requirement;
    qint64 currentProgress = 0;
    qint64 reward = 0;
    Date expiresAt;
    bool isClaimed = false;

    friend bool operator==(const DailyChallenge&, const DailyChallenge&) = default;

    void write(JsonWriter& json) const;
    static DailyChallenge fromJson(const QJsonValue& value, const QString& context = QStringLiteral("DailyChallenge"));
};
