#pragma once

#include "BenchSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// A wumpets-backend on an ephemeral loopback port with a fresh data folder, for the benchmarks.
class BackendLauncher {
public:
    explicit BackendLauncher(const QStringList& extraArguments = {})
    {
        // Its log goes to a file: it writes a line per connection, and a pipe nobody drains while
        // a load client blocks would stop the server.
        const QString log = m_dir.filePath(QStringLiteral("backend.log"));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(log);
        m_process.start(QStringLiteral(WUMPETS_BACKEND_PATH), QStringList{"--data-dir", m_dir.path(), "--port", "0"} + extraArguments);
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        waitUntil(
            [&] {
                QFile file(log);
                if (file.open(QIODevice::ReadOnly)) {
                    const auto match = listening.match(QString::fromUtf8(file.read(64 * 1024)));
                    if (match.hasMatch())
                        url = match.captured(1);
                }
                return !url.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            20000);
        QProcess keyCommand;
        keyCommand.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", m_dir.path(), "anon-key"});
        keyCommand.waitForFinished();
        key = keyCommand.readAllStandardOutput().trimmed();
    }
    ~BackendLauncher()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    qint64 pid() const { return m_process.processId(); }

    QString url;
    QByteArray key;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
