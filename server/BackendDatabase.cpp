/*
 * Keeps the backend's SQLite file: a skins catalogue and a table of one-use codes. The constructor
 * creates the file with owner-only permissions, sets a busy timeout, switches to WAL and creates
 * both tables. Each query then goes through the local Statement class, which prepares, binds,
 * steps and finalizes one statement and turns SQLite failures into exceptions, with lock failures
 * as DatabaseBusy. catalogueVersion combines SQLite's data_version with a count of this object's
 * own skin inserts, so callers can tell when a catalogue answer may be stale.
 */
#include "BackendDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Masks off the extended bits, so for example SQLITE_BUSY_SNAPSHOT (517) reduces to SQLITE_BUSY
// (5) and is still reported as DatabaseBusy.
[[noreturn]] void throwFor(sqlite3* db, int code)
{
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DatabaseBusy(sqlite3_errmsg(db));
    throw std::runtime_error(sqlite3_errmsg(db));
}

// Owns one prepared statement and finalizes it in its destructor, including when a later bind or
// step throws.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql)
        : m_db(db)
    {
        if (const int code = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr); code != SQLITE_OK)
            throwFor(db, code);
    }
    ~Statement() { sqlite3_finalize(m_statement); }

    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when bind returns.
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 number) { sqlite3_bind_int64(m_statement, index, number); }
    void bindNull(int index) { sqlite3_bind_null(m_statement, index); }

    // true while rows remain and false once done, so callers loop with while (step()). Any other
    // result throws.
    bool step()
    {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            throwFor(m_db, code);
        return false;
    }

    QString text(int column) const
    {
        // The length comes from sqlite3_column_bytes, so the text is not cut at a NUL byte.
        // Callers that must tell NULL from empty test isNull first.
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)), sqlite3_column_bytes(m_statement, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

QString nowText()
{
    // One fixed UTC layout with milliseconds, so comparing these strings as text matches time
    // order. allCodes' ORDER BY created_at relies on that.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool isUrlColumn(const char* name)
{
    // For example tap_left_url is a URL column and id is not.
    return QByteArray(name).endsWith("_url");
}

}

const QList<BackendDatabase::Column>& BackendDatabase::skinColumns()
{
    using T = Column::Type;
    // Same order as the table definition. selectSkins selects in this order and reads result
    // column c as columns[c]. lootbox_eligible is the only nullable one.
    static const QList<Column> columns = {
        {"id", T::text},
        {"name", T::text},
        {"display_name", T::text},
        {"rarity", T::text},
        {"idle_url", T::text},
        {"tap_left_url", T::text},
        {"tap_right_url", T::text},
        {"tap_both_url", T::text},
        {"is_active", T::boolean},
        {"lootbox_eligible", T::boolean},
        {"created_at", T::text},
    };
    return columns;
}

BackendDatabase::BackendDatabase(const QString& path, int busyTimeoutMs)
{
    // The file holds the unredeemed bonk codes: the user's alone, and so are its journal files,
    // which SQLite creates with the file's mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    // Tightens any -wal or -shm files already present. When they do not exist, chmod fails and is
    // ignored.
    for (const char* journal : {"-wal", "-shm"})
        ::chmod(QFile::encodeName(path + QLatin1String(journal)).constData(), 0600);
    // A failed open can still leave a handle that must be closed. m_db stays null only when SQLite
    // could not allocate one.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + reason);
    }
    // SQLite retries a locked database for this long before returning SQLITE_BUSY, which Statement
    // turns into DatabaseBusy.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // WAL lets this connection read while another process writes. lootbox_eligible has no NOT
    // NULL, matching the optional in SkinRow.
    exec("PRAGMA journal_mode=WAL;"
         "CREATE TABLE IF NOT EXISTS skins ("
         " id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, display_name TEXT NOT NULL, rarity TEXT NOT NULL,"
         " idle_url TEXT NOT NULL, tap_left_url TEXT NOT NULL, tap_right_url TEXT NOT NULL, tap_both_url TEXT NOT NULL,"
         " is_active INTEGER NOT NULL, lootbox_eligible INTEGER, created_at TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS bonk_codes ("
         " code TEXT PRIMARY KEY NOT NULL, tier INTEGER NOT NULL, created_at TEXT NOT NULL, redeemed_at TEXT);");
    // Asked before every catalogue answer: prepared once.
    if (const int code = sqlite3_prepare_v3(m_db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &m_dataVersion, nullptr);
        code != SQLITE_OK)
        throwFor(m_db, code);
}

BackendDatabase::~BackendDatabase()
{
    // Finalized before closing, because sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(m_dataVersion);
    sqlite3_close(m_db);
}

void BackendDatabase::exec(const char* sql) const
{
    char* message = nullptr;
    // Unlike Statement, a lock failure here throws a plain runtime_error. The message is copied
    // before sqlite3_free releases it.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(reason);
    }
}

bool BackendDatabase::isEmpty() const
{
    // One aggregate row always comes back, so step's result is not checked.
    Statement count(m_db, QStringLiteral("SELECT (SELECT count(*) FROM skins) + (SELECT count(*) FROM bonk_codes)"));
    count.step();
    return count.integer(0) == 0;
}

qint64 BackendDatabase::catalogueVersion() const
{
    // data_version moves with every commit of another connection; our own writes count apart.
    const int code = sqlite3_step(m_dataVersion);
    const qint64 version = code == SQLITE_ROW ? sqlite3_column_int64(m_dataVersion, 0) : -1;
    // Reset before any throw, so the persistent statement can run again on the next call.
    sqlite3_reset(m_dataVersion);
    if (code != SQLITE_ROW)
        throwFor(m_db, code);
    return (version << 32) + m_skinWrites;
}

QJsonArray BackendDatabase::selectSkins(const QList<QPair<QString, QString>>& equalities, const QString& publicBase) const
{
    const QList<Column>& columns = skinColumns();
    QStringList names;
    for (const Column& column : columns)
        names.append(QLatin1String(column.name));
    QString sql = QStringLiteral("SELECT %1 FROM skins").arg(names.join(QLatin1String(", ")));
    QStringList conditions;
    // Column names were checked by the caller against skinColumns(); only values are user text.
    for (qsizetype i = 0; i < equalities.size(); ++i)
        conditions.append(QStringLiteral("%1 = ?%2").arg(equalities[i].first).arg(i + 1));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    // rowid order returns skins in insertion order.
    sql += QStringLiteral(" ORDER BY rowid");

    Statement select(m_db, sql);
    for (qsizetype i = 0; i < equalities.size(); ++i) {
        // Named, not a structured binding: clang 14 cannot capture those in the lambda.
        const QString& name = equalities[i].first;
        const QString& value = equalities[i].second;
        const bool boolean = std::any_of(columns.begin(), columns.end(),
            [&](const Column& c) { return name == QLatin1String(c.name) && c.type == Column::Type::boolean; });
        if (boolean)
            select.bind(int(i + 1), qint64(value == QLatin1String("true") ? 1 : 0));
        else
            select.bind(int(i + 1), value);
    }

    QJsonArray rows;
    while (select.step()) {
        QJsonObject row;
        for (int c = 0; c < columns.size(); ++c) {
            const QLatin1String name(columns[c].name);
            if (select.isNull(c))
                row.insert(name, QJsonValue::Null);
            else if (columns[c].type == Column::Type::boolean)
                row.insert(name, select.integer(c) != 0);
            else if (isUrlColumn(columns[c].name) && select.text(c).startsWith(QLatin1Char('/')))
                row.insert(name, publicBase + select.text(c));
            else
                row.insert(name, select.text(c));
        }
        rows.append(row);
    }
    return rows;
}

void BackendDatabase::insertSkin(const SkinRow& row)
{
    // Counted before the insert runs, so catalogueVersion moves even when the insert then throws,
    // for example on a duplicate id.
    ++m_skinWrites;
    // Positional VALUES rely on the table's column order, the same order as skinColumns().
    Statement insert(m_db, QStringLiteral("INSERT INTO skins VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
    insert.bind(1, row.id);
    insert.bind(2, row.name);
    insert.bind(3, row.displayName);
    insert.bind(4, row.rarity);
    insert.bind(5, row.idleUrl);
    insert.bind(6, row.tapLeftUrl);
    insert.bind(7, row.tapRightUrl);
    insert.bind(8, row.tapBothUrl);
    insert.bind(9, qint64(row.isActive));
    if (row.lootboxEligible)
        insert.bind(10, qint64(*row.lootboxEligible));
    else
        insert.bindNull(10);
    // An empty createdAt is stamped with the current time.
    insert.bind(11, row.createdAt.isEmpty() ? nowText() : row.createdAt);
    insert.step();
}

QList<BackendDatabase::SkinRow> BackendDatabase::allSkins() const
{
    Statement select(m_db,
        QStringLiteral("SELECT id, name, display_name, rarity, idle_url, tap_left_url, tap_right_url, "
                       "tap_both_url, is_active, lootbox_eligible, created_at FROM skins ORDER BY rowid"));
    QList<SkinRow> rows;
    while (select.step()) {
        SkinRow row{select.text(0), select.text(1), select.text(2), select.text(3), select.text(4), select.text(5), select.text(6),
            select.text(7), select.integer(8) != 0, std::nullopt, select.text(10)};
        // NULL in lootbox_eligible stays std::nullopt, so "not set" is kept apart from false.
        if (!select.isNull(9))
            row.lootboxEligible = select.integer(9) != 0;
        rows.append(row);
    }
    return rows;
}

void BackendDatabase::insertCode(const QString& code, int tier)
{
    // redeemed_at is left NULL, which marks the code as unused. Inserting an existing code fails
    // on the primary key and throws.
    Statement insert(m_db, QStringLiteral("INSERT INTO bonk_codes (code, tier, created_at) VALUES (?1, ?2, ?3)"));
    insert.bind(1, code);
    insert.bind(2, qint64(tier));
    insert.bind(3, nowText());
    insert.step();
}

QList<BackendDatabase::Code> BackendDatabase::allCodes() const
{
    Statement select(m_db, QStringLiteral("SELECT code, tier, created_at, redeemed_at FROM bonk_codes ORDER BY created_at, code"));
    QList<Code> codes;
    while (select.step())
        codes.append({select.text(0), int(select.integer(1)), select.text(2), select.isNull(3) ? QString() : select.text(3)});
    return codes;
}

BackendDatabase::Redemption BackendDatabase::redeem(const QString& code, int* tier)
{
    // The check for NULL and the update happen in one statement, so of two concurrent redeems of
    // the same code only one gets a row back. tier is written only on success.
    Statement claim(m_db, QStringLiteral("UPDATE bonk_codes SET redeemed_at = ?2 WHERE code = ?1 AND redeemed_at IS NULL RETURNING tier"));
    claim.bind(1, code);
    claim.bind(2, nowText());
    if (claim.step()) {
        *tier = int(claim.integer(0));
        return Redemption::redeemed;
    }
    // Runs only when nothing was claimed, to tell an unknown code from one that was already used.
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM bonk_codes WHERE code = ?1"));
    exists.bind(1, code);
    return exists.step() ? Redemption::alreadyRedeemed : Redemption::notFound;
}
