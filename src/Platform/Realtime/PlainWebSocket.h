#pragma once

#include "Platform/Realtime/RealtimeSocket.h"
#include "Platform/WebSocketMessage.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

// ws:// (RFC 6455, client side) on a plain TCP socket: the upgrade and its accept key checked,
// masked frames out, text messages in, pings answered, the server's close echoed. What comes in is
// bounded: the answer's head (16 KiB), a message (maxMessageBytes, else close 1009) and the
// handshake's time; so is what waits to go out: only the latest ping waiting for an answer is
// answered (RFC 6455 5.5.3), and a server that leaves more than maxUnsentBytes unread is left.
// However fast the server sends, input is read in slices: at most framesPerTurn frames a turn of
// the event loop, and no more from the kernel than readSliceBytes beyond the frame being read, so
// the rest of the application (a key press) always gets its turn and memory stays bounded.
class PlainWebSocket : public RealtimeSocket {
    Q_OBJECT
public:
    static constexpr qint64 maxMessageBytes = RealtimeSocket::maxMessageBytes;
    static constexpr qint64 maxHeadBytes = 16 * 1024;
    static constexpr int handshakeTimeoutMs = 15'000;
    static constexpr qint64 maxUnsentBytes = 1024 * 1024;
    static constexpr int framesPerTurn = 64;
    static constexpr qint64 readSliceBytes = 256 * 1024;

    explicit PlainWebSocket(QObject* parent = nullptr);
    ~PlainWebSocket() override;

    void open(const QUrl& url) override;
    void sendTextMessage(const QString& text) override;
    void abort() override;
    bool isConnected() const override { return m_open; }
    QString problem() const override { return m_problem; }

private:
    enum Opcode : quint8 { text = 1, close = 8, ping = 9, pong = 10 };

    void sendUpgrade();
    void onReadable();
    // Takes the frames of one turn; true when more wait for the next.
    bool readSlice();
    bool readAnswerHead();
    // One whole frame at the front of the buffer: true when one was taken.
    bool takeFrame();
    void handleFrame(quint8 opcode, bool final, QByteArray payload);
    void sendFrame(quint8 opcode, const QByteArray& payload);
    // Answers the ping owed once what was written before has left.
    void sendOwedPong();
    void closeWith(quint16 code, const QString& reason);
    void fail(const QString& reason);
    void onSocketGone();

    QTcpSocket m_socket;
    QTimer m_handshakeDeadline;
    QUrl m_url;
    QByteArray m_key;
    QByteArray m_buffer;
    WebSocketMessage m_message;
    std::optional<QByteArray> m_owedPong; // the latest ping's payload, not yet answered
    bool m_open = false;
    bool m_sliceQueued = false; // a turn of reading is queued for what is left
    bool m_closing = false;
    QString m_problem;
};
