#include "WebSocketConnection.h"

#include "Platform/Log.h"
#include "Platform/WebSocketFrame.h"

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr quint16 policyViolation = 1008;
constexpr int closeDeadlineMs = 5000;

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

}

thread_local QList<WebSocketConnection*> WebSocketConnection::waiting;

WebSocketConnection::WebSocketConnection(
    QTcpSocket* socket, const QByteArray& clientKey, qint64 maxMessageBytes, qint64 maxQueuedBytes, QObject* parent)
    : QObject(parent)
    , m_maxMessageBytes(maxMessageBytes)
    , m_maxQueuedBytes(maxQueuedBytes)
    , m_peerAddress(socket->peerAddress())
    , m_peerPort(socket->peerPort())
{
    // The connection lives on in a descriptor of our own, and what the kernel holds unread is read
    // from it. Relied on (Qt 6.4, checked at configure): aborting a socket only closes its own
    // descriptor (no shutdown), so the connection stays open.
    QByteArray early = socket->readAll();
    m_descriptor = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    socket->abort();
    if (m_descriptor < 0) {
        Log::line(QStringLiteral("realtime: %1:%2 dropped: no descriptor left").arg(m_peerAddress.toString()).arg(m_peerPort));
        QMetaObject::invokeMethod(this, &WebSocketConnection::disconnected, Qt::QueuedConnection);
        return;
    }
    m_readable = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &WebSocketConnection::readAvailable);
    queue("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + acceptKey(clientKey)
        + "\r\n\r\n");
    if (!early.isEmpty()) {
        // Read after the constructor, once whoever takes this connection has connected to it, and
        // before what arrives later (which is added behind it).
        m_buffer = std::move(early);
        QMetaObject::invokeMethod(
            this, [this] { takeFrames({}); }, Qt::QueuedConnection);
    }
}

WebSocketConnection::~WebSocketConnection()
{
    waiting.removeOne(this); // deleted with frames still waiting for the flush
    if (m_descriptor >= 0)
        ::close(m_descriptor);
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
    if (m_closing || m_descriptor < 0)
        return;
    // What the client has left unread decides, not the frame at hand: a big room's presence state
    // is one frame that may pass the bound, and a client that reads takes it.
    if (m_unsentBytes + m_queuedBytes > m_maxQueuedBytes) {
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
    QList<QByteArray> frames = std::exchange(m_queued, {});
    m_queuedBytes = 0;
    if (m_descriptor < 0)
        return; // the peer is gone: nothing more can reach it
    for (const QByteArray& frame : std::as_const(frames))
        m_unsentBytes += frame.size();
    if (!m_unsent.isEmpty()) {
        // Behind what a slow reader has not taken yet, to keep the order: the writable
        // descriptor sends it.
        m_unsent.append(frames);
        return;
    }
    m_unsent = std::move(frames);
    sendMore();
}

void WebSocketConnection::sendMore()
{
    if (!sendUnsent())
        return end();
    watchWritable(!m_unsent.isEmpty());
    if (m_closing && m_unsent.isEmpty())
        end();
}

bool WebSocketConnection::sendUnsent()
{
    constexpr qsizetype batch = 64;
    while (!m_unsent.isEmpty()) {
        iovec parts[batch];
        const qsizetype count = std::min(batch, m_unsent.size());
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype skip = i == 0 ? m_sentOfFirst : 0;
            parts[i] = {const_cast<char*>(m_unsent.at(i).constData() + skip), size_t(m_unsent.at(i).size() - skip)};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        const ssize_t sent = ::sendmsg(m_descriptor, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return wouldBlock();
        m_unsentBytes -= sent;
        size_t left = size_t(sent);
        while (!m_unsent.isEmpty() && left >= size_t(m_unsent.first().size() - m_sentOfFirst)) {
            left -= size_t(m_unsent.first().size() - m_sentOfFirst);
            m_unsent.removeFirst();
            m_sentOfFirst = 0;
        }
        m_sentOfFirst += qsizetype(left);
        if (left > 0 || sent == 0)
            return true; // the kernel's buffer is full
    }
    m_unsent = QList<QByteArray>(); // an idle connection keeps no list
    return true;
}

void WebSocketConnection::watchWritable(bool on)
{
    if (!on) {
        if (m_writable)
            m_writable->setEnabled(false);
        return;
    }
    if (!m_writable) {
        m_writable = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
        connect(m_writable, &QSocketNotifier::activated, this, &WebSocketConnection::sendMore);
    }
    m_writable->setEnabled(true);
}

void WebSocketConnection::close(quint16 code, const QString& reason)
{
    if (m_closing || m_descriptor < 0)
        return;
    m_closing = true;
    char codeBytes[2];
    qToBigEndian(code, codeBytes);
    // The connection ends at the flush after this turn, not here: ending it reports the
    // disconnection, and whoever asked for the close (a message handler, a broadcast to a whole
    // room) goes on using the connection and its channels until it returns.
    queue(frame(Opcode::close, QByteArray(codeBytes, 2) + reason.toUtf8().left(123)));
    // A peer that never reads the close is cut off.
    QTimer::singleShot(closeDeadlineMs, this, &WebSocketConnection::end);
}

void WebSocketConnection::end()
{
    if (m_descriptor < 0)
        return;
    // What the peer sent and we did not read would make the kernel reset the connection and
    // drop what it still has to send, the close frame among it. A peer that keeps sending is not
    // waited for: past a bound it gets the reset.
    char discard[16 * 1024];
    for (int reads = 0; reads < 16 && ::recv(m_descriptor, discard, sizeof discard, MSG_DONTWAIT) > 0; ++reads) { }
    for (QSocketNotifier* notifier : {m_readable, m_writable}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater(); // this may run in its own signal
        }
    }
    m_readable = m_writable = nullptr;
    ::close(m_descriptor);
    m_descriptor = -1;
    m_unsent = QList<QByteArray>();
    m_unsentBytes = 0;
    m_buffer = QByteArray();
    Q_EMIT disconnected();
}

void WebSocketConnection::readAvailable()
{
    // A few reads a turn, so that a peer that sends without pause cannot hold the others up; the
    // descriptor stays readable and is back next turn.
    char chunk[16 * 1024];
    for (int reads = 0; reads < 4 && m_descriptor >= 0; ++reads) {
        const ssize_t got = ::recv(m_descriptor, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && !wouldBlock()))
            return end();
        if (got < 0)
            return;
        if (!m_closing)
            takeFrames(QByteArrayView(chunk, got));
        if (size_t(got) < sizeof chunk)
            return;
    }
}

void WebSocketConnection::takeFrames(QByteArrayView bytes)
{
    // The common case, whole frames in one read, is read where it arrived; only a frame cut
    // short is kept (an idle connection then holds no buffer), and grows in place.
    QByteArray held = std::exchange(m_buffer, QByteArray());
    if (!held.isEmpty()) {
        held.append(bytes);
        bytes = held;
    }
    while (!m_closing && m_descriptor >= 0) {
        const quint64 room = quint64(m_maxMessageBytes) - quint64(std::min<qint64>(m_message.size(), m_maxMessageBytes));
        WebSocketFrame frame = WebSocketFrame::read(bytes, room, WebSocketFrame::Sender::client);
        if (frame.result == WebSocketFrame::Result::refused)
            return close(frame.closeCode, frame.reason);
        if (frame.result == WebSocketFrame::Result::incomplete)
            break;
        bytes = bytes.sliced(frame.consumed);
        handleFrame(Opcode(frame.opcode), frame.final, std::move(frame.payload));
    }
    if (m_closing || m_descriptor < 0 || bytes.isEmpty())
        return;
    if (held.isEmpty()) {
        m_buffer = bytes.toByteArray();
    } else {
        held.remove(0, bytes.data() - held.constData());
        m_buffer = std::move(held);
    }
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
