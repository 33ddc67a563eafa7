#pragma once

#include <QByteArray>
#include <QString>

// The backend's folder (0700): the database, the signing secret, the anonymous key (each 0600)
// and the frame storage. Keys are made on first use and kept.
class DataDirectory {
public:
    // Creates the folder if needed and narrows it and its key files to the user; throws
    // std::runtime_error when it cannot be used, or when the secret is empty or another user's.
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
