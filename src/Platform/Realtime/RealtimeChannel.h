#pragma once

#include "Platform/Realtime/AsyncValue.h"
#include "Platform/Realtime/PresenceChange.h"
#include "Platform/Realtime/PresenceTable.h"
#include "Platform/Realtime/RealtimeStream.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <memory>
#include <optional>

class RealtimeClient;

// One channel ("realtime:<name>") of the realtime service. Streams are taken before subscribing
// and end when the channel is unsubscribed. After a lost connection the client rejoins the
// channel and tracks its last presence again.
class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool broadcastSelf = false;
        bool broadcastAck = false;
        QString presenceKey;
    };

    static constexpr int joinTimeoutMs = 10'000;
    // Broadcasts past this many in a second are dropped, with a line a second saying how many:
    // far more than a room's taps, and a flood costs no more than this.
    static constexpr int maxBroadcastsPerSecond = 1000;
    // A channel that goes with its client, never unsubscribed, still ends its readers' loops.
    ~RealtimeChannel() override;

    const QString& topic() const { return m_topic; }

    std::shared_ptr<RealtimeStream<PresenceChange>> presenceChanges();
    // The envelope objects ({"type","event","payload"}) of broadcasts with this event name.
    std::shared_ptr<RealtimeStream<QJsonObject>> broadcasts(const QString& event);

    // Fails with the service's reason, or when no answer comes within 10 s.
    QCoro::Task<void> subscribe();
    void track(const QJsonObject& state);
    void untrack();
    // Leaves the channel and ends its streams; the channel then deletes itself.
    void unsubscribe();
    // False when the channel is not joined; nothing is queued for later.
    bool sendBroadcast(const QString& event, const QJsonObject& payload);

Q_SIGNALS:
    // The channel joined, or stopped being joined (a lost connection, a refused rejoin, a close).
    void joinedChanged(bool joined);

private:
    void finishStreams();
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient& client, QString topic, Options options, QObject* parent);

    void sendJoin();
    void handle(const QString& event, const std::optional<QString>& ref, const QJsonObject& payload);
    void publish(PresenceChange change);
    // Counts a broadcast against the rate; false when it is to be dropped.
    bool withinBroadcastRate();
    void connectionLost();
    void connectionRestored();
    void setJoined(bool joined);

    RealtimeClient& m_client;
    QString m_topic;
    Options m_options;
    QString m_joinRef;
    // The answer to the join in flight: {"status", "response"}, or {} when the socket failed.
    std::shared_ptr<AsyncValue<QJsonObject>> m_joinReply;
    bool m_joined = false;
    bool m_wanted = false; // subscribed by the user and not yet unsubscribed
    // Joined once since subscribing: every restored connection joins again, however many attempts
    // it took to restore it.
    bool m_rejoins = false;
    std::optional<QJsonObject> m_trackedState;
    // The presence the service last reported: key -> (phx_ref -> state).
    PresenceTable m_presence;
    std::shared_ptr<RealtimeStream<PresenceChange>> m_presenceStream;
    QHash<QString, std::shared_ptr<RealtimeStream<QJsonObject>>> m_broadcastStreams;
    QElapsedTimer m_broadcastSecond; // the second the counts are for
    int m_broadcastsThisSecond = 0;
    int m_broadcastsDropped = 0;
};
