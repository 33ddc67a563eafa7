#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class QTimer;
class WalCheckpointer;

// The per-user key-value store: one SQLite file with the table
// preferences(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value), where kind is
// "data", "text", "number" or "bool". Every write is one committed transaction, so a
// change survives the process being killed right after the call returns. A write the file refuses
// (a full disk, a file made read-only, a lock held elsewhere) is not lost: it is kept in memory,
// read back from there, and stored with the next write or a retry (after 1, 2, 5, 10, then every
// 30 s), whichever comes first; the failure is logged once, and again when writing works.
class Preferences {
public:
    // Opens the store at path, creating it and its folder when missing; the folder is private to
    // the user (0700) and so is the file (0600). A file that is not a
    // readable database is moved aside (timestamped name, same folder) and a fresh store starts.
    // Throws Error when the store cannot be used at all (for example an unwritable folder).
    explicit Preferences(const QString& path);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    const QString& path() const { return m_path; }

    // Each read gives nothing when the key is absent or holds a value of another kind.
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    bool contains(const QString& key) const;
    // The value under key whatever its kind ("data", "text", "number" or "bool"), as bytes.
    struct StoredValue {
        QString kind;
        QByteArray bytes;
    };
    std::optional<StoredValue> stored(const QString& key) const;

    // Each write returns whether it was committed (kept in memory to be stored later when not).
    bool setData(const QString& key, const QByteArray& value);
    bool setString(const QString& key, const QString& value);
    bool setNumber(const QString& key, double value);
    bool setBool(const QString& key, bool value);
    bool remove(const QString& key);

    // Makes the writes done while it lives one transaction: all of them are stored or, if the
    // process dies first, none. Inside one, a write's result says it ran; what the commit at the
    // end cannot store is kept as a failed write is. Batches nest; the outermost one commits.
    class Batch {
    public:
        explicit Batch(Preferences& preferences);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Preferences& m_preferences;
    };

    // How many checkpoints the background thread has completed.
    int checkpointsCompleted() const;

    // While writes are kept in memory because the file refuses them: why, in SQLite's words.
    std::optional<QString> writeProblem() const { return m_writeProblem; }
    // The notification the application posts when writeProblem() changes.
    static inline const QString writeProblemDidChange = QStringLiteral("PreferencesWriteProblemDidChange");
    // Told when writes start failing and when they are all stored again.
    void onWriteProblemChanged(std::function<void()> listener) { m_writeProblemChanged = std::move(listener); }
    // For tests: the next count statements that write fail as the disk would.
    void failNextWrites(int count) { m_failWrites = count; }
    void setRetryDelays(QList<int> delaysMs) { m_retryDelaysMs = std::move(delaysMs); }

private:
    enum class OpenResult { Opened, Unreadable, Failed };

    OpenResult open(QString* problem);
    void close();
    void moveAside(const QString& problem);
    // A value as written, before it reaches the file; nothing for a removal.
    struct Value {
        const char* kind;
        QByteArray bytes; // data and text (UTF-8)
        double number = 0; // number and bool
    };
    using Unsaved = std::optional<Value>;
    sqlite3_stmt* selectRow(const QString& key, const char* kind) const;
    // The value written under key that the file does not have yet, if there is one.
    const Unsaved* unsaved(const QString& key) const;
    bool write(const QString& key, Unsaved value);
    // Writes every kept value into the open transaction; false at the first that fails.
    bool storeUnsaved();
    bool store(const QString& key, const Unsaved& value);
    // Steps a statement that returns no rows and resets it; true when it succeeded.
    bool runOnce(sqlite3_stmt* statement);
    void beginTransaction();
    // Commits (or rolls back) the outermost transaction; true when everything kept is stored.
    bool endTransaction();
    // The same, without telling or retrying.
    bool finishTransaction();
    void noteResult(bool stored);
    void scheduleRetry();

    QString m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_selectAny = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    int m_batchDepth = 0;
    bool m_inTransaction = false;
    bool m_transactionFailed = false;
    bool m_storedAll = false; // every kept value is written in the open transaction
    QString m_lastError;
    std::map<QString, Unsaved> m_unsaved;
    std::optional<QString> m_writeProblem;
    std::function<void()> m_writeProblemChanged;
    std::unique_ptr<QTimer> m_retry;
    QList<int> m_retryDelaysMs{1000, 2000, 5000, 10000, 30000};
    int m_retryAttempt = 0;
    int m_failWrites = 0;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};
