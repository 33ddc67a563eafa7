#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL 15 cluster in a temporary folder, listening on a free loopback port with
// trust authentication, stopped and removed with the object. As root the server runs as the
// postgres system user (PostgreSQL refuses root).
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();

    bool isRunning() const { return m_running; }
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    // The superuser's connection string, as a hosted project hands it to its functions.
    QString url() const;

    struct Result {
        bool ok = false;
        QString output; // rows unaligned, one per line, fields separated by |
        QString error;
    };
    // Runs SQL (one or more statements) with psql as the superuser, stopping at the first error.
    Result sql(const QString& statements) const;
    Result sqlFile(const QString& path) const;
    // A psql process running the statements, started but not waited for.
    QProcess* startSql(const QString& statements, QObject* parent) const;

private:
    QStringList psqlArguments() const;
    bool runAsOwner(const QString& program, const QStringList& arguments, QString* output);

    QTemporaryDir m_root;
    QString m_dataDir;
    int m_port = 0;
    bool m_running = false;
    QString m_failure;
};
