/*
 * Keeps the rooms: m_topics maps each topic to the ChannelMember pointers in it, and each presence
 * change or broadcast fans out from there to the members' connections. refusesJoin gates joins
 * with a per-address rate, a server-wide rate for topics nobody is in, and a pause for addresses
 * refused such a topic. Presence lives on the members (tracked, meta, presenceKey), and track,
 * untrack and leave turn each change into a presence_diff of joins and leaves.
 */
#include "RealtimeHub.h"

#include "Jwt.h"
#include "Platform/Log.h"
#include "Platform/SecureRandom.h"
#include "RealtimeConnection.h"

#include "WebSocketConnection.h"
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Sixteen random bytes are drawn and the first twelve are base64url-encoded, so the ref is 16
// characters with no padding, since 12 is a multiple of 3.
QString newPhxRef()
{
    QByteArray bytes;
    for (int i = 0; i < 2; ++i) {
        const quint64 bits = SecureRandom::shared().next64();
        bytes.append(reinterpret_cast<const char*>(&bits), sizeof bits);
    }
    return QString::fromLatin1(bytes.left(12).toBase64(QByteArray::Base64UrlEncoding));
}

QJsonObject entry(const QString& key, const QJsonObject& meta)
{
    return {{key, QJsonObject{{QStringLiteral("metas"), QJsonArray{meta}}}}};
}

}

// The join and new-room limiters are given 1000 ms, so they are rates per second, while the pause
// limiter gets a count of 1 and the pause length.
RealtimeHub::RealtimeHub(QByteArray secret, int idleTimeoutMs, JoinRates joinRates, int messagesPerSecond, QObject* parent)
    : QObject(parent)
    , m_secret(std::move(secret))
    , m_idleTimeoutMs(idleTimeoutMs)
    , m_joins(joinRates.perAddress, 1000)
    , m_newRooms(joinRates.newRooms, 1000)
    , m_pausedAddresses(1, joinRates.pauseMs)
    , m_messagesPerSecond(messagesPerSecond)
{
}

std::optional<QString> RealtimeHub::refusesJoin(const QString& address, const QString& topic)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!m_joins.allow(address, now))
        return QStringLiteral("Too many joins from this address; try again in a moment");
    // A refusal that only rooms nobody is in get would tell a walker which codes are taken. So an
    // address refused for a new room is refused every join for a while: each address learns one
    // code's fate per pause beyond what the server-wide rate lets through.
    const QString paused = QStringLiteral("Too many new rooms on this server; try again in a minute");
    if (m_pausedAddresses.isBlocked(address, now))
        return paused;
    // Only a topic nobody is in draws on m_newRooms, and every address shares its one empty key;
    // the || stops before allow() for an occupied topic, so those joins spend none of that budget.
    if (m_topics.contains(topic) || m_newRooms.allow(QString(), now))
        return std::nullopt;
    m_pausedAddresses.recordFailure(address, now);
    if (now - m_lastNewRoomRefusalLogMs >= 1000) {
        m_lastNewRoomRefusalLogMs = now;
        Log::line(QStringLiteral("realtime: joins of rooms nobody is in are past the server's rate; refusing them for a moment"));
    }
    return paused;
}

RealtimeHub::~RealtimeHub()
{
    // Connections leave their channels as they go, so they must go while the rooms still exist.
    qDeleteAll(findChildren<RealtimeConnection*>(QString(), Qt::FindDirectChildrenOnly));
}

void RealtimeHub::accept(WebSocketConnection* socket, PhoenixMessage::Version version)
{
    new RealtimeConnection(*this, socket, version, m_idleTimeoutMs, this);
}

bool RealtimeHub::isValidToken(const QString& token) const
{
    return Jwt::verify(token.toUtf8(), m_secret, QDateTime::currentSecsSinceEpoch()).has_value();
}

void RealtimeHub::join(ChannelMember* member)
{
    // The topic's list is created by its first member, and leave erases it when the last one goes,
    // which is what makes refusesJoin treat the topic as new again.
    m_topics[member->topic].append(member);
}

void RealtimeHub::leave(ChannelMember* member)
{
    auto it = m_topics.find(member->topic);
    if (it == m_topics.end())
        return;
    it->removeOne(member);
    if (it->isEmpty())
        m_topics.erase(it);
    // The member is already out of the list, so the leave diff reaches only the others; if it was
    // the last member the topic is gone and nobody is sent anything.
    if (member->tracked) {
        member->tracked.reset();
        sendDiff(member->topic, {}, entry(member->presenceKey, member->meta));
    }
}

QJsonObject RealtimeHub::presenceState(const QString& topic) const
{
    QJsonObject state;
    for (const ChannelMember* member : m_topics.value(topic)) {
        if (!member->tracked)
            continue;
        // Members sharing a presenceKey are merged: two tracked members under key "u1" give {"u1":
        // {"metas": [metaA, metaB]}}, in the order they joined.
        QJsonObject keyEntry = state.value(member->presenceKey).toObject();
        QJsonArray metas = keyEntry.value(QStringLiteral("metas")).toArray();
        metas.append(member->meta);
        keyEntry.insert(QStringLiteral("metas"), metas);
        state.insert(member->presenceKey, keyEntry);
    }
    return state;
}

void RealtimeHub::track(ChannelMember* member, const QJsonObject& state)
{
    if (member->tracked == state)
        return; // the same presence again changes nothing
    QJsonObject meta = state;
    meta.insert(QStringLiteral("phx_ref"), newPhxRef());
    QJsonObject leaves;
    if (member->tracked) {
        // An update: the old entry leaves and the new one joins under the same key, in one diff.
        meta.insert(QStringLiteral("phx_ref_prev"), member->meta.value(QStringLiteral("phx_ref")));
        // For example, a member tracked with ref A that tracks a new state gets a fresh ref B with
        // phx_ref_prev A, and the diff lists the A meta under leaves and the B meta under joins.
        leaves = entry(member->presenceKey, member->meta);
    }
    member->tracked = state;
    member->meta = meta;
    // The member is still in the topic, so this diff also goes to its own connection.
    sendDiff(member->topic, entry(member->presenceKey, meta), leaves);
}

void RealtimeHub::untrack(ChannelMember* member)
{
    if (!member->tracked)
        return;
    member->tracked.reset();
    sendDiff(member->topic, {}, entry(member->presenceKey, member->meta));
}

void RealtimeHub::sendDiff(const QString& topic, const QJsonObject& joins, const QJsonObject& leaves)
{
    PhoenixMessage diff;
    diff.topic = topic;
    diff.event = QStringLiteral("presence_diff");
    diff.payload = {{QStringLiteral("joins"), joins}, {QStringLiteral("leaves"), leaves}};
    const QByteArray frames[] = {WebSocketConnection::frame(WebSocketConnection::Opcode::text, diff.toJson(PhoenixMessage::Version::v1)),
        WebSocketConnection::frame(WebSocketConnection::Opcode::text, diff.toJson(PhoenixMessage::Version::v2))};
    for (const ChannelMember* member : m_topics.value(topic))
        member->connection->sendFrame(frames[int(member->connection->version())]);
}

void RealtimeHub::broadcast(const ChannelMember* sender, const PhoenixMessage& message)
{
    PhoenixMessage delivery;
    delivery.topic = message.topic;
    delivery.event = QStringLiteral("broadcast");
    delivery.payload = message.payload;
    delivery.payloadJson = message.payloadJson;
    // Each form is made once, however many members receive it.
    using Opcode = WebSocketConnection::Opcode;
    std::optional<QByteArray> v1Text, v2Text, v2Frame;
    const QList<ChannelMember*> members = m_topics.value(message.topic);
    for (const ChannelMember* member : members) {
        if (member == sender && !sender->broadcastSelf)
            continue;
        RealtimeConnection* connection = member->connection;
        // A v2 member gets a binary frame when the message came in binary: the raw binaryBody if
        // there was one, otherwise the inner payload as compact JSON, with the last argument
        // telling userBroadcastFrame which of the two it is.
        if (connection->version() == PhoenixMessage::Version::v2 && message.fromBinaryFrame) {
            if (!v2Frame) {
                const QJsonValue body = message.payload.value(QStringLiteral("payload"));
                const QByteArray bytes = message.binaryBody ? *message.binaryBody
                    : body.isArray()                        ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
                v2Frame = WebSocketConnection::frame(Opcode::binary,
                    PhoenixMessage::userBroadcastFrame(
                        message.topic, message.payload.value(QStringLiteral("event")).toString(), bytes, !message.binaryBody));
            }
            connection->sendFrame(*v2Frame);
        } else if (connection->version() == PhoenixMessage::Version::v2) {
            if (!v2Text)
                v2Text = WebSocketConnection::frame(Opcode::text, delivery.toJson(PhoenixMessage::Version::v2));
            connection->sendFrame(*v2Text);
        } else if (!message.binaryBody) {
            if (!v1Text)
                v1Text = WebSocketConnection::frame(Opcode::text, delivery.toJson(PhoenixMessage::Version::v1));
            connection->sendFrame(*v1Text);
        }
    }
}
