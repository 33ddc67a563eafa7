#include "RequestGuard.h"

#include "HttpHead.h"
#include "Platform/Log.h"
#include "TcpGate.h"

#include <QTcpSocket>

RequestGuard::RequestGuard(TcpGate& gate, QTcpSocket* socket)
    : QObject(socket)
    , m_gate(gate)
    , m_socket(socket)
{
    // Relied on (Qt 6.4, checked at configure): a socket's readyRead slots run in the order they
    // were connected, and QHttpServer connects its reader when the gate admits the socket, so this
    // one, connected first, sees every byte before the server reads it.
    connect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::beforeServer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RequestGuard::expire);
    m_timer.start(m_gate.limits().requestTimeoutMs);
}

void RequestGuard::beforeServer()
{
    if (m_refused) {
        m_socket->readAll(); // nothing more is read from a refused connection
        return;
    }
    const qint64 available = m_socket->bytesAvailable();
    const QByteArray fresh = m_socket->peek(available).mid(m_unread);
    m_unread = available;
    inspect(fresh);
    if (m_refused || m_admitted || !m_admitWhenDone)
        return;
    // The first request is whole or under way and is plain HTTP: the server takes the socket,
    // then reads what is already here.
    m_admitted = true;
    m_gate.admit(m_socket);
    connect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::afterServer);
    QMetaObject::invokeMethod(
        m_socket, [socket = m_socket] { Q_EMIT socket->readyRead(); }, Qt::QueuedConnection);
}

void RequestGuard::afterServer()
{
    // The server has answered what came; a client that leaves the answers unread while it keeps
    // asking would make them pile up in memory without end.
    if (m_socket->bytesToWrite() > m_gate.limits().maxUnreadAnswerBytes) {
        Log::line(QStringLiteral("closed a connection from %1: %2 bytes of answers left unread")
                      .arg(m_socket->peerAddress().toString())
                      .arg(m_socket->bytesToWrite()));
        m_refused = true;
        // The server queues a read for every request still waiting in the socket; with nobody
        // listening any more, those find a closed socket quietly instead of warning one by one.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        m_socket->abort();
        return;
    }
    m_unread = m_socket->bytesAvailable();
    if (m_closeRequested && !m_refused)
        m_socket->disconnectFromHost(); // after the answer already written
}

void RequestGuard::inspect(const QByteArray& bytes)
{
    const TcpGate::Limits& limits = m_gate.limits();
    qsizetype at = 0;
    while (at < bytes.size() && !m_refused) {
        if (m_inBody) {
            const qint64 taken = qMin<qint64>(m_bodyLeft, bytes.size() - at);
            m_bodyLeft -= taken;
            at += qsizetype(taken);
            if (m_bodyLeft == 0)
                finishRequest();
            continue;
        }
        if (m_head.isEmpty())
            m_timer.start(limits.requestTimeoutMs); // a new request: its whole time starts now
        const qsizetype searchFrom = qMax<qsizetype>(0, m_head.size() - 3);
        m_head += bytes.mid(at);
        at = bytes.size();
        const qsizetype end = m_head.indexOf("\r\n\r\n", searchFrom);
        const qsizetype lineEnd = m_head.indexOf("\r\n");
        if ((lineEnd < 0 && m_head.size() > limits.maxTargetBytes + 32) || lineEnd > limits.maxTargetBytes + 32)
            return refuse(414, "URI Too Long");
        if (end < 0) {
            if (m_head.size() > limits.maxHeadBytes)
                refuse(431, "Request Header Fields Too Large");
            continue;
        }
        if (end + 4 > limits.maxHeadBytes)
            return refuse(431, "Request Header Fields Too Large");
        // Bytes after the head belong to its body (or the next request): inspect them again.
        const QByteArray rest = m_head.mid(end + 4);
        if (!startRequest(end + 4))
            return;
        m_head.clear();
        if (!rest.isEmpty())
            inspect(rest);
    }
}

bool RequestGuard::startRequest(qsizetype headBytes)
{
    const std::optional<HttpHead> head = HttpHead::parse(m_head.left(headBytes));
    if (!head) {
        refuse(400, "Bad Request");
        return false;
    }
    if (head->target.size() > m_gate.limits().maxTargetBytes) {
        refuse(414, "URI Too Long");
        return false;
    }
    if (head->fieldHasToken("upgrade", "websocket")) {
        if (m_admitted) {
            refuse(400, "Bad Request");
            return false;
        }
        // The WebSocket side keeps its own limits from here on.
        m_refused = true;
        m_timer.stop();
        disconnect(m_socket, nullptr, this, nullptr);
        m_gate.upgrade(m_socket, *head, headBytes);
        deleteLater();
        return false;
    }
    if (head->field("transfer-encoding")) {
        refuse(411, "Length Required");
        return false;
    }
    qint64 length = 0;
    if (const std::optional<QByteArray> declared = head->field("content-length")) {
        bool ok = false;
        length = declared->toLongLong(&ok);
        if (!ok || length < 0) {
            refuse(400, "Bad Request");
            return false;
        }
    }
    if (length > m_gate.limits().maxBodyBytes) {
        refuse(413, "Content Too Large");
        return false;
    }
    m_admitWhenDone = true;
    // HTTP/1.0 ends the connection after each answer unless the client asks to keep it.
    if (head->fieldHasToken("connection", "close") || (head->version == "HTTP/1.0" && !head->fieldHasToken("connection", "keep-alive")))
        m_closeRequested = true;
    m_bodyLeft = length;
    m_inBody = length > 0;
    if (!m_inBody)
        finishRequest();
    return true;
}

void RequestGuard::finishRequest()
{
    m_inBody = false;
    m_timer.start(m_gate.limits().idleTimeoutMs);
}

void RequestGuard::refuse(int status, const QByteArray& reason)
{
    m_refused = true;
    m_timer.stop();
    m_socket->readAll();
    TcpGate::answerAndClose(m_socket, status, reason, "{\"error\":\"" + reason + "\"}");
    Log::line(QStringLiteral("refused a request from %1: %2 %3")
                  .arg(m_socket->peerAddress().toString())
                  .arg(status)
                  .arg(QString::fromLatin1(reason)));
}

void RequestGuard::expire()
{
    if (m_inBody || !m_head.isEmpty())
        refuse(408, "Request Timeout");
    else
        m_socket->disconnectFromHost(); // kept alive long enough without a request
}
