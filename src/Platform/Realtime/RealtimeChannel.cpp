/*
 * Runs one channel's lifecycle over a RealtimeClient. subscribe connects, sends phx_join and waits
 * for the matching phx_reply. handle routes each incoming event by name to the join reply, the
 * presence table or a per-event broadcast stream. m_wanted and m_rejoins decide whether
 * connectionRestored sends a fresh join after connectionLost, and a tracked presence state is
 * pushed again after each successful join. Streams are created on first request and finished on
 * unsubscribe or destruction.
 */
#include "Platform/Realtime/RealtimeChannel.h"

#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/Realtime/RealtimeClient.h"

#include <QJsonArray>
#include <QPointer>

RealtimeChannel::RealtimeChannel(RealtimeClient& client, QString topic, Options options, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_topic(std::move(topic))
    , m_options(std::move(options))
{
}

std::shared_ptr<RealtimeStream<PresenceChange>> RealtimeChannel::presenceChanges()
{
    if (!m_presenceStream)
        m_presenceStream = std::make_shared<RealtimeStream<PresenceChange>>();
    return m_presenceStream;
}

std::shared_ptr<RealtimeStream<QJsonObject>> RealtimeChannel::broadcasts(const QString& event)
{
    auto& stream = m_broadcastStreams[event];
    if (!stream)
        stream = std::make_shared<RealtimeStream<QJsonObject>>();
    return stream;
}

QCoro::Task<void> RealtimeChannel::subscribe()
{
    // The coroutine may resume after the channel has been deleted, so each resume checks self
    // before touching members.
    QPointer<RealtimeChannel> self(this);
    // Marks the channel as wanted: connectionLost uses this to recognise a join in flight, and
    // each failure below clears it again.
    m_wanted = true;
    try {
        co_await m_client.ensureConnected();
    } catch (const Error&) {
        if (self)
            m_wanted = false;
        throw;
    }
    if (!self)
        throw Error(QStringLiteral("The channel was closed while subscribing"));
    sendJoin();
    // Completes when handle or connectionLost sets the reply, or with nothing after joinTimeoutMs.
    const std::optional<QJsonObject> reply = co_await AsyncValue<QJsonObject>::wait(m_joinReply, joinTimeoutMs);
    if (!self)
        throw Error(QStringLiteral("The channel was closed while subscribing"));
    if (reply && reply->value(QStringLiteral("status")).toString() == QLatin1String("ok"))
        co_return;
    m_wanted = false;
    if (!reply)
        throw Error(QStringLiteral("Joining %1 timed out").arg(m_topic));
    const QJsonObject response = reply->value(QStringLiteral("response")).toObject();
    QStringList reasons;
    for (const QJsonValue& value : response)
        reasons.append(value.isString() ? value.toString() : QString());
    // An empty reply comes from connectionLost, so the client's last error explains it. Otherwise
    // the string values of response are joined, so {"reason":"denied"} gives denied.
    throw Error(reply->isEmpty() ? QStringLiteral("The connection closed while joining %1: %2").arg(m_topic, m_client.m_lastError)
                                 : reasons.join(QStringLiteral(", ")));
}

void RealtimeChannel::sendJoin()
{
    // Each join gets a fresh AsyncValue to wait on, and the ref that push returns is what handle
    // matches replies against.
    m_joinReply = std::make_shared<AsyncValue<QJsonObject>>();
    const QJsonObject config{
        {QStringLiteral("broadcast"),
            QJsonObject{{QStringLiteral("ack"), m_options.broadcastAck}, {QStringLiteral("self"), m_options.broadcastSelf}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), m_options.presenceKey}, {QStringLiteral("enabled"), true}}},
        {QStringLiteral("postgres_changes"), QJsonArray()},
        {QStringLiteral("private"), false},
    };
    m_joinRef = m_client.push(m_topic, QStringLiteral("phx_join"),
        {{QStringLiteral("config"), config}, {QStringLiteral("access_token"), m_client.m_anonKey}}, {}, true);
}

void RealtimeChannel::handle(const QString& event, const std::optional<QString>& ref, const QJsonObject& payload)
{
    if (event == QLatin1String("phx_reply")) {
        // Replies to broadcasts and presence pushes carry other refs and are ignored.
        if (ref != m_joinRef)
            return;
        const bool ok = payload.value(QStringLiteral("status")).toString() == QLatin1String("ok");
        // m_rejoins turns true after the first successful join while the channel is wanted, and
        // stays true until unsubscribe.
        m_rejoins = m_rejoins || (ok && m_wanted);
        // After a rejoin the presence must be tracked again: the service forgot it with the old socket.
        if (ok && m_trackedState)
            m_client.push(m_topic, QStringLiteral("presence"),
                {{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("track")},
                    {QStringLiteral("payload"), *m_trackedState}},
                m_joinRef);
        setJoined(ok);
        m_joinReply->set(payload);
    } else if (event == QLatin1String("presence_state")) {
        publish(m_presence.applyState(payload));
    } else if (event == QLatin1String("presence_diff")) {
        publish(
            m_presence.applyDiff(payload.value(QStringLiteral("joins")).toObject(), payload.value(QStringLiteral("leaves")).toObject()));
    } else if (event == QLatin1String("broadcast")) {
        // The rate is checked before any stream lookup, so broadcasts for events no one listens to
        // still count toward the limit.
        if (!withinBroadcastRate())
            return;
        const QString name = payload.value(QStringLiteral("event")).toString();
        // Broadcasts for events without a stream are discarded; the whole payload, including type
        // and event, is pushed.
        if (const auto stream = m_broadcastStreams.value(name))
            stream->push(payload);
    } else if (event == QLatin1String("phx_close") && ref == m_joinRef) {
        setJoined(false);
    }
}

bool RealtimeChannel::withinBroadcastRate()
{
    // The limit works in fixed one-second windows. Were the maximum 100, the 101st broadcast in a
    // window would be dropped, and the number dropped is logged when the first broadcast after
    // that window arrives.
    if (!m_broadcastSecond.isValid() || m_broadcastSecond.elapsed() >= 1000) {
        if (m_broadcastsDropped > 0)
            Log::line(QStringLiteral("[RECEIVE] Dropped %1 broadcasts on %2: more than %3 arrived in a second")
                          .arg(m_broadcastsDropped)
                          .arg(Log::escaped(m_topic))
                          .arg(maxBroadcastsPerSecond));
        m_broadcastSecond.start();
        m_broadcastsThisSecond = m_broadcastsDropped = 0;
    }
    if (++m_broadcastsThisSecond <= maxBroadcastsPerSecond)
        return true;
    ++m_broadcastsDropped;
    return false;
}

void RealtimeChannel::publish(PresenceChange change)
{
    // Nothing is pushed until someone has asked for presence changes, and empty changes are
    // skipped.
    if (m_presenceStream && (!change.joins.isEmpty() || !change.leaves.isEmpty()))
        m_presenceStream->push(std::move(change));
}

void RealtimeChannel::track(const QJsonObject& state)
{
    // The state is stored even while not joined, so the next successful join sends it.
    m_trackedState = state;
    if (m_joined)
        m_client.push(m_topic, QStringLiteral("presence"),
            {{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("track")},
                {QStringLiteral("payload"), state}},
            m_joinRef);
}

void RealtimeChannel::untrack()
{
    // Clearing the stored state stops later rejoins from tracking it again.
    m_trackedState.reset();
    if (m_joined)
        m_client.push(m_topic, QStringLiteral("presence"),
            {{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("untrack")}}, m_joinRef);
}

RealtimeChannel::~RealtimeChannel()
{
    // Finishing the streams lets their consumers end when the channel goes away.
    finishStreams();
}

void RealtimeChannel::finishStreams()
{
    if (m_presenceStream)
        m_presenceStream->finish();
    for (const auto& stream : std::as_const(m_broadcastStreams))
        stream->finish();
}

void RealtimeChannel::unsubscribe()
{
    // phx_leave is sent only when it can be delivered; the flags below are cleared regardless, so
    // no later reconnect rejoins.
    if (m_joined && m_client.isConnected())
        m_client.push(m_topic, QStringLiteral("phx_leave"), {}, m_joinRef);
    m_wanted = false;
    m_rejoins = false;
    setJoined(false);
    finishStreams();
    m_client.forget(this);
    deleteLater(); // a left channel is never used again
}

bool RealtimeChannel::sendBroadcast(const QString& event, const QJsonObject& payload)
{
    // Nothing is queued while the channel is not joined or the client is disconnected; false tells
    // the caller the broadcast was not sent.
    if (!m_joined || !m_client.isConnected())
        return false;
    m_client.push(m_topic, QStringLiteral("broadcast"),
        {{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), event}, {QStringLiteral("payload"), payload}},
        m_joinRef);
    return true;
}

void RealtimeChannel::connectionLost()
{
    // A join still in flight gets an empty reply, so subscribe fails at once with the connection
    // error instead of waiting out joinTimeoutMs.
    const bool wasJoining = m_wanted && !m_joined;
    setJoined(false);
    if (wasJoining && m_joinReply)
        m_joinReply->set({});
}

void RealtimeChannel::connectionRestored()
{
    // Only a channel that has joined successfully and has not been unsubscribed sends a new join.
    if (m_wanted && m_rejoins)
        sendJoin();
}

void RealtimeChannel::setJoined(bool joined)
{
    // joinedChanged is emitted only when the value actually changes.
    if (m_joined == joined)
        return;
    m_joined = joined;
    Q_EMIT joinedChanged(joined);
}
