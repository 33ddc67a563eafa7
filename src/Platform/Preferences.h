#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class WalCheckpointer;

// The per-user key-value store: one SQLite file with the table
// preferences(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value), where kind is
// "data", "text", "number" or "bool". Every write is one committed transaction, so a
// change survives the process being killed right after the call returns.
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

    // The store at Paths::preferencesFile(), opened on first use.
    static Preferences& shared();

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

    // Each write returns whether it was committed; a failure also prints one line.
    bool setData(const QString& key, const QByteArray& value);
    bool setString(const QString& key, const QString& value);
    bool setNumber(const QString& key, double value);
    bool setBool(const QString& key, bool value);
    bool remove(const QString& key);

    // Makes the writes done while it lives one transaction: all of them are stored or, if the
    // process dies first, none. Inside one, a write's result says it ran, and the commit at the end
    // prints a line if it fails. Batches nest; the outermost one commits.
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

private:
    enum class OpenResult { Opened, Unreadable, Failed };

    OpenResult open(QString* problem);
    void close();
    void moveAside(const QString& problem);
    sqlite3_stmt* selectRow(const QString& key, const char* kind) const;
    bool runWrite(sqlite3_stmt* statement, const QString& key);
    // Steps a statement that returns no rows and resets it; true when it succeeded.
    bool runOnce(sqlite3_stmt* statement);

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
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};
