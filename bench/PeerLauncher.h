#pragma once

#include "BenchSupport.h"

#include <QProcess>

// A Node yardstick server from bench/peer (its modules installed with npm ci), which prints
// "listening on PORT" once it is ready.
class PeerLauncher {
public:
    explicit PeerLauncher(const QString& script, const QStringList& arguments = {})
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(NODE_EXECUTABLE), QStringList{QStringLiteral(PEER_DIR "/") + script} + arguments);
        QByteArray output;
        waitUntil(
            [&] {
                output += m_process.readAll();
                const qsizetype at = output.indexOf("listening on ");
                if (at >= 0 && output.indexOf('\n', at) > at)
                    port = output.mid(at + 13, output.indexOf('\n', at) - at - 13).trimmed().toInt();
                return port != 0 || m_process.state() == QProcess::NotRunning;
            },
            20000);
    }
    ~PeerLauncher()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    int port = 0;

    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};
