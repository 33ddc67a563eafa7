#pragma once

#include "Models/WumpetsEvent.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// A tap as a room member broadcasts it: who, under which name and skin, and which paw.
struct TapBroadcast {
    QString playerId;
    QString playerName;
    QString skin;
    WumpetsEvent event = WumpetsEvent::idle;

    friend bool operator==(const TapBroadcast&, const TapBroadcast&) = default;

    QJsonObject toJson() const;
    // Nothing unless every field is there with its type and the event is one we know.
    static std::optional<TapBroadcast> fromPayload(const QJsonObject& payload);
};
