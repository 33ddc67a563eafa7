#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <functional>
#include <memory>

// One running copy per user: the first takes a lock in the runtime folder and listens there; a
// later launch hands its request to it ("show", or "join CODE" for an invite link) and exits, so
// no press is ever counted twice.
class SingleInstance {
public:
    // The longest request line a running copy reads; a longer or slower one is dropped.
    static constexpr qsizetype maxRequestBytes = 128;
    static constexpr int requestTimeoutMs = 2000;

    explicit SingleInstance(const QString& runtimeDir);

    // True when this process is the one that runs, and onRequest then gets each later launch's
    // request line; otherwise request has been handed to the running copy. Throws Error when the
    // runtime folder cannot be used safely.
    bool claim(std::function<void(const QString& request)> onRequest, const QString& request = QStringLiteral("show"));
    // Lets go of the lock and the socket, so that a new copy can claim them while this one ends.
    void release();

private:
    void readRequest(class QLocalSocket* socket);

    QString m_runtimeDir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    std::function<void(const QString&)> m_onRequest;
};
