#pragma once

#include "Models/SkinRemoteURLs.h"

#include <optional>

// What a player publishes as its presence in a room.
struct PlayerPresence {
    QString id;
    QString name;
    QString skin;
    std::optional<SkinRemoteURLs> skinURLs;
    std::optional<QString> hatURL;

    friend bool operator==(const PlayerPresence&, const PlayerPresence&) = default;

    QJsonObject toJsonObject() const;
    // Throws DecodingError when id, name or skin is missing or a member has the wrong type.
    static PlayerPresence fromJson(const QJsonValue& value, const QString& context = QStringLiteral("PlayerPresence"));
};
