/*
 * Declares the player's progress record and publishes its plain fields as Qt properties.
 */
#pragma once

#include "Platform/JsonWriter.h"

#include "Platform/Date.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

// The player's progress: the one record the reward manager stores, under "playerStateV2".
struct PlayerState {
    // The two optional fields, lastActiveDate and equippedSkinId, have no Q_PROPERTY. Every other
    // field is exposed through MEMBER and is writable through the meta-object system.
    Q_GADGET
    Q_PROPERTY(qint64 pawPoints MEMBER pawPoints)
    Q_PROPERTY(qint64 lifetimePawPoints MEMBER lifetimePawPoints)
    Q_PROPERTY(qint64 currentStreak MEMBER currentStreak)
    Q_PROPERTY(QStringList ownedSkinIds MEMBER ownedSkinIds)
    Q_PROPERTY(bool hasClaimedFreeLootBox MEMBER hasClaimedFreeLootBox)
    Q_PROPERTY(QList<qint64> unlockedBonkTiers MEMBER unlockedBonkTiers)

public:
    qint64 pawPoints = 0;
    qint64 lifetimePawPoints = 0;
    qint64 currentStreak = 0;
    std::optional<Date> lastActiveDate;
    QStringList ownedSkinIds;
    std::optional<QString> equippedSkinId;
    bool hasClaimedFreeLootBox = false;
    QList<qint64> unlockedBonkTiers;

    // Defaulted equality compares every field, including element order in ownedSkinIds and
    // unlockedBonkTiers.
    friend bool operator==(const PlayerState&, const PlayerState&) = default;

    void write(JsonWriter& json) const;
    static PlayerState fromJson(const QJsonValue& value, const QString& context = QStringLiteral("PlayerState"));
};
