/*
 * Serves one WebSocket client that speaks the Phoenix channel protocol. The constructor takes
 * ownership of the socket and starts an idle timer. It routes text and binary messages through a
 * per-socket rate limit into handle, which answers heartbeats, joins and leaves topics, and passes
 * broadcast and presence events to the hub. Memberships are shared_ptrs kept in m_channels while
 * the hub holds raw pointers, so each member is passed to leave before it is dropped. On
 * disconnect, onClosed leaves every channel and schedules its own deletion.
 */
#include "RealtimeConnection.h"

#include "ClientAddress.h"
#include "Platform/Log.h"
#include "Platform/SecureRandom.h"
#include "RealtimeHub.h"

#include "WebSocketConnection.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

// Join options arrive as booleans, or as the strings "true" and "false".
bool flag(const QJsonValue& value)
{
    // Only the string "true", in any case, counts; any other string, such as "yes" or "1", is
    // false.
    if (value.isString())
        return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}

const QString realtimePrefix = QStringLiteral("realtime:");

qint64 jsonSize(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).size();
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).size();
    // Any other value is measured by its string form, so a number or boolean measures 0 bytes.
    return value.toString().toUtf8().size();
}

// Whether a part of a message's payload is at most limit bytes as JSON: the payload's own text
// says so at once when it is that small, and most are.
bool fitsIn(const PhoenixMessage& message, const QJsonValue& part, qint64 limit)
{
    // payloadJson is the text of the whole payload, and a part cannot be larger than that. For
    // example, a 300-byte payload tested against a 1024-byte limit passes without encoding the
    // part again.
    return (!message.payloadJson.isEmpty() && message.payloadJson.size() <= limit) || jsonSize(part) <= limit;
}

}

RealtimeConnection::RealtimeConnection(
    RealtimeHub& hub, WebSocketConnection* socket, PhoenixMessage::Version version, int idleTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_hub(hub)
    , m_socket(socket)
    , m_version(version)
    , m_peer(socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort()))
    , m_rate(hub.messagesPerSecond(), 1000)
{
    // Reparenting makes the socket die with this object, so the connections above cannot outlive
    // their receiver.
    m_socket->setParent(this);
    connect(m_socket, &WebSocketConnection::textMessageReceived, this, &RealtimeConnection::onText);
    connect(m_socket, &WebSocketConnection::binaryMessageReceived, this, &RealtimeConnection::onBinary);
    connect(m_socket, &WebSocketConnection::disconnected, this, &RealtimeConnection::onClosed);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->close(1000, QStringLiteral("idle")); });
    // Only incoming messages restart the timer (in onText and onBinary); what the server sends
    // does not.
    m_idle.start();
    Log::line(QStringLiteral("realtime: %1 connected (vsn %2)").arg(m_peer, version == PhoenixMessage::Version::v1 ? "1.0.0" : "2.0.0"));
}

RealtimeConnection::~RealtimeConnection()
{
    // This covers deletion without a disconnect. After onClosed, m_channels is empty, so no member
    // leaves twice.
    for (const auto& member : std::as_const(m_channels))
        m_hub.leave(member.get());
}

void RealtimeConnection::send(const PhoenixMessage& message)
{
    m_socket->sendText(message.toJson(m_version));
}

void RealtimeConnection::sendFrame(const QByteArray& frame)
{
    m_socket->sendFrame(frame);
}

bool RealtimeConnection::withinRate()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_rate.allow(now))
        return true;
    // Logs at most one line a second per connection, so a flood of messages does not flood the log
    // too.
    if (now - m_lastRateLogMs >= 1000) {
        m_lastRateLogMs = now;
        Log::line(QStringLiteral("realtime: %1 sends more than %2 messages a second; the rest are dropped")
                      .arg(m_peer)
                      .arg(m_hub.messagesPerSecond()));
    }
    return false;
}

void RealtimeConnection::onText(const QString& text)
{
    // The timer restarts even for messages that the rate limit then drops or that fail to parse.
    m_idle.start();
    if (!withinRate())
        return;
    // Text that does not parse is dropped without a reply.
    if (const std::optional<PhoenixMessage> message = PhoenixMessage::fromText(text, m_version))
        handle(*message);
}

void RealtimeConnection::onBinary(const QByteArray& frame)
{
    m_idle.start();
    // vsn 1.0.0 has no binary frames; only kind-3 broadcasts are understood in 2.0.0.
    if (m_version == PhoenixMessage::Version::v1 || !withinRate())
        return;
    if (const std::optional<PhoenixMessage> message = PhoenixMessage::fromBinary(frame))
        handle(*message);
}

void RealtimeConnection::onClosed()
{
    Log::line(QStringLiteral("realtime: %1 disconnected").arg(m_peer));
    for (const auto& member : std::as_const(m_channels))
        m_hub.leave(member.get());
    m_channels.clear();
    deleteLater();
}

void RealtimeConnection::handle(const PhoenixMessage& message)
{
    // On the "phoenix" topic only heartbeats are answered; other events there are ignored.
    if (message.topic == QLatin1String("phoenix")) {
        if (message.event == QLatin1String("heartbeat"))
            reply(message, true, {});
        return;
    }
    if (message.event == QLatin1String("phx_join"))
        return handleJoin(message);
    if (message.event == QLatin1String("phx_leave"))
        return handleLeave(message);
    // Every other event needs a joined channel for its topic.
    ChannelMember* member = channel(message.topic);
    if (!member) {
        reply(message, false, {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    if (message.event == QLatin1String("broadcast"))
        handleBroadcast(message, member);
    else if (message.event == QLatin1String("presence"))
        handlePresence(message, member);
    else if (message.event != QLatin1String("access_token"))
        reply(message, false, {{QStringLiteral("reason"), QStringLiteral("unhandled event %1").arg(message.event)}});
}

void RealtimeConnection::handleJoin(const PhoenixMessage& message)
{
    // The topic must be "realtime:" followed by at least one character.
    if (!message.topic.startsWith(realtimePrefix) || message.topic.size() == realtimePrefix.size()) {
        reply(message, false, {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    const QJsonValue token = message.payload.value(QStringLiteral("access_token"));
    // A token starting with sb_ is not checked here, and neither is a missing or non-string token.
    if (token.isString() && !token.toString().startsWith(QLatin1String("sb_")) && !m_hub.isValidToken(token.toString())) {
        reply(message, false, {{QStringLiteral("reason"), QStringLiteral("InvalidJWTToken: the access token is not valid")}});
        return;
    }
    // Joining a topic again replaces the earlier membership.
    const bool rejoin = channel(message.topic) != nullptr;
    // The cap counts only new topics, so a rejoin still passes when the connection is at the
    // limit.
    if (!rejoin && m_channels.size() >= size_t(maxChannels)) {
        reply(message, false,
            {{QStringLiteral("reason"), QStringLiteral("Too many channels on one connection (at most %1)").arg(maxChannels)}});
        return;
    }
    // The hub's refusal is checked before the old membership is closed, so a refused rejoin leaves
    // the existing one in place.
    if (const std::optional<QString> refusal = m_hub.refusesJoin(ClientAddress::key(m_socket->peerAddress()), message.topic)) {
        reply(message, false, {{QStringLiteral("reason"), *refusal}});
        return;
    }
    if (rejoin)
        closeChannel(message.topic);

    const QJsonObject config = message.payload.value(QStringLiteral("config")).toObject();
    const QJsonObject broadcast = config.value(QStringLiteral("broadcast")).toObject();
    const QJsonObject presence = config.value(QStringLiteral("presence")).toObject();
    auto member = std::make_shared<ChannelMember>();
    member->connection = this;
    member->topic = message.topic;
    // joinRef falls back to ref, then to empty; later pushes and phx_close reuse it.
    member->joinRef = message.joinRef.value_or(message.ref.value_or(QString()));
    member->broadcastSelf = flag(broadcast.value(QStringLiteral("self")));
    member->broadcastAck = flag(broadcast.value(QStringLiteral("ack")));
    member->presenceEnabled = flag(presence.value(QStringLiteral("enabled")));
    const QJsonValue key = presence.value(QStringLiteral("key"));
    // A non-empty string key is used as given and a number is formatted (42 becomes "42");
    // otherwise a random lowercase UUID gives each keyless member its own key.
    member->presenceKey = key.isString() && !key.toString().isEmpty() ? key.toString()
        : key.isDouble()                                              ? QString::number(key.toDouble())
                                                                      : SecureRandom::shared().uuidString().toLower();
    // The member is stored before the hub sees it, so the shared_ptr keeps it alive for as long as
    // the hub holds it.
    m_channels.push_back(member);
    m_hub.join(member.get());

    // The join reply goes out before presence_state, so the client learns the join succeeded
    // first.
    reply(message, true, {{QStringLiteral("postgres_changes"), QJsonArray()}});
    if (member->presenceEnabled)
        push(*member, QStringLiteral("presence_state"), m_hub.presenceState(message.topic));
}

void RealtimeConnection::handleLeave(const PhoenixMessage& message)
{
    reply(message, true, {});
    // A leave is answered ok even for a topic that was never joined.
    if (channel(message.topic))
        closeChannel(message.topic);
}

RealtimeConnection::Channels::const_iterator RealtimeConnection::findChannel(const QString& topic) const
{
    return std::find_if(m_channels.begin(), m_channels.end(), [&](const auto& member) { return member->topic == topic; });
}

ChannelMember* RealtimeConnection::channel(const QString& topic) const
{
    const auto found = findChannel(topic);
    return found == m_channels.end() ? nullptr : found->get();
}

void RealtimeConnection::closeChannel(const QString& topic)
{
    const auto found = findChannel(topic);
    // Callers check channel() first, since found is dereferenced here. The copy keeps the member
    // alive after the erase, for leave and for the phx_close fields.
    const std::shared_ptr<ChannelMember> member = *found;
    m_channels.erase(found);
    m_hub.leave(member.get());
    PhoenixMessage close;
    close.joinRef = member->joinRef;
    // phx_close carries the join reference as both join_ref and ref.
    close.ref = member->joinRef;
    close.topic = topic;
    close.event = QStringLiteral("phx_close");
    send(close);
}

void RealtimeConnection::handlePresence(const PhoenixMessage& message, ChannelMember* member)
{
    // The event name is lower-cased, so "Track" and "TRACK" also match.
    const QString event = message.payload.value(QStringLiteral("event")).toString().toLower();
    if (event == QLatin1String("track")) {
        const QJsonValue state = message.payload.value(QStringLiteral("payload"));
        // A track with no payload is allowed and tracks an empty object, since toObject of an
        // undefined value is empty.
        if (!state.isUndefined() && !state.isObject()) {
            reply(message, false, {{QStringLiteral("reason"), QStringLiteral("Presence track payload must be a map")}});
            return;
        }
        // Every member of the room receives it and the room keeps it: a name and a skin, not a file.
        if (!fitsIn(message, state, maxPresenceBytes)) {
            reply(message, false,
                {{QStringLiteral("reason"), QStringLiteral("Presence payload too large (at most %1 bytes)").arg(maxPresenceBytes)}});
            return;
        }
        reply(message, true, {});
        m_hub.track(member, state.toObject());
    } else if (event == QLatin1String("untrack")) {
        reply(message, true, {});
        m_hub.untrack(member);
    } else {
        reply(message, false, {{QStringLiteral("reason"), QStringLiteral("unknown presence event")}});
    }
}

void RealtimeConnection::handleBroadcast(const PhoenixMessage& message, ChannelMember* member)
{
    if (!message.payload.value(QStringLiteral("event")).isString()) {
        reply(message, false, {{QStringLiteral("reason"), QStringLiteral("a broadcast needs an event name")}});
        return;
    }
    // A binary broadcast is measured by its raw body; a JSON broadcast by its inner "payload"
    // part.
    const bool fits = message.binaryBody ? message.binaryBody->size() <= maxBroadcastBytes
                                         : fitsIn(message, message.payload.value(QStringLiteral("payload")), maxBroadcastBytes);
    if (!fits) {
        reply(message, false,
            {{QStringLiteral("reason"), QStringLiteral("Broadcast payload too large (at most %1 bytes)").arg(maxBroadcastBytes)}});
        return;
    }
    m_hub.broadcast(member, message);
    // An ack is sent only when the join asked for one, so a broadcast that carries a ref otherwise
    // gets no reply.
    if (member->broadcastAck)
        reply(message, true, {});
}

void RealtimeConnection::reply(const PhoenixMessage& request, bool ok, const QJsonObject& response)
{
    // A message without a ref gets no reply at all, errors included.
    if (!request.ref)
        return; // nothing to answer to
    PhoenixMessage answer;
    answer.joinRef = request.joinRef;
    answer.ref = request.ref;
    answer.topic = request.topic;
    answer.event = QStringLiteral("phx_reply");
    answer.payload
        = {{QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("error")}, {QStringLiteral("response"), response}};
    send(answer);
}

void RealtimeConnection::push(const ChannelMember& member, const QString& event, const QJsonObject& payload)
{
    PhoenixMessage message;
    message.joinRef = member.joinRef;
    message.topic = member.topic;
    message.event = event;
    message.payload = payload;
    send(message);
}
