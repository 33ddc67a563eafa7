#pragma once

#include "JsonHelpers.h"
#include "Platform/Preferences.h"
#include "QtPrinters.h"

#include <QMap>
#include <QTemporaryDir>
#include <memory>

// A real preferences file in a fresh temporary folder, removed with the fixture.
class TempStore {
public:
    TempStore();

    QString path() const { return m_dir.filePath(QStringLiteral("preferences.sqlite3")); }
    QString dir() const { return m_dir.path(); }
    Preferences& preferences() { return *m_preferences; }
    // Closes and opens the file again, as a new launch would.
    Preferences& reopen();
    void putJson(const QString& key, const char* json) { m_preferences->setData(key, QByteArray(json)); }
    // Every stored value whose key starts with prefix, read through a connection of its own.
    QMap<QString, QByteArray> valuesUnder(const QString& prefix) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
};
