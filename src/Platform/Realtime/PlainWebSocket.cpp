#include "Platform/Realtime/PlainWebSocket.h"

#include "Platform/WebSocketFrame.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

QByteArray expectedAccept(const QByteArray& key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

// The value of a field of an HTTP head, its name in any case.
QByteArray headField(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

}

PlainWebSocket::PlainWebSocket(QObject* parent)
    : RealtimeSocket(parent)
{
    connect(&m_socket, &QTcpSocket::connected, this, &PlainWebSocket::sendUpgrade);
    connect(&m_socket, &QTcpSocket::readyRead, this, &PlainWebSocket::onReadable);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (!m_closing)
            fail(m_socket.errorString());
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, &PlainWebSocket::onSocketGone);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &PlainWebSocket::sendOwedPong);
    m_socket.setReadBufferSize(readSliceBytes); // the rest waits in the kernel, and the server with it
    m_handshakeDeadline.setSingleShot(true);
    connect(&m_handshakeDeadline, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("the server did not answer the WebSocket handshake"));
        m_socket.abort();
    });
}

PlainWebSocket::~PlainWebSocket()
{
    // The socket ends after the timer it would touch: its last signals are no one's news.
    m_socket.disconnect(this);
    m_socket.abort();
}

void PlainWebSocket::open(const QUrl& url)
{
    m_socket.abort();
    m_url = url;
    m_buffer.clear();
    m_message.clear();
    m_owedPong.reset();
    m_open = m_closing = false;
    m_problem.clear();
    m_handshakeDeadline.start(handshakeTimeoutMs);
    m_socket.connectToHost(url.host(), quint16(url.port(80)));
}

void PlainWebSocket::sendUpgrade()
{
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    m_key = nonce.toBase64();
    const QByteArray target
        = m_url.path(QUrl::FullyEncoded).toLatin1() + (m_url.hasQuery() ? '?' + m_url.query(QUrl::FullyEncoded).toLatin1() : QByteArray());
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); // a tap must leave at once
    m_socket.write("GET " + (target.isEmpty() ? QByteArray("/") : target)
        + " HTTP/1.1\r\nHost: " + m_url.authority(QUrl::FullyEncoded).toLatin1()
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

void PlainWebSocket::onReadable()
{
    if (!m_open && !m_closing) {
        m_buffer += m_socket.readAll();
        if (!readAnswerHead())
            return;
    }
    if (m_sliceQueued || !readSlice())
        return;
    // What is left is read in the next turn, after whatever else waits (a key press).
    m_sliceQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_sliceQueued = false;
            onReadable();
        },
        Qt::QueuedConnection);
}

bool PlainWebSocket::readSlice()
{
    for (int frames = 0; m_open && !m_closing;) {
        if (frames == framesPerTurn)
            return true;
        if (takeFrame()) {
            ++frames;
            continue;
        }
        // Only a frame not yet whole makes us read more from the socket.
        if (m_socket.bytesAvailable() == 0)
            break;
        m_buffer += m_socket.read(readSliceBytes);
    }
    // An idle socket holds no buffer.
    if (m_buffer.isEmpty())
        m_buffer = QByteArray();
    return false;
}

bool PlainWebSocket::readAnswerHead()
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > maxHeadBytes) {
            fail(QStringLiteral("the server's answer to the WebSocket handshake is too long"));
            m_socket.abort();
        }
        return false;
    }
    const QByteArray head = m_buffer.left(end);
    m_buffer.remove(0, end + 4);
    const QByteArray status = head.left(head.indexOf('\r'));
    if (!status.startsWith("HTTP/1.1 101 ")) {
        fail(QStringLiteral("the server refused the WebSocket handshake (%1)").arg(QString::fromLatin1(status.mid(9, 64))));
        m_socket.abort();
        return false;
    }
    if (headField(head, "upgrade").compare("websocket", Qt::CaseInsensitive) != 0
        || headField(head, "sec-websocket-accept") != expectedAccept(m_key)) {
        fail(QStringLiteral("the server's answer to the WebSocket handshake is not valid"));
        m_socket.abort();
        return false;
    }
    m_handshakeDeadline.stop();
    m_open = true;
    Q_EMIT connected();
    return m_open;
}

bool PlainWebSocket::takeFrame()
{
    // Refused on its header: a message past the bound is never waited for.
    const quint64 room = quint64(maxMessageBytes - m_message.size());
    WebSocketFrame frame = WebSocketFrame::read(m_buffer, room, WebSocketFrame::Sender::server);
    if (frame.result == WebSocketFrame::Result::refused)
        closeWith(frame.closeCode, frame.reason);
    if (frame.result != WebSocketFrame::Result::frame)
        return false;
    m_buffer.remove(0, frame.consumed);
    handleFrame(frame.opcode, frame.final, std::move(frame.payload));
    return true;
}

void PlainWebSocket::handleFrame(quint8 opcode, bool final, QByteArray payload)
{
    switch (opcode) {
    case ping:
        m_owedPong = std::move(payload);
        sendOwedPong();
        return;
    case pong:
        return;
    case close: {
        const quint16 code = payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 1000;
        const QString reason = QString::fromUtf8(payload.mid(2));
        if (!reason.isEmpty())
            m_problem = reason;
        else if (code != 1000)
            m_problem = QStringLiteral("the server closed the connection (%1)").arg(code);
        closeWith(WebSocketFrame::answerToClose(payload), QString());
        return;
    }
    default:
        break;
    }
    WebSocketMessage::Step step = m_message.add(opcode, final, std::move(payload));
    if (step.kind == WebSocketMessage::Step::Kind::refused)
        closeWith(step.closeCode, step.reason);
    else if (step.kind == WebSocketMessage::Step::Kind::text)
        Q_EMIT textMessageReceived(step.text); // binary messages are not part of the realtime protocol here
}

void PlainWebSocket::sendTextMessage(const QString& text)
{
    if (m_open && !m_closing)
        sendFrame(PlainWebSocket::text, text.toUtf8());
}

void PlainWebSocket::sendFrame(quint8 opcode, const QByteArray& payload)
{
    // Messages read after the end (see onSocketGone) may be answered: nothing can leave any more.
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    if (m_socket.bytesToWrite() > maxUnsentBytes) {
        // Ended after this turn: the caller may be reading the socket's frames.
        if (!std::exchange(m_closing, true)) {
            fail(QStringLiteral("the server does not read what it is sent"));
            QMetaObject::invokeMethod(&m_socket, &QTcpSocket::abort, Qt::QueuedConnection);
        }
        return;
    }
    // Every frame from a client is masked with a fresh key (servers refuse others).
    m_socket.write(WebSocketFrame::write(opcode, payload, QRandomGenerator::system()->generate()));
}

void PlainWebSocket::sendOwedPong()
{
    // Pings that come faster than the answers leave get one answer, to the latest of them.
    if (m_owedPong && m_open && !m_closing && m_socket.bytesToWrite() == 0)
        sendFrame(pong, *std::exchange(m_owedPong, std::nullopt));
}

void PlainWebSocket::closeWith(quint16 code, const QString& reason)
{
    if (m_closing)
        return;
    if (code != 1000 && m_problem.isEmpty())
        m_problem = reason;
    char codeBytes[2];
    qToBigEndian(code, codeBytes);
    sendFrame(close, QByteArray(codeBytes, 2) + reason.toUtf8().left(123));
    m_closing = true;
    m_socket.disconnectFromHost();
}

void PlainWebSocket::fail(const QString& reason)
{
    if (m_problem.isEmpty())
        m_problem = reason;
    Q_EMIT failed(reason);
}

void PlainWebSocket::onSocketGone()
{
    m_handshakeDeadline.stop();
    // What arrived before the end (a last message, the server's close and its reason) is read
    // now, whatever slices were still to come: at most the socket's buffer and one message.
    m_buffer += m_socket.readAll();
    while (m_open && !m_closing && takeFrame()) { }
    m_open = false;
    Q_EMIT disconnected();
}

void PlainWebSocket::abort()
{
    m_handshakeDeadline.stop();
    m_closing = true; // what the socket reports from here on is of our own doing
    m_socket.abort();
}
