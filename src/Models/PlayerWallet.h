#pragma once

#include "Platform/JsonWriter.h"

#include "Platform/Date.h"

#include <QJsonValue>
#include <QObject>
#include <optional>

// The older points record: read once for migration, and kept in memory as a mirror of the points.
struct PlayerWallet {
    Q_GADGET
    Q_PROPERTY(qint64 pawPoints MEMBER pawPoints)
    Q_PROPERTY(qint64 lifetimePawPoints MEMBER lifetimePawPoints)
    Q_PROPERTY(qint64 loginStreak MEMBER loginStreak)

public:
    qint64 pawPoints = 0;
    qint64 lifetimePawPoints = 0;
    qint64 loginStreak = 0;
    std::optional<Date> lastDailyClaimDate;

    friend bool operator==(const PlayerWallet&, const PlayerWallet&) = default;

    void write(JsonWriter& json) const;
    static PlayerWallet fromJson(const QJsonValue& value, const QString& context = QStringLiteral("PlayerWallet"));
};
