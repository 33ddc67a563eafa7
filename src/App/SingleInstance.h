#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <functional>
#include <memory>

// One running copy per user: the first takes a lock in the runtime folder and listens there; a
// later launch asks it to show itself and then exits, so no press is ever counted twice.
class SingleInstance {
public:
    explicit SingleInstance(const QString& runtimeDir);

    // True when this process is the one that runs; otherwise the running one has been asked to show
    // itself. Throws Error when the runtime folder cannot be used safely.
    bool claim(std::function<void()> onShowRequested);
    // Lets go of the lock and the socket, so that a new copy can claim them while this one ends.
    void release();

private:
    QString m_runtimeDir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
