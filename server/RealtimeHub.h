#pragma once

#include "ChannelMember.h"
#include "Platform/Realtime/PhoenixMessage.h"
#include "RateLimiter.h"

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <memory>

class WebSocketConnection;

// The rooms: which connection is in which channel topic, the presence state of each topic, and
// the fan-out of broadcasts and presence changes to every member.
class RealtimeHub : public QObject {
    Q_OBJECT
public:
    struct JoinRates {
        int perAddress = 20;
        // From all addresses together, of topics nobody is in: many addresses cannot walk the
        // room codes either.
        int newRooms = 50;
        // How long an address refused a room nobody is in is refused every join.
        qint64 pauseMs = 60'000;
    };
    RealtimeHub(QByteArray secret, int idleTimeoutMs, JoinRates joinRates, int messagesPerSecond, QObject* parent = nullptr);
    ~RealtimeHub() override;

    // Takes over an upgraded socket that asked for the given protocol version.
    void accept(WebSocketConnection* socket, PhoenixMessage::Version version);
    bool isValidToken(const QString& token) const;
    // Joins are counted per client address (ClientAddress::key), and joins of rooms nobody is in
    // for the whole server, so that no one can walk through every room code, however many
    // addresses they have. The refusal's reason, or nothing.
    std::optional<QString> refusesJoin(const QString& address, const QString& topic);
    // What one socket may send in a second; the rest is dropped.
    int messagesPerSecond() const { return m_messagesPerSecond; }

    void join(ChannelMember* member);
    // Removes the member; a tracked presence leaves with it.
    void leave(ChannelMember* member);
    QJsonObject presenceState(const QString& topic) const;
    void track(ChannelMember* member, const QJsonObject& state);
    void untrack(ChannelMember* member);
    void broadcast(const ChannelMember* sender, const PhoenixMessage& message);

private:
    void sendDiff(const QString& topic, const QJsonObject& joins, const QJsonObject& leaves);

    QByteArray m_secret;
    int m_idleTimeoutMs;
    RateLimiter m_joins;
    RateLimiter m_newRooms;
    RateLimiter m_pausedAddresses;
    qint64 m_lastNewRoomRefusalLogMs = 0;
    int m_messagesPerSecond;
    QHash<QString, QList<ChannelMember*>> m_topics;
};
