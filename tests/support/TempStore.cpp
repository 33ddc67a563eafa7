/*
 * Keeps a Preferences on a file in a temporary folder. reopen resets the old instance before
 * building the new one, so the file is closed before it is opened again. valuesUnder reads through
 * its own read-only SQLite connection. It matches keys by their leading substring: the prefix
 * "skin." matches "skin.owned", and an empty prefix matches every key. If the file fails to open,
 * the result is an empty map.
 */
#include "TempStore.h"

#include <QFile>
#include <sqlite3.h>

TempStore::TempStore()
    : m_preferences(std::make_unique<Preferences>(path()))
{
}

Preferences& TempStore::reopen()
{
    m_preferences.reset();
    m_preferences = std::make_unique<Preferences>(path());
    return *m_preferences;
}

QMap<QString, QByteArray> TempStore::valuesUnder(const QString& prefix) const
{
    QMap<QString, QByteArray> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM preferences WHERE substr(key, 1, length(?1)) = ?1", -1, &select, nullptr);
        const QByteArray utf8 = prefix.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the prefix bytes.
        sqlite3_bind_text(select, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(select) == SQLITE_ROW)
            values.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))),
                QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 1)), sqlite3_column_bytes(select, 1)));
        sqlite3_finalize(select);
    }
    // The close runs even when the open failed, because a failed open can still hand back a
    // handle.
    sqlite3_close(db);
    return values;
}
