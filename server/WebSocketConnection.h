#pragma once

#include "Platform/WebSocketMessage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// The server's side of one WebSocket (RFC 6455), from the answer to its upgrade on. It owns
// its limits: frames from the client must be masked (else close 1002), a message may not pass
// maxMessageBytes (1009), text must be UTF-8 (1007), and a client that does not read what it is
// sent is closed once more than maxQueuedBytes wait for it when another frame comes (1008), so no
// peer can make the server hold more than that and one frame.
class WebSocketConnection : public QObject {
    Q_OBJECT
public:
    enum class Opcode : quint8 { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };
    static constexpr qint64 defaultMaxQueuedBytes = 1024 * 1024;

    // Takes the socket over and answers the upgrade with the accept key for the client's
    // Sec-WebSocket-Key; bytes already in its buffer after the handshake are read as frames.
    WebSocketConnection(QTcpSocket* socket, const QByteArray& clientKey, qint64 maxMessageBytes,
        qint64 maxQueuedBytes = defaultMaxQueuedBytes, QObject* parent = nullptr);
    ~WebSocketConnection() override;

    // The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key.
    static QByteArray acceptKey(const QByteArray& clientKey);
    // One unmasked frame as the server sends it; made once when many receive the same message.
    static QByteArray frame(Opcode opcode, const QByteArray& payload);

    QHostAddress peerAddress() const { return m_peerAddress; }
    quint16 peerPort() const { return m_peerPort; }
    void sendText(const QByteArray& utf8) { sendFrame(frame(Opcode::text, utf8)); }
    // Queues a frame made by frame(); a client too far behind is closed instead.
    void sendFrame(const QByteArray& frame);
    // Sends a close frame and ends the connection once it is written. Takes effect after the
    // current turn of the event loop: nothing is freed under the caller.
    void close(quint16 code, const QString& reason);

Q_SIGNALS:
    void textMessageReceived(const QString& text);
    void binaryMessageReceived(const QByteArray& bytes);
    void disconnected();

private:
    void queue(const QByteArray& bytes);
    static QTimer& flusher();
    static void flushWaiting();
    void flush();
    void endAfterClose();
    // Sends frames from the first on without blocking; the index of the first not handed over.
    // Relied on (Qt 6.4, checked at configure): with nothing in QTcpSocket's write buffer, writing to
    // its descriptor directly keeps the byte order, and QTcpSocket holds no state about it.
    qsizetype writeNow(const QList<QByteArray>& frames);
    void readFrames();
    // One whole frame at the front of the buffer: true when one was taken.
    bool takeFrame();
    void handleFrame(Opcode opcode, bool final, QByteArray payload);

    QTcpSocket* m_socket;
    qint64 m_maxMessageBytes;
    qint64 m_maxQueuedBytes;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    QByteArray m_buffer;
    WebSocketMessage m_message;
    static thread_local QList<WebSocketConnection*> waiting; // with frames queued, in this thread
    QList<QByteArray> m_queued;
    qint64 m_queuedBytes = 0;
    bool m_closing = false;
    QTimer m_closeDeadline;
};
