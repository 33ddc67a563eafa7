#include "WebSocketConnection.h"

#include "ClientFrame.h"
#include "Platform/Log.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QtEndian>

namespace {

constexpr quint16 protocolError = 1002;
constexpr quint16 invalidPayload = 1007;
constexpr quint16 policyViolation = 1008;

}

WebSocketConnection::WebSocketConnection(QTcpSocket* socket, qint64 maxMessageBytes, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_maxMessageBytes(maxMessageBytes)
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
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WebSocketConnection::readFrames, Qt::QueuedConnection);
}

QByteArray WebSocketConnection::acceptKey(const QByteArray& clientKey)
{
    return QCryptographicHash::hash(clientKey.trimmed() + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

QByteArray WebSocketConnection::frame(Opcode opcode, const QByteArray& payload)
{
    QByteArray bytes;
    bytes.reserve(payload.size() + 10);
    bytes.append(char(0x80 | quint8(opcode)));
    const quint64 size = quint64(payload.size());
    if (size < 126) {
        bytes.append(char(size));
    } else if (size <= 0xffff) {
        bytes.append(char(126));
        char length[2];
        qToBigEndian(quint16(size), length);
        bytes.append(length, 2);
    } else {
        bytes.append(char(127));
        char length[8];
        qToBigEndian(size, length);
        bytes.append(length, 8);
    }
    bytes.append(payload);
    return bytes;
}

void WebSocketConnection::sendFrame(const QByteArray& frame)
{
    if (m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // What the client has left unread decides, not the frame at hand: a big room's presence state
    // is one frame that may pass the bound, and a client that reads takes it.
    if (m_socket->bytesToWrite() > maxQueuedBytes) {
        Log::line(QStringLiteral("realtime: %1:%2 closed: it does not read what it is sent").arg(m_peerAddress.toString()).arg(m_peerPort));
        close(policyViolation, QStringLiteral("too slow: more than 1 MiB waits for this client"));
        return;
    }
    m_socket->write(frame);
}

void WebSocketConnection::close(quint16 code, const QString& reason)
{
    if (m_closing)
        return;
    m_closing = true;
    char codeBytes[2];
    qToBigEndian(code, codeBytes);
    m_socket->write(frame(Opcode::close, QByteArray(codeBytes, 2) + reason.toUtf8().left(123)));
    m_socket->disconnectFromHost();
    m_closeDeadline.start();
}

quint16 WebSocketConnection::answerToClose(const QByteArray& payload)
{
    // No code is a normal close; a code is echoed when a peer may send it (RFC 6455 7.4), and a
    // one-byte payload or a reserved code is a protocol error.
    if (payload.isEmpty())
        return 1000;
    if (payload.size() < 2)
        return protocolError;
    const quint16 code = qFromBigEndian<quint16>(payload.constData());
    const bool allowed = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
    return allowed ? code : protocolError;
}

void WebSocketConnection::readFrames()
{
    m_buffer += m_socket->readAll();
    while (!m_closing && takeFrame()) {
    }
    // An idle connection holds no buffer: what readAll() handed over is tens of KiB, and
    // thousands of members sit idle between taps.
    if (m_closing || m_buffer.isEmpty())
        m_buffer = QByteArray();
}

bool WebSocketConnection::takeFrame()
{
    const quint64 room = quint64(m_maxMessageBytes) - quint64(std::min<qint64>(m_message.size(), m_maxMessageBytes));
    ClientFrame frame = ClientFrame::read(m_buffer, room);
    if (frame.result == ClientFrame::Result::refused)
        close(frame.closeCode, frame.reason);
    if (frame.result != ClientFrame::Result::frame)
        return false;
    m_buffer.remove(0, frame.consumed);
    handleFrame(Opcode(frame.opcode), frame.final, std::move(frame.payload));
    return true;
}

void WebSocketConnection::handleFrame(Opcode opcode, bool final, QByteArray payload)
{
    switch (opcode) {
    case Opcode::ping:
        m_socket->write(frame(Opcode::pong, payload));
        return;
    case Opcode::pong:
        return;
    case Opcode::close:
        close(answerToClose(payload), QString());
        return;
    case Opcode::continuation:
        if (!m_messageOpcode)
            return close(protocolError, QStringLiteral("a continuation without a message"));
        m_message += payload;
        break;
    case Opcode::text:
    case Opcode::binary:
        if (m_messageOpcode)
            return close(protocolError, QStringLiteral("a new message inside a fragmented one"));
        m_messageOpcode = opcode;
        m_message = std::move(payload);
        break;
    default:
        return close(protocolError, QStringLiteral("unknown opcode"));
    }
    if (!final)
        return;
    const Opcode kind = *m_messageOpcode;
    const QByteArray message = std::exchange(m_message, {});
    m_messageOpcode.reset();
    if (kind == Opcode::binary) {
        Q_EMIT binaryMessageReceived(message);
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(message);
    if (utf8.hasError())
        return close(invalidPayload, QStringLiteral("text is not UTF-8"));
    Q_EMIT textMessageReceived(text);
}
