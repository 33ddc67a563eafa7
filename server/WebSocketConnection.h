#pragma once

#include "Platform/WebSocketMessage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QSocketNotifier;
class QTcpSocket;
class QTimer;

// The server's side of one WebSocket (RFC 6455), from the answer to its upgrade on. It owns
// its limits: frames from the client must be masked (else close 1002), a message may not pass
// maxMessageBytes (1009), text must be UTF-8 (1007), and a client that does not read what it is
// sent is closed once more than maxQueuedBytes wait for it when another frame comes (1008), so no
// peer can make the server hold more than that and one frame.
//
// It reads and writes the connection's descriptor itself: thousands of members sit idle in a
// room, and a QTcpSocket keeps a read block, a write block and its engine for each of them.
class WebSocketConnection : public QObject {
    Q_OBJECT
public:
    enum class Opcode : quint8 { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };
    static constexpr qint64 defaultMaxQueuedBytes = 1024 * 1024;

    // Takes the connection over from the socket, whose upgrade request has been read, and answers
    // it with the accept key for the client's Sec-WebSocket-Key; bytes the socket already holds
    // after the request are read as frames. The socket is closed (the connection lives on here).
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
    // Once, when the connection is over (the peer left, an error, or our close was sent).
    void disconnected();

private:
    void queue(const QByteArray& bytes);
    static QTimer& flusher();
    static void flushWaiting();
    void flush();
    // Sends what the kernel takes now, watches for room for the rest, and ends a closing
    // connection once all of it is out.
    void sendMore();
    // Hands what is unsent to the kernel without blocking; false when the connection failed.
    bool sendUnsent();
    void watchWritable(bool on);
    void readAvailable();
    // Reads the frames in what arrived: whole ones are handled, a part waits in m_buffer.
    void takeFrames(QByteArrayView bytes);
    void handleFrame(Opcode opcode, bool final, QByteArray payload);
    // Closes the descriptor and says so; what comes after is ignored.
    void end();

    int m_descriptor = -1;
    QSocketNotifier* m_readable = nullptr;
    QSocketNotifier* m_writable = nullptr; // made for a client that reads slowly
    qint64 m_maxMessageBytes;
    qint64 m_maxQueuedBytes;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    QByteArray m_buffer; // a frame not yet whole
    WebSocketMessage m_message;
    static thread_local QList<WebSocketConnection*> waiting; // with frames queued, in this thread
    QList<QByteArray> m_queued; // this turn's frames
    qint64 m_queuedBytes = 0;
    QList<QByteArray> m_unsent; // what the kernel has not taken yet, the first from m_sentOfFirst on
    qsizetype m_sentOfFirst = 0;
    qint64 m_unsentBytes = 0;
    bool m_closing = false;
};
