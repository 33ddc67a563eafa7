#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

// A real wumpets-backend on an ephemeral loopback port with its own temporary data folder.
class BackendProcess {
public:
    explicit BackendProcess(const QStringList& extraArguments = {});
    ~BackendProcess();

    bool isRunning() const { return m_process.state() == QProcess::Running && !m_url.isEmpty(); }
    const QString& url() const { return m_url; } // http://127.0.0.1:<port>
    const QByteArray& anonKey() const { return m_anonKey; }
    QString dataDir() const { return m_dataDir.path(); }
    QByteArray output(); // everything printed so far
    // Everything printed up to now: a request the server logs is sent and its line awaited, so that
    // the lines of all that came before have arrived too.
    QByteArray outputUpToNow();
    // Runs an admin command against the same data folder and returns what it printed.
    QByteArray admin(const QStringList& arguments) const;
    // Stops the server with SIGTERM and starts it again on the same port and data after downtimeMs
    // (the event loop runs meanwhile).
    bool restart(int downtimeMs = 0);
    // The server's resident memory in KiB, from /proc.
    qint64 residentKiB() const;
    // Freezes and thaws the server process (SIGSTOP, SIGCONT): sockets stay open but nothing answers.
    void freeze(bool frozen);

private:
    bool start(const QStringList& arguments);

    QTemporaryDir m_dataDir;
    QStringList m_extraArguments;
    QProcess m_process;
    QByteArray m_output;
    QString m_url;
    QByteArray m_anonKey;
    int m_markers = 0;
};
