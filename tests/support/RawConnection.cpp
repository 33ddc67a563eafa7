/*
 * Sends bytes to a server over one QTcpSocket exactly as given. The constructor connects
 * synchronously, optionally from a chosen source address. A readyRead handler appends everything
 * that arrives to m_received, and the wait methods poll that buffer through waitUntil. upgrade
 * sends a WebSocket handshake and strips the reply head, leaving only frames in m_received. frame
 * and closeCode encode and decode WebSocket frames. stopReading detaches the collector.
 */
#include "RawConnection.h"

#include "EventWait.h"

#include <QtEndian>

RawConnection::RawConnection(const QString& httpUrl, const QHostAddress& from)
{
    const QUrl url(httpUrl);
    // The bind must come before connectToHost for the source address to be the one used.
    if (!from.isNull())
        m_socket.bind(from);
    // The URL must name its port explicitly.
    m_socket.connectToHost(url.host(), quint16(url.port()));
    m_socket.waitForConnected(5000);
    // The lambda's context is m_socket, so the connection ends with the socket.
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { m_received += m_socket.readAll(); });
}

void RawConnection::stopReading()
{
    // Disconnecting every receiver stops the collecting. A one-byte read buffer keeps Qt from
    // draining the kernel, so the server sees its writes back up.
    QObject::disconnect(&m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    m_socket.setReadBufferSize(1);
}

void RawConnection::write(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QByteArray RawConnection::readUntilClosed(int timeoutMs)
{
    // The wait's result is ignored: whatever arrived is returned even when the time runs out.
    waitClosed(timeoutMs);
    return m_received;
}

bool RawConnection::waitReceived(const QByteArray& part, int timeoutMs)
{
    return waitUntil([&] { return m_received.contains(part); }, timeoutMs);
}

bool RawConnection::waitClosed(int timeoutMs)
{
    return waitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

int RawConnection::statusWithin(int timeoutMs)
{
    // The code comes from the first line split on spaces, so "HTTP/1.1 101 Switching Protocols"
    // gives "101". A line with fewer than two words, or a non-numeric second word, gives 0.
    waitUntil([&] { return m_received.contains("\r\n"); }, timeoutMs);
    const QList<QByteArray> line = m_received.left(m_received.indexOf("\r\n")).split(' ');
    return line.size() >= 2 ? line[1].toInt() : 0;
}

bool RawConnection::upgrade(const QByteArray& apiKey, const QByteArray& after)
{
    // after goes out in the same write as the head, so the server can receive frames right behind
    // the handshake.
    write("GET /realtime/v1/websocket?apikey=" + apiKey
        + "&vsn=1.0.0 HTTP/1.1\r\nHost: test\r\nUpgrade: websocket\r\n"
          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"
        + after);
    if (!waitUntil([&] { return m_received.contains("\r\n\r\n"); }, 5000) || statusWithin() != 101)
        return false;
    // The head and its blank line (4 bytes) are removed, so m_received starts at the server's
    // first frame, where closeCode begins its walk.
    m_received.remove(0, m_received.indexOf("\r\n\r\n") + 4);
    return true;
}

QByteArray RawConnection::frame(quint8 opcode, const QByteArray& payload, bool masked)
{
    QByteArray frame;
    // The FIN bit is always set, so each call makes one unfragmented frame.
    frame.append(char(0x80 | opcode));
    const char maskBit = masked ? char(0x80) : char(0);
    // Payloads under 126 bytes fit the 7-bit length. A 200-byte payload takes the marker 126
    // followed by 0x00 0xC8. Payloads of 65536 bytes or more take 127 followed by eight bytes.
    if (payload.size() < 126) {
        frame.append(char(maskBit | char(payload.size())));
    } else if (payload.size() < 65536) {
        frame.append(char(maskBit | 126));
        char length[2];
        qToBigEndian(quint16(payload.size()), length);
        frame.append(length, 2);
    } else {
        frame.append(char(maskBit | 127));
        char length[8];
        qToBigEndian(quint64(payload.size()), length);
        frame.append(length, 8);
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    QByteArray body = payload;
    // An unmasked frame carries no key at all, and its mask bit stays zero.
    if (masked) {
        frame.append(mask, 4);
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(body[i] ^ mask[i % 4]);
    }
    return frame + body;
}

void RawConnection::sendFrame(quint8 opcode, const QByteArray& payload, bool masked)
{
    write(frame(opcode, payload, masked));
}

int RawConnection::closeCode(const QByteArray& received)
{
    // Server frames are unmasked: walk them until a close frame.
    qsizetype at = 0;
    while (at + 2 <= received.size()) {
        const quint8 opcode = quint8(received[at]) & 0x0f;
        qsizetype length = quint8(received[at + 1]) & 0x7f;
        qsizetype header = 2;
        // If an extended length is cut off, the walk gives up and returns 0.
        if (length == 126) {
            if (at + 4 > received.size())
                return 0;
            length = qFromBigEndian<quint16>(received.constData() + at + 2);
            header = 4;
        } else if (length == 127) {
            if (at + 10 > received.size())
                return 0;
            length = qsizetype(qFromBigEndian<quint64>(received.constData() + at + 2));
            header = 10;
        }
        // The close code is the first two payload bytes, big-endian. For example, 0x88 0x02 0x03
        // 0xE8 gives 1000. A close frame without a code is skipped.
        if (opcode == 8 && length >= 2 && at + header + 2 <= received.size())
            return qFromBigEndian<quint16>(received.constData() + at + header);
        // Skips to the next frame's header. A frame longer than the bytes received ends the loop.
        at += header + length;
    }
    return 0;
}
