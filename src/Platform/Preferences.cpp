/*
 * Keeps typed key-value preferences in one SQLite table and keeps any write the file refuses
 * instead of losing it. The constructor sets private modes on the folder and file, opens and
 * verifies the database, moves an unreadable one aside and starts again, then hands checkpoints to
 * a WalCheckpointer through the WAL hook. Each read looks first in m_unsaved, the values written
 * but not yet committed, and only then at the file. Each write goes into m_unsaved and is stored
 * inside a transaction, its own or the outermost Batch's. It leaves the map only when a commit
 * succeeds; a failed commit starts the retry timer through noteResult.
 */
#include "Platform/Preferences.h"

#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/WalCheckpointer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kind column's values. Every Value built here takes its kind from these four, and the
// in-memory reads compare those pointers, so a kind must come from here and not be a freshly built
// string.
constexpr const char* kindData = "data";
constexpr const char* kindText = "text";
constexpr const char* kindNumber = "number";
constexpr const char* kindBool = "bool";

bool isUnreadableDatabase(int code)
{
    // Extended result codes are turned on after opening, so the low byte holds the primary code:
    // SQLITE_CORRUPT_VTAB still counts as SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Resets a prepared statement when it goes out of scope, so it never holds a read lock.
struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset()
    {
        if (statement) {
            sqlite3_reset(statement);
            // Bindings are cleared too, so the statement keeps no pointer to the buffers that
            // store binds with SQLITE_STATIC.
            sqlite3_clear_bindings(statement);
        }
    }
};

// Creates the file 0600 when missing, or narrows an existing one to 0600.
void makePrivateFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes a symbolic link at path fail instead of being followed, and O_CREAT with
    // 0600 gives a new file its private mode before SQLite opens it.
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // sqlite3_open reports the problem
    ::fchmod(fd, 0600);
    ::close(fd);
}

// A log this long (in pages) is copied back into the file, as SQLite's own default would.
constexpr int checkpointPages = 1000;

void bindKey(sqlite3_stmt* statement, const QByteArray& key)
{
    // SQLITE_TRANSIENT makes SQLite copy the key, so callers may pass a temporary such as
    // key.toUtf8().
    sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

}

Preferences::Preferences(const QString& path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder for the preferences store: %1").arg(folder));
    // Progress and settings are the user's alone; SQLite gives its journal files the file's mode.
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    makePrivateFile(m_path);
    // A journal file that does not exist yet makes chmod fail, which is ignored; SQLite then
    // creates it with the main file's mode.
    for (const char* journal : {"-wal", "-shm"})
        ::chmod(QFile::encodeName(m_path + QLatin1String(journal)).constData(), 0600);

    QString problem;
    OpenResult result = open(&problem);
    // An unreadable file gets one more try as a fresh file; if that also fails, or opening failed
    // for another reason, the constructor throws.
    if (result == OpenResult::Unreadable) {
        // The failed open's statements and connection are released before the files are renamed.
        close();
        moveAside(problem);
        makePrivateFile(m_path);
        result = open(&problem);
    }
    if (result != OpenResult::Opened) {
        close();
        throw Error(QStringLiteral("Cannot open the preferences store %1: %2").arg(m_path, problem));
    }
    // Checkpoints run on a thread of their own instead of inside a commit on this one.
    m_checkpointer = std::make_unique<WalCheckpointer>(m_path);
    // SQLite calls this after each commit with the log's length in pages: a commit leaving 1200
    // pages requests a checkpoint, one leaving 999 does not. Returning SQLITE_OK leaves the
    // commit's result unchanged.
    sqlite3_wal_hook(
        m_db,
        [](void* checkpointer, sqlite3*, const char*, int pages) {
            if (pages >= checkpointPages)
                static_cast<WalCheckpointer*>(checkpointer)->request();
            return SQLITE_OK;
        },
        m_checkpointer.get());
}

Preferences::~Preferences()
{
    // A last try for what the disk refused: it may take it now.
    if (m_db && !m_unsaved.empty()) {
        // finishTransaction is used instead of endTransaction, so a failure here does not start
        // the retry timer of an object being destroyed.
        beginTransaction();
        if (!finishTransaction())
            Log::line(QStringLiteral("%1 changes could not be written to the preferences store %2 (%3) and are lost")
                          .arg(m_unsaved.size())
                          .arg(m_path, m_lastError));
    }
    close();
}

Preferences::OpenResult Preferences::open(QString* problem)
{
    const QByteArray path = QFile::encodeName(m_path);
    // NOMUTEX gives the connection no locking of its own: it must be used from one thread at a
    // time.
    int code = sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int failedCode) {
        *problem = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(failedCode));
        return isUnreadableDatabase(failedCode) ? OpenResult::Unreadable : OpenResult::Failed;
    };
    if (code != SQLITE_OK)
        return fail(code);

    sqlite3_extended_result_codes(m_db, 1);
    // A lock held by another connection is waited on for up to 5 seconds before a statement fails
    // as busy.
    sqlite3_busy_timeout(m_db, 5000);

    // quick_check reports damage inside an otherwise valid file as rows other than "ok".
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr);
    if (code != SQLITE_OK)
        return fail(code);
    code = sqlite3_step(check);
    QString verdict;
    // Only the first row is read: a sound file gives the single row ok, and a damaged one lists
    // its problems.
    if (code == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    // A failing step, such as SQLITE_NOTADB on a file that is not a database, is classified by
    // fail and can lead to the move aside.
    if (code != SQLITE_ROW)
        return fail(code);
    if (verdict != QLatin1String("ok")) {
        *problem = verdict;
        return OpenResult::Unreadable;
    }

    const char* setup = "PRAGMA journal_mode=WAL;"
                        // Durable against the process dying at any moment; a power cut may lose the commits since
                        // the last checkpoint but never damages the file. FULL waits for the disk at each press
                        // (0.5 ms, against 0.04).
                        "PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);";
    code = sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return fail(code);
    // A file SQLite could open only read-only is reported as Failed, not Unreadable, so it is not
    // moved aside and the constructor throws.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        *problem = QStringLiteral("the file is read-only");
        return OpenResult::Failed;
    }

    const auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    };
    // The first statement that fails to compile stops the chain, and its code decides the result.
    if ((code = prepare("SELECT value FROM preferences WHERE key = ?1 AND kind = ?2", &m_select)) != SQLITE_OK
        || (code = prepare("INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                &m_upsert))
            != SQLITE_OK
        || (code = prepare("DELETE FROM preferences WHERE key = ?1", &m_delete)) != SQLITE_OK
        || (code = prepare("SELECT kind, value FROM preferences WHERE key = ?1", &m_selectAny)) != SQLITE_OK
        // A press is one batch: its transaction statements are compiled once, not at every key.
        || (code = prepare("BEGIN IMMEDIATE", &m_begin)) != SQLITE_OK || (code = prepare("COMMIT", &m_commit)) != SQLITE_OK
        || (code = prepare("ROLLBACK", &m_rollback)) != SQLITE_OK)
        return fail(code);
    return OpenResult::Opened;
}

void Preferences::close()
{
    // The hook is removed before the checkpointer it points to is destroyed.
    if (m_db)
        sqlite3_wal_hook(m_db, nullptr, nullptr);
    m_checkpointer.reset(); // before the last connection closes and checkpoints what is left
    // Finalizing a null statement does nothing, so close also cleans up after an open that stopped
    // halfway; every statement is finalized so that close_v2 can release the connection at once.
    for (sqlite3_stmt** statement : {&m_select, &m_selectAny, &m_upsert, &m_delete, &m_begin, &m_commit, &m_rollback}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Preferences::moveAside(const QString& problem)
{
    // The stamp is UTC to the second; a second damaged file in the same second gets -2, then -3
    // and so on appended.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    // The journal files belong to the damaged file; they travel with it.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The main file and its -wal and -shm files move under the same new name, each keeping its
        // suffix.
        if (QFileInfo::exists(m_path + suffix))
            QFile::rename(m_path + suffix, aside + suffix);
    }
    Log::line(QStringLiteral("The preferences store %1 could not be read (%2); it was moved aside to %3 and a fresh store was started.")
                  .arg(m_path, problem, aside));
}

// The caller must reset m_select (the readers use StatementReset), and the row's columns stay
// valid only until then. The kind is bound SQLITE_STATIC because it is one of the constant
// strings.
sqlite3_stmt* Preferences::selectRow(const QString& key, const char* kind) const
{
    const QByteArray keyUtf8 = key.toUtf8();
    bindKey(m_select, keyUtf8);
    sqlite3_bind_text(m_select, 2, kind, -1, SQLITE_STATIC);
    return sqlite3_step(m_select) == SQLITE_ROW ? m_select : nullptr;
}

// A null result means nothing is pending for key; a pointer to an empty optional means a removal
// is pending, which hides the file's row.
const Preferences::Unsaved* Preferences::unsaved(const QString& key) const
{
    const auto found = m_unsaved.find(key);
    return found == m_unsaved.end() ? nullptr : &found->second;
}

std::optional<QByteArray> Preferences::data(const QString& key) const
{
    if (const Unsaved* kept = unsaved(key))
        return *kept && (*kept)->kind == kindData ? std::optional<QByteArray>((*kept)->bytes) : std::nullopt;
    // Declared before the step, so the statement is reset on every return, after the column has
    // been copied into the result.
    StatementReset reset{m_select};
    sqlite3_stmt* row = selectRow(key, kindData);
    if (!row)
        return std::nullopt;
    const void* bytes = sqlite3_column_blob(row, 0);
    // The QByteArray copies the blob before the reset invalidates the pointer; a zero-length blob
    // gives an empty array.
    return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(row, 0));
}

std::optional<QString> Preferences::string(const QString& key) const
{
    if (const Unsaved* kept = unsaved(key))
        return *kept && (*kept)->kind == kindText ? std::optional<QString>(QString::fromUtf8((*kept)->bytes)) : std::nullopt;
    StatementReset reset{m_select};
    sqlite3_stmt* row = selectRow(key, kindText);
    if (!row)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    return QString::fromUtf8(text, sqlite3_column_bytes(row, 0));
}

std::optional<double> Preferences::number(const QString& key) const
{
    if (const Unsaved* kept = unsaved(key))
        return *kept && (*kept)->kind == kindNumber ? std::optional<double>((*kept)->number) : std::nullopt;
    StatementReset reset{m_select};
    sqlite3_stmt* row = selectRow(key, kindNumber);
    if (!row)
        return std::nullopt;
    return sqlite3_column_double(row, 0);
}

std::optional<bool> Preferences::boolean(const QString& key) const
{
    if (const Unsaved* kept = unsaved(key))
        return *kept && (*kept)->kind == kindBool ? std::optional<bool>((*kept)->number != 0) : std::nullopt;
    StatementReset reset{m_select};
    sqlite3_stmt* row = selectRow(key, kindBool);
    if (!row)
        return std::nullopt;
    return sqlite3_column_int(row, 0) != 0;
}

bool Preferences::contains(const QString& key) const
{
    // True for a key of any kind, including one written but not yet committed; false while a
    // removal is pending.
    return stored(key).has_value();
}

std::optional<Preferences::StoredValue> Preferences::stored(const QString& key) const
{
    if (const Unsaved* kept = unsaved(key)) {
        if (!*kept)
            return std::nullopt;
        const Value& value = **kept;
        const bool isBytes = value.kind == kindData || value.kind == kindText;
        // A pending number or bool is turned into text with QByteArray::number, so 0.5 gives "0.5"
        // and true (1.0) gives "1".
        return StoredValue{QString::fromLatin1(value.kind), isBytes ? value.bytes : QByteArray::number(value.number)};
    }
    StatementReset reset{m_selectAny};
    bindKey(m_selectAny, key.toUtf8());
    if (sqlite3_step(m_selectAny) != SQLITE_ROW)
        return std::nullopt;
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(m_selectAny, 0));
    // Column 1 is read as a blob whatever its type; SQLite turns a number into its text form
    // first.
    const void* bytes = sqlite3_column_blob(m_selectAny, 1);
    return StoredValue{QString::fromUtf8(kind), QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_selectAny, 1))};
}

bool Preferences::setData(const QString& key, const QByteArray& value)
{
    return write(key, Value{kindData, value});
}

bool Preferences::setString(const QString& key, const QString& value)
{
    return write(key, Value{kindText, value.toUtf8()});
}

bool Preferences::setNumber(const QString& key, double value)
{
    return write(key, Value{kindNumber, {}, value});
}

bool Preferences::setBool(const QString& key, bool value)
{
    // A bool travels as 1.0 or 0.0 in number, and store writes it as the integer 1 or 0.
    return write(key, Value{kindBool, {}, value ? 1.0 : 0.0});
}

bool Preferences::remove(const QString& key)
{
    return write(key, std::nullopt);
}

bool Preferences::write(const QString& key, Unsaved value)
{
    // Kept until the file has it: a write the disk refuses is stored later, never dropped.
    const auto kept = m_unsaved.insert_or_assign(key, std::move(value)).first;
    // Inside a batch, once the pending values are in the open transaction only this one is stored;
    // before that all of them are, this one included.
    if (m_batchDepth > 0)
        return m_storedAll ? store(kept->first, kept->second) : storeUnsaved();
    // Outside a batch the write gets a transaction of its own, and endTransaction stores every
    // pending value, this one among them.
    beginTransaction();
    return endTransaction();
}

bool Preferences::storeUnsaved()
{
    // std::map visits the keys in order; the first failure stops the loop and leaves m_storedAll
    // false.
    for (const auto& [key, value] : m_unsaved) {
        if (!store(key, value))
            return false;
    }
    m_storedAll = true;
    return true;
}

bool Preferences::store(const QString& key, const Unsaved& value)
{
    // With no open transaction, or after one of its statements failed, nothing more is attempted,
    // since that transaction will be rolled back anyway.
    if (!m_inTransaction || m_transactionFailed)
        return false;
    const QByteArray keyUtf8 = key.toUtf8();
    // A pending removal (an empty optional) runs the DELETE; anything else runs the upsert.
    sqlite3_stmt* statement = value ? m_upsert : m_delete;
    StatementReset reset{statement};
    bindKey(statement, keyUtf8);
    if (value) {
        const QByteArray& bytes = value->bytes;
        sqlite3_bind_text(m_upsert, 2, value->kind, -1, SQLITE_STATIC);
        // SQLITE_STATIC is enough here: bytes stays in m_unsaved until after the step, and
        // StatementReset clears the binding.
        if (value->kind == kindData) // an empty QByteArray has a null pointer: a zero-length blob, not NULL
            sqlite3_bind_blob(m_upsert, 3, bytes.isNull() ? "" : bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        else if (value->kind == kindText)
            sqlite3_bind_text(m_upsert, 3, bytes.isNull() ? "" : bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        else if (value->kind == kindBool)
            sqlite3_bind_int(m_upsert, 3, value->number != 0 ? 1 : 0);
        else
            sqlite3_bind_double(m_upsert, 3, value->number);
    }
    // failNextWrites counts down by one per statement and fails it as a full disk would, marking
    // the transaction failed.
    if (m_failWrites > 0) {
        --m_failWrites;
        m_lastError = QStringLiteral("database or disk is full");
        m_transactionFailed = true;
        return false;
    }
    // Any other failure does the same, and SQLite's message is kept for the log and writeProblem.
    if (sqlite3_step(statement) != SQLITE_DONE) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_transactionFailed = true;
        return false;
    }
    return true;
}

bool Preferences::runOnce(sqlite3_stmt* statement)
{
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code == SQLITE_DONE;
}

void Preferences::beginTransaction()
{
    // The flags start fresh for the new transaction: no failure yet and nothing stored, so the
    // first write in a batch, or the end, stores all pending values.
    m_transactionFailed = false;
    m_storedAll = false;
    // BEGIN IMMEDIATE takes the write lock at once, so a lock held elsewhere fails here, after the
    // busy timeout, rather than in the middle of the writes.
    m_inTransaction = runOnce(m_begin);
    if (!m_inTransaction)
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool Preferences::endTransaction()
{
    const bool stored = finishTransaction();
    noteResult(stored);
    return stored;
}

bool Preferences::finishTransaction()
{
    // What failed before and was not written again in this one is tried now too.
    bool stored = m_inTransaction && (m_storedAll || storeUnsaved()) && !m_transactionFailed;
    if (stored && !runOnce(m_commit)) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        stored = false;
    }
    // Pending values leave memory only after a successful commit.
    if (stored)
        m_unsaved.clear();
    else if (!sqlite3_get_autocommit(m_db))
        runOnce(m_rollback);
    // Cleared in every case, so a later store outside a transaction refuses.
    m_inTransaction = false;
    return stored;
}

void Preferences::noteResult(bool stored)
{
    if (stored) {
        if (!m_writeProblem)
            return; // the usual case
        m_writeProblem.reset();
        // The next failure starts again from the first delay.
        m_retryAttempt = 0;
        m_retry->stop();
        Log::line(QStringLiteral("The preferences store %1 can be written again: everything kept meanwhile is stored").arg(m_path));
        if (m_writeProblemChanged)
            m_writeProblemChanged();
        return;
    }
    // Only the first failure logs and notifies; later ones update the message and keep the retries
    // going.
    const bool first = !m_writeProblem;
    m_writeProblem = m_lastError;
    scheduleRetry();
    if (!first)
        return;
    Log::line(
        QStringLiteral("Could not write to the preferences store %1 (%2): the changes are kept in memory and stored once writing works")
            .arg(m_path, m_lastError));
    if (m_writeProblemChanged)
        m_writeProblemChanged();
}

void Preferences::scheduleRetry()
{
    // The timer is made when first needed. Its timeout runs an empty transaction whose end stores
    // every pending value and, through noteResult, schedules the next retry if that fails too.
    if (!m_retry) {
        m_retry = std::make_unique<QTimer>();
        m_retry->setSingleShot(true);
        QObject::connect(m_retry.get(), &QTimer::timeout, [this] {
            beginTransaction();
            endTransaction();
        });
    }
    if (m_retry->isActive())
        return; // a write between retries does not push the next one back
    // Attempt n waits m_retryDelaysMs[n], and the last entry once past the end: with the default
    // list that is 1, 2, 5, 10, 30, 30 and so on seconds. An empty list waits 30 s every time.
    const int delay = m_retryDelaysMs.isEmpty() ? 30000 : m_retryDelaysMs.value(m_retryAttempt, m_retryDelaysMs.last());
    ++m_retryAttempt;
    m_retry->start(delay);
}

Preferences::Batch::Batch(Preferences& preferences)
    : m_preferences(preferences)
{
    // Only the outermost batch begins the transaction; inner ones just count.
    if (m_preferences.m_batchDepth++ == 0)
        m_preferences.beginTransaction();
}

Preferences::Batch::~Batch()
{
    // Only the outermost batch's end commits, and only it reports through noteResult.
    if (--m_preferences.m_batchDepth == 0)
        m_preferences.endTransaction();
}

int Preferences::checkpointsCompleted() const
{
    // Zero once close has destroyed the checkpointer.
    return m_checkpointer ? m_checkpointer->completed() : 0;
}
