#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class RealtimeConnection;

// One connection's membership of one channel topic, with the options of its join and its presence.
struct ChannelMember {
    RealtimeConnection* connection = nullptr;
    QString topic;
    QString joinRef;
    bool broadcastSelf = false;
    bool broadcastAck = false;
    bool presenceEnabled = false;
    QString presenceKey;
    // What the member tracked, and the meta sent for it (the same plus phx_ref, phx_ref_prev).
    std::optional<QJsonObject> tracked;
    QJsonObject meta;
};
