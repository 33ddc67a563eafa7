#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class TcpGate;

// Watches the bytes of one HTTP connection before the HTTP server reads them, and refuses what
// no request of ours needs: a head over 16 KiB (431), a target over 8 KiB (414), a body over
// 64 KiB (413, as soon as its length is declared), a body without a declared length (411), a
// request that takes too long to arrive (408). It also closes a kept-alive connection left idle,
// and one whose request said "Connection: close" (or was HTTP/1.0 without "keep-alive") once that
// request is answered. The first request
// decides where the connection goes: a WebSocket upgrade to the gate's handler, anything else to
// the HTTP server.
class RequestGuard : public QObject {
    Q_OBJECT
public:
    RequestGuard(TcpGate& gate, QTcpSocket* socket);

private:
    // Runs before the HTTP server reads (connected first) and after it (connected once it has the
    // socket): the bytes in between are what it consumed.
    void beforeServer();
    void afterServer();
    void inspect(const QByteArray& bytes);
    // A request head is complete: false when the connection was refused or handed away.
    bool startRequest(qsizetype headBytes);
    void finishRequest();
    void refuse(int status, const QByteArray& reason);
    void expire();

    TcpGate& m_gate;
    QTcpSocket* m_socket;
    QByteArray m_head; // the head being read
    qint64 m_bodyLeft = 0; // bytes of the current body still to come
    bool m_inBody = false;
    qint64 m_unread = 0; // inspected bytes the HTTP server has not read yet
    bool m_admitted = false; // the HTTP server has the socket
    bool m_admitWhenDone = false;
    bool m_closeRequested = false;
    bool m_refused = false;
    QTimer m_timer;
};
