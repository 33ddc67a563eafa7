#include "TcpGate.h"

#include "ClientAddress.h"
#include "Platform/Log.h"
#include "RequestGuard.h"

#include <QDateTime>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <unistd.h>

TcpGate::TcpGate(Limits limits, UpgradeHandler onUpgrade, QObject* parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_onUpgrade(std::move(onUpgrade))
{
    // Bursts of connections wait in the kernel instead of being turned away.
    setListenBacklogSize(1024);
    // Should accept() itself fail (out of descriptors), pause briefly instead of spinning on it.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        pauseAccepting();
        QTimer::singleShot(100, this, &TcpGate::resumeAccepting);
    });
}

TcpGate::~TcpGate()
{
    // Connections still open count themselves out while this gate's members still exist.
    qDeleteAll(findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly));
}

void TcpGate::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    const QString peer = ClientAddress::key(socket->peerAddress());
    if (m_open >= m_limits.maxConnections || m_perAddress.value(peer) >= m_limits.maxConnectionsPerAddress) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastRefusalLogMs >= 1000) {
            m_lastRefusalLogMs = now;
            Log::line(QStringLiteral("refused connections from %1: too many open (%2 in all)").arg(peer).arg(m_open));
        }
        socket->abort();
        delete socket;
        return;
    }
    countOpen(socket, peer);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A tap is a few hundred bytes that must leave at once, not wait for the previous one's ACK.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What Qt takes from the kernel for this socket at a time: a whole head and body, no more, so a
    // client that sends faster than it is read is held back by TCP instead of filling memory.
    socket->setReadBufferSize(m_limits.maxHeadBytes + m_limits.maxBodyBytes);
    new RequestGuard(*this, socket);
}

void TcpGate::countOpen(QObject* holder, const QString& peer)
{
    ++m_open;
    ++m_perAddress[peer];
    connect(holder, &QObject::destroyed, this, [gate = QPointer<TcpGate>(this), peer] {
        if (!gate)
            return;
        --gate->m_open;
        if (--gate->m_perAddress[peer] <= 0)
            gate->m_perAddress.remove(peer);
    });
}

void TcpGate::answerAndClose(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& jsonBody)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(jsonBody.size()) + "\r\nConnection: close\r\n\r\n" + jsonBody);
    socket->disconnectFromHost();
}

void TcpGate::admit(QTcpSocket* socket)
{
    addPendingConnection(socket);
}

void TcpGate::upgrade(QTcpSocket* socket, const HttpHead& head, qsizetype headBytes)
{
    // A socket that upgrades hands its connection to another object, which counts from then on.
    const QString peer = ClientAddress::key(socket->peerAddress());
    if (QObject* holder = m_onUpgrade(socket, head, headBytes))
        countOpen(holder, peer);
}
