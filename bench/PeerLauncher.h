/*
 * Starts a yardstick server and waits up to 20 s for its "listening on" line. port stays 0 if the
 * process exits or never prints a port, which callers read as a failed start. Copying is deleted
 * because the destructor terminates the process.
 */
#pragma once

#include "BenchSupport.h"

#include <QProcess>

// A yardstick server that prints "listening on PORT" once it is ready: a Node one from bench/peer
// (its modules installed with npm ci), or a program.
class PeerLauncher {
public:
    static PeerLauncher node(const QString& script, const QStringList& arguments = {})
    {
        return PeerLauncher(QStringLiteral(NODE_EXECUTABLE), QStringList{QStringLiteral(PEER_DIR "/") + script} + arguments);
    }
    static PeerLauncher program(const QString& path) { return PeerLauncher(path, {}); }

    PeerLauncher(const PeerLauncher&) = delete;
    PeerLauncher& operator=(const PeerLauncher&) = delete;
    ~PeerLauncher()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    int port = 0;
    qint64 pid() const { return m_process.processId(); }

private:
    PeerLauncher(const QString& program, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
        QByteArray output;
        waitUntil(
            [&] {
                // Output is gathered across calls, since the line can arrive in pieces.
                output += m_process.readAll();
                const qsizetype at = output.indexOf("listening on ");
                // Only a complete line is read, so a port cut off mid-read is not taken; 13 is the
                // length of "listening on ".
                if (at >= 0 && output.indexOf('\n', at) > at)
                    port = output.mid(at + 13, output.indexOf('\n', at) - at - 13).trimmed().toInt();
                return port != 0 || m_process.state() == QProcess::NotRunning;
            },
            20000);
    }

    QProcess m_process;
};
