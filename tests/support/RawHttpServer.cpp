/*
 * Serves fixed bytes on a loopback port. Each accepted socket answers once, on its first readyRead
 * (a single-shot connection), after delayMs. It then either closes or starts a 50 ms timer that
 * writes "x" indefinitely. The timer is a child of the socket, so it is destroyed along with it.
 */
#include "RawHttpServer.h"

#include <QTcpSocket>

RawHttpServer::RawHttpServer(QByteArray bytes, Then then, int delayMs)
    : m_bytes(std::move(bytes))
    , m_then(then)
    , m_delayMs(delayMs)
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection())
            connect(
                socket, &QTcpSocket::readyRead, socket,
                [this, socket] { QTimer::singleShot(m_delayMs, socket, [this, socket] { answer(socket); }); }, Qt::SingleShotConnection);
    });
}

void RawHttpServer::answer(QTcpSocket* socket)
{
    socket->write(m_bytes);
    if (m_then == Then::close) {
        socket->disconnectFromHost();
        return;
    }
    auto* drip = new QTimer(socket);
    connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
    drip->start(50);
}
