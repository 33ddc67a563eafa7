#include "Platform/WalCheckpointer.h"

#include "Platform/Log.h"

#include <QFile>
#include <sqlite3.h>

WalCheckpointer::WalCheckpointer(QString path)
    : m_path(std::move(path))
    , m_thread([this] { run(); })
{
}

WalCheckpointer::~WalCheckpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WalCheckpointer::request()
{
    {
        const std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

int WalCheckpointer::completed() const
{
    const std::lock_guard lock(m_mutex);
    return m_completed;
}

void WalCheckpointer::tellFailure(const QString& problem)
{
    // A failing disk fails every checkpoint alike: one line says it.
    if (std::exchange(m_failureTold, true))
        return;
    Log::line(QStringLiteral("Could not copy the preferences store's log into %1 (%2); the log grows until that works (told once)")
                  .arg(m_path, problem));
}

void WalCheckpointer::run()
{
    sqlite3* db = nullptr;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_requested || m_stopping; });
            if (m_stopping)
                break;
            m_requested = false;
        }
        if (!db) {
            const QByteArray path = QFile::encodeName(m_path);
            if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                tellFailure(QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
                sqlite3_close(db);
                db = nullptr;
                continue; // the next request tries again; the log only grows meanwhile
            }
            sqlite3_busy_timeout(db, 1000);
            // This connection must not start checkpoints of its own when it closes.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            // A connection knows the file is in WAL mode only once it has read it.
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        }
        // Passive: it copies what no reader still needs and never blocks the writer.
        int logPages = -1;
        const int code = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, nullptr);
        if (code == SQLITE_OK && logPages >= 0) {
            const std::lock_guard lock(m_mutex);
            ++m_completed;
        } else if (code != SQLITE_BUSY) { // busy: another checkpoint is running, nothing is wrong
            tellFailure(QString::fromUtf8(sqlite3_errmsg(db)));
        }
    }
    sqlite3_close(db);
}
