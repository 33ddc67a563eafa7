#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

// Copies a store's write-ahead log back into its file on a thread of its own, through a
// connection of its own. A checkpoint waits for the disk (fdatasync) and a key press must not;
// SQLite's own automatic checkpoint would run inside the commit of whichever press filled the log.
class WalCheckpointer {
public:
    explicit WalCheckpointer(QString path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for a checkpoint soon; returns at once. Requests made while one runs are merged.
    void request();
    // How many checkpoints have completed (for tests and measurements).
    int completed() const;

private:
    void tellFailure(const QString& problem);
    void run();

    QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    int m_completed = 0;
    bool m_failureTold = false; // the thread's own
    std::thread m_thread;
};
