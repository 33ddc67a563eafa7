#pragma once

#include "BenchSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// A wumpets-backend on an ephemeral loopback port with a fresh data folder, for the benchmarks.
class BackendLauncher {
public:
    explicit BackendLauncher(const QStringList& extraArguments = {})
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(WUMPETS_BACKEND_PATH), QStringList{"--data-dir", m_dir.path(), "--port", "0"} + extraArguments);
        QByteArray output;
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        waitUntil([&] {
            output += m_process.readAll();
            const auto match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch())
                url = match.captured(1);
            return !url.isEmpty();
        }, 20000);
        QProcess keyCommand;
        keyCommand.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", m_dir.path(), "anon-key"});
        keyCommand.waitForFinished();
        key = keyCommand.readAllStandardOutput().trimmed();
        // The server logs every connection; keep its pipe drained.
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_process.readAll(); });
    }
    ~BackendLauncher()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    QString url;
    QByteArray key;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
