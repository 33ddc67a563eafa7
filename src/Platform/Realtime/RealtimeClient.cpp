/*
 * Runs one socket for every channel. channel() registers channels by topic, push() numbers and
 * sends their messages, and onText() hands each reply to the channel with that topic, keeping
 * heartbeat answers for itself. connectSocket() opens the socket and the connected handler
 * resolves m_connectionAttempt with an empty reason before restoring the channels;
 * onDisconnected() resolves it with the reason, tells every channel, and schedules a reconnect
 * when any channel is still wanted. ensureConnected() just awaits that shared attempt, so several
 * callers wait on one opening.
 */
#include "Platform/Realtime/RealtimeClient.h"

#include "Platform/Error.h"
#include "Platform/Realtime/PhoenixMessage.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

QUrl socketUrl(const QString& backendURL, const QString& anonKey)
{
    QUrl url(backendURL);
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(anonKey)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

}

RealtimeClient::RealtimeClient(const QString& backendURL, const QString& anonKey, QObject* parent)
    : QObject(parent)
    , m_url(socketUrl(backendURL, anonKey))
    , m_anonKey(anonKey)
{
    m_heartbeat.setInterval(heartbeatIntervalMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::heartbeat);
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeClient::connectSocket);
    m_stable.setSingleShot(true);
    m_stable.setInterval(stableConnectionMs);
    // Once a connection has lasted the stable interval, the next drop starts again from the first
    // reconnect delay.
    connect(&m_stable, &QTimer::timeout, this, [this] { m_reconnectAttempt = 0; });
}

// Every use of the socket goes through here, and the signal connections are made once, together
// with the socket.
RealtimeSocket& RealtimeClient::socket()
{
    // Made at the first connection: a player who never joins a room pays nothing for it.
    if (m_socket)
        return *m_socket;
    m_socket = RealtimeSocket::forUrl(m_url);
    RealtimeSocket* socket = m_socket.get();
    connect(socket, &RealtimeSocket::textMessageReceived, this, &RealtimeClient::onText);
    connect(socket, &RealtimeSocket::disconnected, this, &RealtimeClient::onDisconnected);
    // abort() may already lead to onDisconnected(), which clears m_connecting; the second check
    // keeps the disconnect from being handled twice.
    connect(socket, &RealtimeSocket::failed, this, [this, socket](const QString& reason) {
        m_lastError = reason;
        // A refused handshake (401 and the like) leaves the socket "connecting" for good.
        if (m_connecting) {
            socket->abort();
            if (m_connecting)
                onDisconnected();
        }
    });
    // Clearing the pending heartbeat first makes the first tick send a fresh one. The attempt
    // resolves with an empty reason (success) before the channels rejoin.
    connect(socket, &RealtimeSocket::connected, this, [this] {
        m_connecting = false;
        m_stable.start();
        m_pendingHeartbeat.reset();
        m_heartbeat.start();
        m_connectionAttempt->set(QString());
        for (RealtimeChannel* channel : std::as_const(m_channels))
            channel->connectionRestored();
    });
    return *socket;
}

RealtimeClient::~RealtimeClient()
{
    if (m_socket) {
        // Cutting the signals first keeps the abort's disconnect from running onDisconnected() on
        // a client being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool RealtimeClient::isConnected() const
{
    return m_socket && m_socket->isConnected();
}

// An empty list of delays means scheduleReconnect() never reconnects.
void RealtimeClient::setTimings(int heartbeatMs, QList<int> reconnectDelaysMs, int stableMs)
{
    m_heartbeat.setInterval(heartbeatMs);
    m_stable.setInterval(stableMs);
    m_reconnectDelaysMs = std::move(reconnectDelaysMs);
}

RealtimeChannel* RealtimeClient::channel(const QString& name, const RealtimeChannel::Options& options)
{
    const QString topic = QStringLiteral("realtime:") + name;
    // The new channel replaces any earlier one for the same topic. The earlier one is unsubscribed
    // before the insert, so the map ends up pointing at the new channel.
    auto* created = new RealtimeChannel(*this, topic, options, this);
    if (RealtimeChannel* previous = m_channels.value(topic))
        previous->unsubscribe();
    m_channels.insert(topic, created);
    return created;
}

void RealtimeClient::forget(RealtimeChannel* channel)
{
    // Only the channel currently registered is removed, so an old channel replaced by channel()
    // cannot remove its successor.
    if (m_channels.value(channel->topic()) == channel)
        m_channels.remove(channel->topic());
}

QString RealtimeClient::push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& joinRef, bool isJoin)
{
    // Refs count 1, 2, 3 … across all topics. A join uses its own ref as join_ref (ref "1",
    // join_ref "1"), and an empty joinRef sends no join_ref at all, as for the heartbeat.
    const QString ref = QString::number(++m_ref);
    PhoenixMessage message;
    message.joinRef = isJoin ? std::optional<QString>(ref) : joinRef.isEmpty() ? std::nullopt : std::optional<QString>(joinRef);
    message.ref = ref;
    message.topic = topic;
    message.event = event;
    message.payload = payload;
    socket().sendTextMessage(message.toText(PhoenixMessage::Version::v1, PhoenixMessage::Sender::client));
    return ref;
}

QCoro::Task<void> RealtimeClient::ensureConnected()
{
    if (isConnected())
        co_return;
    if (!m_connecting)
        connectSocket();
    // nullopt means 15 s passed with no end to the attempt, an empty string means the socket
    // opened, and anything else is the reason it failed.
    const std::optional<QString> failure = co_await AsyncValue<QString>::wait(m_connectionAttempt, 15'000);
    if (!failure)
        throw Error(QStringLiteral("Could not connect to the realtime service: no answer"));
    if (!failure->isEmpty())
        throw Error(QStringLiteral("Could not connect to the realtime service: ") + *failure);
}

void RealtimeClient::connectSocket()
{
    if (m_connecting || isConnected())
        return;
    m_connecting = true;
    // Each attempt gets a fresh value, and the old error is cleared so a reason from an earlier
    // attempt is never reported for this one.
    m_connectionAttempt = std::make_shared<AsyncValue<QString>>();
    m_lastError.clear();
    socket().open(m_url);
}

void RealtimeClient::onText(const QString& text)
{
    const std::optional<PhoenixMessage> message = PhoenixMessage::fromText(text, PhoenixMessage::Version::v1);
    if (!message)
        return; // not a message of the protocol: nothing of it is taken
    if (message->topic == QLatin1String("phoenix")) {
        // Only the answer to the latest heartbeat counts; a ref that does not match leaves it
        // pending.
        if (message->ref && message->ref == m_pendingHeartbeat)
            m_pendingHeartbeat.reset();
        return;
    }
    // Messages for a topic with no registered channel are dropped.
    if (RealtimeChannel* channel = m_channels.value(message->topic))
        channel->handle(message->event, message->ref, message->payload);
}

void RealtimeClient::onDisconnected()
{
    m_heartbeat.stop();
    m_stable.stop();
    m_pendingHeartbeat.reset();
    // The socket may say disconnected before it reports its error: ask it for the reason.
    if (m_lastError.isEmpty())
        m_lastError = socket().problem();
    if (m_lastError.isEmpty())
        m_lastError = QStringLiteral("the connection was closed");
    if (m_connecting) {
        m_connecting = false;
        m_connectionAttempt->set(m_lastError);
    }
    bool wanted = false;
    for (RealtimeChannel* channel : std::as_const(m_channels)) {
        channel->connectionLost();
        wanted = wanted || channel->m_wanted;
    }
    // With no channel still wanted, the client stays disconnected until the next connectSocket().
    if (wanted)
        scheduleReconnect();
}

void RealtimeClient::heartbeat()
{
    if (m_pendingHeartbeat) {
        // No answer within a whole interval: the connection is dead even if the socket says otherwise.
        socket().abort();
        return;
    }
    m_pendingHeartbeat = push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {}, {});
}

void RealtimeClient::scheduleReconnect()
{
    if (m_reconnect.isActive() || m_reconnectDelaysMs.isEmpty())
        return;
    // With the default delays, attempts 0 to 3 wait 1000, 2000, 5000 and 10000 ms. Attempt 4 and
    // every one after it falls back to the last delay, 10000 ms. A reconnect already pending is
    // left as it is.
    const int delay = m_reconnectDelaysMs.value(m_reconnectAttempt, m_reconnectDelaysMs.last());
    ++m_reconnectAttempt;
    m_reconnect.start(delay);
}
