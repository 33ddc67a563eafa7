#pragma once

#include "Models/RoomPlayer.h"

// A member of a room as the realtime manager lists one, idle.
inline RoomPlayer member(const QString& id, const QString& name, const QString& skin = "cat", std::optional<QString> hat = std::nullopt)
{
    return RoomPlayer{id, name, skin, std::nullopt, hat, WumpetsEvent::idle};
}
