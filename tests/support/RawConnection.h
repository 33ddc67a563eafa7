#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

// A TCP connection to a test server that writes exactly the bytes it is given, for requests no
// well-behaved client would make: oversized heads and bodies, half requests, idle sockets, and
// WebSocket frames made by hand.
class RawConnection {
public:
    // From the given loopback address (127.0.0.2, say) when one is named, as another client would.
    explicit RawConnection(const QString& httpUrl, const QHostAddress& from = {});

    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void write(const QByteArray& bytes);
    // Everything the server sent until it closed the connection or the time ran out.
    QByteArray readUntilClosed(int timeoutMs = 5000);
    // True when these bytes arrive within the time.
    bool waitReceived(const QByteArray& part, int timeoutMs = 5000);
    // True when the server closes the connection within the time.
    bool waitClosed(int timeoutMs = 5000);
    // The status line's code of the server's answer ("HTTP/1.1 413 ..." gives 413); 0 when none came.
    int statusWithin(int timeoutMs = 5000);

    // A WebSocket upgrade of /realtime/v1/websocket, with what follows it in the same write;
    // true when the server answered 101.
    bool upgrade(const QByteArray& apiKey, const QByteArray& after = {});
    // One WebSocket frame as a client would send it (masked), or unmasked as no client may.
    static QByteArray frame(quint8 opcode, const QByteArray& payload, bool masked = true);
    void sendFrame(quint8 opcode, const QByteArray& payload, bool masked = true);
    // The close code of the first close frame among the bytes received; 0 when there is none.
    static int closeCode(const QByteArray& received);

    // From now on nothing is read: what the server sends waits in the kernel's buffers.
    void stopReading();

    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};
