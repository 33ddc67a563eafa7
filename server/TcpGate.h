#pragma once

#include "HttpHead.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <functional>

// The listening socket and the door policy in front of the HTTP server: how many connections
// (in all and per client address, an IPv6 client by its /64), the size and time bounds of every
// request (see RequestGuard), no Nagle delay on any socket, and WebSocket upgrades handed to their
// own handler instead of the HTTP server. A connection past a limit is refused at once, never left to pile up.
class TcpGate : public QTcpServer {
    Q_OBJECT
public:
    struct Limits {
        int maxConnections = 1024;
        int maxConnectionsPerAddress = 64;
        qint64 maxHeadBytes = 16 * 1024;
        qint64 maxTargetBytes = 8 * 1024;
        qint64 maxBodyBytes = 64 * 1024;
        int requestTimeoutMs = 15'000; // from a request's first byte to its last
        int idleTimeoutMs = 30'000; // a kept-alive connection without a request
        // Answers a client has left unread: past this, it sends requests faster than it reads
        // what they ask for (pipelining without reading) and is closed.
        qint64 maxUnreadAnswerBytes = 1024 * 1024;
    };
    // Gets a connection whose first request asks for a WebSocket, with the head's bytes still
    // unread in the socket; it answers and takes the connection over, returning what holds it
    // now, or refuses and closes the socket, returning null.
    using UpgradeHandler = std::function<QObject*(QTcpSocket* socket, const HttpHead& head, qsizetype headBytes)>;

    TcpGate(Limits limits, UpgradeHandler onUpgrade, QObject* parent = nullptr);
    ~TcpGate() override;

    const Limits& limits() const { return m_limits; }

    // Writes a whole answer with a JSON body, outside the HTTP server, and closes the connection
    // once it is sent.
    static void answerAndClose(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& jsonBody);

    // For RequestGuard: a plain HTTP connection goes to the HTTP server bound to this gate.
    void admit(QTcpSocket* socket);
    void upgrade(QTcpSocket* socket, const HttpHead& head, qsizetype headBytes);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // The connection from peer counts as open until holder is destroyed.
    void countOpen(QObject* holder, const QString& peer);

    Limits m_limits;
    UpgradeHandler m_onUpgrade;
    int m_open = 0;
    QHash<QString, int> m_perAddress; // by ClientAddress::key
    qint64 m_lastRefusalLogMs = 0;
};
