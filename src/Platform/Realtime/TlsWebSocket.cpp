/*
 * Wraps a QWebSocket as a RealtimeSocket. It relays the connected, disconnected and text signals
 * unchanged and turns each socket error into failed() with the socket's error text.
 */
#include "Platform/Realtime/TlsWebSocket.h"

TlsWebSocket::TlsWebSocket(QObject* parent)
    : RealtimeSocket(parent)
{
    // Both limits get the same cap, so an oversized message is refused whether it comes in one
    // frame or in many.
    m_socket.setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    m_socket.setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    connect(&m_socket, &QWebSocket::connected, this, &RealtimeSocket::connected);
    connect(&m_socket, &QWebSocket::disconnected, this, &RealtimeSocket::disconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeSocket::textMessageReceived);
    connect(
        &m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] { Q_EMIT failed(m_socket.errorString()); });
}

TlsWebSocket::~TlsWebSocket()
{
    // Its last signals would reach this object half gone.
    m_socket.disconnect(this);
    m_socket.abort();
}

// Returns the error text once any error is recorded, and otherwise the close reason, which is
// empty when neither exists.
QString TlsWebSocket::problem() const
{
    // It may say disconnected before it reports its error.
    if (m_socket.error() != QAbstractSocket::UnknownSocketError)
        return m_socket.errorString();
    return m_socket.closeReason();
}
