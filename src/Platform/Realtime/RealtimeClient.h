#pragma once

#include "Platform/Realtime/RealtimeChannel.h"
#include "Platform/Realtime/RealtimeSocket.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

// The realtime service client: one WebSocket (vsn 1.0.0) per backend, opened when a channel first
// subscribes. It sends a heartbeat every 25 s; a heartbeat left unanswered until the next one, or a
// dropped socket, leads to reconnecting after 1, 2, 5, 10, 10 ... s, then every joined channel
// rejoins and tracks its last presence again. The delays start again from 1 s only once a
// connection has lasted 30 s: a server that accepts and drops at once is not asked every second.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    static constexpr int heartbeatIntervalMs = 25'000;
    static constexpr int stableConnectionMs = 30'000;

    // backendURL as configured (http or https); the key is sent as the apikey parameter.
    RealtimeClient(const QString& backendURL, const QString& anonKey, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // A channel for "realtime:<name>", owned by the client.
    RealtimeChannel* channel(const QString& name, const RealtimeChannel::Options& options);
    bool isConnected() const;
    // For tests: heartbeat and reconnect delays, and how long a connection lasts before the
    // delays start again, in milliseconds.
    void setTimings(int heartbeatMs, QList<int> reconnectDelaysMs, int stableMs = stableConnectionMs);

private:
    friend class RealtimeChannel;
    // Sends a message and returns its ref. A join is its own join_ref.
    QString push(const QString& topic, const QString& event, const QJsonObject& payload, const QString& joinRef, bool isJoin = false);
    // Opens the socket if needed; fails with a readable reason.
    QCoro::Task<void> ensureConnected();
    RealtimeSocket& socket();
    void connectSocket();
    void onText(const QString& text);
    void onDisconnected();
    void heartbeat();
    void scheduleReconnect();
    void forget(RealtimeChannel* channel);

    QUrl m_url;
    QString m_anonKey;
    std::unique_ptr<RealtimeSocket> m_socket; // made when first needed
    QTimer m_heartbeat;
    QTimer m_reconnect;
    QTimer m_stable; // a connection that lasts resets the reconnect delays
    QList<int> m_reconnectDelaysMs{1000, 2000, 5000, 10000};
    int m_reconnectAttempt = 0;
    bool m_connecting = false;
    // The end of the connection attempt in flight: an empty reason when the socket opened.
    std::shared_ptr<AsyncValue<QString>> m_connectionAttempt;
    int m_ref = 0;
    std::optional<QString> m_pendingHeartbeat;
    QHash<QString, RealtimeChannel*> m_channels; // by topic
    QString m_lastError;
};
