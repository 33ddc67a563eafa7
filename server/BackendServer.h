#pragma once

#include "BackendDatabase.h"
#include "DataDirectory.h"
#include "FrameStorage.h"
#include "RealtimeHub.h"
#include "RedeemFunction.h"
#include "RestApi.h"
#include "TcpGate.h"
#include "VerifiedTokens.h"
#include "WebSocketConnection.h"

#include <QHostAddress>
#include <QHttpServer>
#include <memory>

// The local backend: REST table `skins`, the redeem-bonk-code function, frame storage and the
// realtime rooms, on one HTTP port.
class BackendServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 54321;
        // A socket already listening, handed over by the program that started this one: it
        // serves there instead of binding address and port.
        int listenDescriptor = -1;
        QString publicUrl; // empty: http://<address>:<port>
        int redeemFailureLimit = 10;
        qint64 redeemWindowMs = 10 * 60 * 1000;
        int realtimeIdleTimeoutMs = 60'000;
        int realtimeJoinsPerSecond = 20; // per client address
        int realtimeNewRoomsPerSecond = 50; // in all: joins of topics nobody is in
        int realtimeMessagesPerSecond = 100; // per socket
        qint64 realtimeMaxQueuedBytes = WebSocketConnection::defaultMaxQueuedBytes; // per socket, unread
        TcpGate::Limits limits;
    };

    BackendServer(DataDirectory& data, BackendDatabase& database, Options options, QObject* parent = nullptr);

    // Listens; returns the port (the chosen one when 0 was asked), or 0 on failure.
    quint16 listen();
    QString publicUrl() const { return m_publicUrl; }

private:
    void addRoutes();
    // Null when the request carries an acceptable API key (and bearer token, if any).
    std::optional<QHttpServerResponse> refuseUnauthorised(const QHttpServerRequest& request) const;
    bool isValidKey(const QByteArray& token) const;
    // A connection's first request asked for a WebSocket: answer 101 and hand it to the rooms
    // (returning its WebSocket), or refuse it (returning null).
    QObject* upgrade(QTcpSocket* socket, const HttpHead& head, qsizetype headBytes);

    DataDirectory& m_data;
    BackendDatabase& m_database;
    Options m_options;
    QString m_publicUrl;
    QHttpServer m_http;
    std::unique_ptr<RestApi> m_rest;
    RedeemFunction m_redeem;
    FrameStorage m_frames;
    RealtimeHub m_realtime;
    mutable VerifiedTokens m_tokens;
};
