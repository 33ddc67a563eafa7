#pragma once

#include "Models/SkinRemoteURLs.h"
#include "Models/WumpetsEvent.h"

#include <optional>

// A member of the current room as this application sees it; its id is its identity.
struct RoomPlayer {
    QString id;
    QString name;
    QString skin;
    std::optional<SkinRemoteURLs> skinURLs;
    std::optional<QString> hatURL;
    WumpetsEvent lastEvent = WumpetsEvent::idle;

    friend bool operator==(const RoomPlayer& a, const RoomPlayer& b) { return a.id == b.id; }
};
