#include "App/SingleInstance.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString& runtimeDir)
    : m_runtimeDir(runtimeDir)
{
}

bool SingleInstance::claim(std::function<void()> onShowRequested)
{
    Paths::makePrivateFolder(m_runtimeDir);
    const QString socketPath = m_runtimeDir + QStringLiteral("/wumpets.socket");
    m_lock = std::make_unique<QLockFile>(m_runtimeDir + QStringLiteral("/wumpets.lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(1000)) {
            socket.write("show\n");
            socket.waitForBytesWritten(1000);
        }
        return false;
    }
    QLocalServer::removeServer(socketPath);
    m_server.listen(socketPath);
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this, onShowRequested] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            onShowRequested();
        }
    });
    return true;
}

void SingleInstance::release()
{
    m_server.close();
    if (m_lock)
        m_lock->unlock();
}
