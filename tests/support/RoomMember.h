/*
 * Builds one room participant from real components. Members are constructed in declaration order,
 * which this relies on: names and skins read world's store, and manager takes client, skins and
 * names. Those must all exist before it, so reordering the fields would hand manager unbuilt
 * objects.
 */
#pragma once

#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "SkinWorld.h"

#include <QList>
#include <QPair>

// One player of a room: its own store, skins, name and realtime connection to the backend.
class RoomMember {
public:
    RoomMember(const QString& backendURL, const QByteArray& anonKey, const QString& name)
        : world(backendURL, anonKey)
        , client(backendURL, QString::fromUtf8(anonKey))
        , names(world.store.preferences(), SecureRandom::shared())
        , skins(world.launchSkinManager())
        , manager(client, world.store.preferences(), skins, names, SecureRandom::shared())
    {
        names.setPlayerName(name);
        // Remote events are appended in arrival order, paired with the sender's id.
        manager.onRemoteEvent = [this](const QString& id, WumpetsEvent event) { events.append({id, event}); };
    }

    // Returns nullptr when no listed player has this id.
    const RoomPlayer* player(const QString& id) const
    {
        for (const RoomPlayer& p : manager.players())
            if (p.id == id)
                return &p;
        return nullptr;
    }

    SkinWorld world;
    RealtimeClient client;
    PlayerNameManager names;
    SkinManager& skins;
    RealtimeManager manager;
    QList<QPair<QString, WumpetsEvent>> events;
};
