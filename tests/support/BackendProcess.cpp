/*
 * Launches the backend executable as a child process with its own temporary data folder, reads its
 * merged output until a "listening on" line gives the loopback URL, then gets the anon key from a
 * separate admin run against the same folder. All output read from the process is added to one
 * buffer, so output() returns everything printed so far, even across restarts. restart reuses the
 * recorded port and the extra arguments given to the constructor.
 */
#include "BackendProcess.h"

#include "EventWait.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <csignal>

BackendProcess::BackendProcess(const QStringList& extraArguments)
    : m_extraArguments(extraArguments)
{
    // Port 0 lets the server pick a free port, and the real port is read from its startup line.
    start(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extraArguments);
}

BackendProcess::~BackendProcess()
{
    // The server is asked to stop first and is only killed if it has not ended within five
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

bool BackendProcess::start(const QStringList& arguments)
{
    m_url.clear();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(WUMPETS_BACKEND_PATH), QStringList{QStringLiteral("--data-dir"), m_dataDir.path()} + arguments);
    m_process.waitForStarted(10000);
    // The pattern is matched against everything read since this start, not each chunk alone,
    // because the line may arrive split across reads.
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QByteArray startup;
    waitUntil(
        [&] {
            const QByteArray chunk = m_process.readAll();
            startup += chunk;
            m_output += chunk;
            const auto match = listening.match(QString::fromUtf8(startup));
            if (match.hasMatch())
                m_url = match.captured(1);
            // The wait also ends when the process exits, which leaves the URL empty and makes
            // isRunning false.
            return !m_url.isEmpty() || m_process.state() == QProcess::NotRunning;
        },
        20000);
    m_anonKey = admin({QStringLiteral("anon-key")}).trimmed();
    return isRunning();
}

QByteArray BackendProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}

QByteArray BackendProcess::outputUpToNow()
{
    // A WebSocket upgrade to a path that does not exist: refused, and logged as "GET <path> 404".
    const QByteArray marker = "/output-marker-" + QByteArray::number(++m_markers);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(m_url).port()));
    socket.write("GET " + marker + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    waitUntil([&] { return output().contains("GET " + marker + " 404"); });
    return output();
}

QByteArray BackendProcess::admin(const QStringList& arguments) const
{
    QProcess command;
    command.start(QStringLiteral(WUMPETS_BACKEND_PATH), QStringList{QStringLiteral("--data-dir"), m_dataDir.path()} + arguments);
    command.waitForFinished(10000);
    return command.readAllStandardOutput();
}

bool BackendProcess::restart(int downtimeMs)
{
    const QString port = m_url.section(QLatin1Char(':'), -1);
    m_process.terminate();
    m_process.waitForFinished(5000);
    // Saves the old process's last output into m_output before start begins reading from the new
    // process.
    output();
    runEventsFor(downtimeMs);
    return start(QStringList{QStringLiteral("--port"), port} + m_extraArguments);
}

void BackendProcess::freeze(bool frozen)
{
    ::kill(pid_t(m_process.processId()), frozen ? SIGSTOP : SIGCONT);
}

qint64 BackendProcess::residentKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}
