#pragma once

#include <QByteArray>
#include <QString>

// The backend's folder: the database, the signing secret (mode 0600), the anonymous key and the
// frame storage. Keys are made on first use and kept.
class DataDirectory {
public:
    // Creates the folder if needed; throws std::runtime_error when it cannot be used.
    explicit DataDirectory(const QString& path);

    static QString defaultPath(); // $XDG_DATA_HOME/wumpets-backend

    const QString& path() const { return m_path; }
    QString databaseFile() const { return m_path + QStringLiteral("/backend.sqlite3"); }
    QString storageFolder() const { return m_path + QStringLiteral("/storage"); }
    const QByteArray& secret() const { return m_secret; }
    const QByteArray& anonKey() const { return m_anonKey; }

private:
    QByteArray loadOrCreateSecret();
    QByteArray loadOrCreateAnonKey();

    QString m_path;
    QByteArray m_secret;
    QByteArray m_anonKey;
};
