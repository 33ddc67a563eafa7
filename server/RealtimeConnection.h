#pragma once

#include "ChannelMember.h"
#include "EventWindow.h"
#include "Platform/Realtime/PhoenixMessage.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

class RealtimeHub;
class WebSocketConnection;

// One client's WebSocket: decodes its frames, answers heartbeats, and joins, leaves, tracks and
// broadcasts on its channels through the hub. Bad frames are dropped; they never end the socket.
// What one client may ask is bounded: messages per second, channels, and the size of a presence
// and of a broadcast (the hub bounds joins per address, the socket the bytes waiting for it).
class RealtimeConnection : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxMessageBytes = 256 * 1024;
    static constexpr qint64 maxPresenceBytes = 2 * 1024;
    static constexpr qint64 maxBroadcastBytes = 64 * 1024;
    static constexpr int maxChannels = 100;

    // The socket is closed after idleTimeoutMs without a frame from the client.
    RealtimeConnection(RealtimeHub& hub, WebSocketConnection* socket, PhoenixMessage::Version version, int idleTimeoutMs, QObject* parent);
    ~RealtimeConnection() override;

    PhoenixMessage::Version version() const { return m_version; }
    // A message in this connection's protocol version.
    void send(const PhoenixMessage& message);
    // A frame made once for every member of a room.
    void sendFrame(const QByteArray& frame);

private:
    void onText(const QString& text);
    void onBinary(const QByteArray& frame);
    // Counts one message against the rate; false when it is to be dropped.
    bool withinRate();
    void onClosed();
    void handle(const PhoenixMessage& message);
    void handleJoin(const PhoenixMessage& message);
    void handleLeave(const PhoenixMessage& message);
    void handlePresence(const PhoenixMessage& message, ChannelMember* member);
    void handleBroadcast(const PhoenixMessage& message, ChannelMember* member);
    void reply(const PhoenixMessage& request, bool ok, const QJsonObject& response);
    void push(const ChannelMember& member, const QString& event, const QJsonObject& payload);
    void closeChannel(const QString& topic);
    using Channels = std::vector<std::shared_ptr<ChannelMember>>;
    Channels::const_iterator findChannel(const QString& topic) const;
    // The membership of topic on this connection, or null.
    ChannelMember* channel(const QString& topic) const;

    RealtimeHub& m_hub;
    WebSocketConnection* m_socket;
    PhoenixMessage::Version m_version;
    QString m_peer;
    // The topics joined, few per connection (at most maxChannels): a list searched in order costs
    // a fraction of a hash's first block, which every idle member would carry.
    Channels m_channels;
    QTimer m_idle;
    EventWindow m_rate;
    qint64 m_lastRateLogMs = 0;
};
