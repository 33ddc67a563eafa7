#include "WebSocketConnection.h"

#include "Platform/Log.h"
#include "Platform/WebSocketFrame.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QtEndian>
#include <sys/socket.h>
#include <sys/uio.h>

namespace {

constexpr quint16 policyViolation = 1008;

}

thread_local QList<WebSocketConnection*> WebSocketConnection::waiting;

WebSocketConnection::WebSocketConnection(
    QTcpSocket* socket, const QByteArray& clientKey, qint64 maxMessageBytes, qint64 maxQueuedBytes, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_maxMessageBytes(maxMessageBytes)
    , m_maxQueuedBytes(maxQueuedBytes)
    , m_peerAddress(socket->peerAddress())
    , m_peerPort(socket->peerPort())
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &WebSocketConnection::readFrames);
    connect(m_socket, &QTcpSocket::disconnected, this, &WebSocketConnection::disconnected);
    // A peer that never answers a close (or never reads it) is cut off.
    m_closeDeadline.setSingleShot(true);
    m_closeDeadline.setInterval(5000);
    connect(&m_closeDeadline, &QTimer::timeout, m_socket, &QTcpSocket::abort);
    queue("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + acceptKey(clientKey)
        + "\r\n\r\n");
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WebSocketConnection::readFrames, Qt::QueuedConnection);
}

WebSocketConnection::~WebSocketConnection()
{
    waiting.removeOne(this); // deleted with frames still waiting for the flush
}

QByteArray WebSocketConnection::acceptKey(const QByteArray& clientKey)
{
    return QCryptographicHash::hash(clientKey.trimmed() + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

QByteArray WebSocketConnection::frame(Opcode opcode, const QByteArray& payload)
{
    return WebSocketFrame::write(quint8(opcode), payload);
}

void WebSocketConnection::sendFrame(const QByteArray& frame)
{
    if (m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // What the client has left unread decides, not the frame at hand: a big room's presence state
    // is one frame that may pass the bound, and a client that reads takes it.
    if (m_socket->bytesToWrite() + m_queuedBytes > m_maxQueuedBytes) {
        Log::line(QStringLiteral("realtime: %1:%2 closed: it does not read what it is sent").arg(m_peerAddress.toString()).arg(m_peerPort));
        close(policyViolation, QStringLiteral("too slow: more than %1 KiB wait for this client").arg(m_maxQueuedBytes / 1024));
        return;
    }
    queue(frame);
}

void WebSocketConnection::queue(const QByteArray& bytes)
{
    // Frames wait for the end of this turn of the event loop and leave together: one call for
    // every connection with something to send, not one per connection.
    if (m_queued.isEmpty()) {
        if (waiting.isEmpty())
            flusher().start();
        waiting.append(this);
    }
    m_queued.append(bytes); // shared with every other member that gets the same frame
    m_queuedBytes += bytes.size();
}

QTimer& WebSocketConnection::flusher()
{
    // A timer of no delay fires after what the event loop has at hand now: the other members'
    // messages of this turn add their frames first, and fewer, fuller packets leave.
    thread_local QTimer timer;
    thread_local const bool wired = [] {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &flushWaiting);
        return true;
    }();
    Q_UNUSED(wired)
    return timer;
}

void WebSocketConnection::flushWaiting()
{
    // Taken one at a time: a flush that ends a socket makes its room send to others, which join
    // the list, and a connection deleted meanwhile has left it.
    while (!waiting.isEmpty())
        waiting.takeFirst()->flush();
}

void WebSocketConnection::flush()
{
    // Once used, a socket's write buffer keeps a 32 KiB block for good, and thousands of members
    // sit idle in a room. So what is queued goes straight to the kernel, and only what the kernel
    // does not take now goes to that buffer (a client that reads slowly), after which everything
    // follows it there to keep the order.
    const QList<QByteArray> frames = std::exchange(m_queued, {});
    m_queuedBytes = 0;
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return; // the peer is gone: nothing more can reach it
    qsizetype next = m_socket->bytesToWrite() == 0 ? writeNow(frames) : 0;
    for (; next < frames.size(); ++next)
        m_socket->write(frames.at(next));
    if (m_closing)
        endAfterClose();
}

qsizetype WebSocketConnection::writeNow(const QList<QByteArray>& frames)
{
    constexpr qsizetype batch = 64;
    qsizetype next = 0;
    while (next < frames.size()) {
        iovec parts[batch];
        const qsizetype count = std::min(batch, frames.size() - next);
        size_t bytes = 0;
        for (qsizetype i = 0; i < count; ++i) {
            parts[i] = {const_cast<char*>(frames.at(next + i).constData()), size_t(frames.at(next + i).size())};
            bytes += parts[i].iov_len;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        const ssize_t sent = ::sendmsg(int(m_socket->socketDescriptor()), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return next; // full (or failing: the socket reports that itself)
        if (size_t(sent) == bytes) {
            next += count;
            continue;
        }
        // Part of the batch left: the rest of the frame cut short goes first into the buffer.
        size_t left = size_t(sent);
        while (left >= size_t(frames.at(next).size()))
            left -= size_t(frames.at(next++).size());
        m_socket->write(frames.at(next).constData() + left, frames.at(next).size() - qint64(left));
        return next + 1;
    }
    return next;
}

void WebSocketConnection::close(quint16 code, const QString& reason)
{
    if (m_closing)
        return;
    m_closing = true;
    char codeBytes[2];
    qToBigEndian(code, codeBytes);
    // The socket ends at the flush after this turn, not here: ending it may report the
    // disconnection at once, and whoever asked for the close (a message handler, a broadcast to a
    // whole room) goes on using the connection and its channels until it returns.
    queue(frame(Opcode::close, QByteArray(codeBytes, 2) + reason.toUtf8().left(123)));
}

void WebSocketConnection::endAfterClose()
{
    m_socket->disconnectFromHost(); // once what was queued before the close frame is written
    m_closeDeadline.start();
}

void WebSocketConnection::readFrames()
{
    m_buffer += m_socket->readAll();
    while (!m_closing && takeFrame()) { }
    // An idle connection holds no buffer: what readAll() handed over is tens of KiB, and
    // thousands of members sit idle between taps.
    if (m_closing || m_buffer.isEmpty())
        m_buffer = QByteArray();
}

bool WebSocketConnection::takeFrame()
{
    const quint64 room = quint64(m_maxMessageBytes) - quint64(std::min<qint64>(m_message.size(), m_maxMessageBytes));
    WebSocketFrame frame = WebSocketFrame::read(m_buffer, room, WebSocketFrame::Sender::client);
    if (frame.result == WebSocketFrame::Result::refused)
        close(frame.closeCode, frame.reason);
    if (frame.result != WebSocketFrame::Result::frame)
        return false;
    m_buffer.remove(0, frame.consumed);
    handleFrame(Opcode(frame.opcode), frame.final, std::move(frame.payload));
    return true;
}

void WebSocketConnection::handleFrame(Opcode opcode, bool final, QByteArray payload)
{
    switch (opcode) {
    case Opcode::ping:
        queue(frame(Opcode::pong, payload));
        return;
    case Opcode::pong:
        return;
    case Opcode::close:
        close(WebSocketFrame::answerToClose(payload), QString());
        return;
    default:
        break;
    }
    WebSocketMessage::Step step = m_message.add(quint8(opcode), final, std::move(payload));
    switch (step.kind) {
    case WebSocketMessage::Step::Kind::more:
        return;
    case WebSocketMessage::Step::Kind::refused:
        return close(step.closeCode, step.reason);
    case WebSocketMessage::Step::Kind::binary:
        Q_EMIT binaryMessageReceived(step.bytes);
        return;
    case WebSocketMessage::Step::Kind::text:
        Q_EMIT textMessageReceived(step.text);
        return;
    }
}
