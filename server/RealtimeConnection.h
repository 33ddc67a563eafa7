#pragma once

#include "ChannelMember.h"
#include "PhoenixMessage.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

class QWebSocket;
class RealtimeHub;

// One client's WebSocket: decodes its frames, answers heartbeats, and joins, leaves, tracks and
// broadcasts on its channels through the hub. Bad frames are dropped; they never end the socket.
class RealtimeConnection : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxMessageBytes = 256 * 1024;

    // The socket is closed after idleTimeoutMs without a frame from the client.
    RealtimeConnection(RealtimeHub& hub, QWebSocket* socket, PhoenixMessage::Version version, int idleTimeoutMs, QObject* parent);
    ~RealtimeConnection() override;

    PhoenixMessage::Version version() const { return m_version; }
    void sendText(const QString& text);
    void sendBinary(const QByteArray& frame);

private:
    void onText(const QString& text);
    void onBinary(const QByteArray& frame);
    void onClosed();
    void handle(const PhoenixMessage& message);
    void handleJoin(const PhoenixMessage& message);
    void handleLeave(const PhoenixMessage& message);
    void handlePresence(const PhoenixMessage& message, ChannelMember* member);
    void handleBroadcast(const PhoenixMessage& message, ChannelMember* member);
    void reply(const PhoenixMessage& request, bool ok, const QJsonObject& response);
    void push(const ChannelMember& member, const QString& event, const QJsonObject& payload);
    void closeChannel(const QString& topic);

    RealtimeHub& m_hub;
    QWebSocket* m_socket;
    PhoenixMessage::Version m_version;
    QString m_peer;
    QHash<QString, std::shared_ptr<ChannelMember>> m_channels;
    QTimer m_idle;
};
