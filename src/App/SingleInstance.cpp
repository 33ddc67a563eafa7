/*
 * Claims a lock file in the runtime folder. The winner listens on a local socket beside it. A
 * loser sends its request as one line to that socket and returns false. Each incoming connection
 * is read once, under a timeout and a size cap, and its trimmed line goes to the callback.
 */
#include "App/SingleInstance.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QLocalSocket>
#include <QTimer>

SingleInstance::SingleInstance(const QString& runtimeDir)
    : m_runtimeDir(runtimeDir)
{
}

bool SingleInstance::claim(std::function<void(const QString&)> onRequest, const QString& request)
{
    Paths::makePrivateFolder(m_runtimeDir);
    const QString socketPath = m_runtimeDir + QStringLiteral("/wumpets.socket");
    m_lock = std::make_unique<QLockFile>(m_runtimeDir + QStringLiteral("/wumpets.lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(1000)) {
            // The request is cut to one byte under the cap, leaving room for the newline, so the
            // whole line fits what the running copy reads.
            socket.write(request.toUtf8().left(maxRequestBytes - 1) + '\n');
            socket.waitForBytesWritten(1000);
        }
        return false;
    }
    m_onRequest = std::move(onRequest);
    // Removes a socket file left by a copy that ended without closing it, because that leftover
    // file would make listen fail.
    QLocalServer::removeServer(socketPath);
    m_server.listen(socketPath);
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            readRequest(socket);
    });
    return true;
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    // One short line, soon, or nothing: a stuck or chatty client is dropped.
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(requestTimeoutMs, socket, [socket] { socket->abort(); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (socket->canReadLine()) {
            const QString line = QString::fromUtf8(socket->readLine(maxRequestBytes)).trimmed();
            socket->abort();
            m_onRequest(line);
        } else if (socket->bytesAvailable() >= maxRequestBytes) {
            socket->abort();
        }
    });
}

void SingleInstance::release()
{
    m_server.close();
    if (m_lock)
        m_lock->unlock();
}
