#include "App/EmbeddedBackend.h"

#include "Platform/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int commandTimeoutMs = 10000;
constexpr int probeTimeoutMs = 1500;
constexpr int startTimeoutMs = 15000;
constexpr qint64 maxKeyBytes = 4096;
constexpr qint64 maxLogPeek = 64 * 1024;

bool looksLikeKey(const QByteArray& key)
{
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+$"));
    return !key.isEmpty() && key.size() <= maxKeyBytes && token.match(QString::fromLatin1(key)).hasMatch();
}

}

EmbeddedBackend::EmbeddedBackend(QString program)
    : m_program(std::move(program))
{
}

EmbeddedBackend::~EmbeddedBackend()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // it saves nothing late: every change is committed as it happens
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

std::optional<QString> EmbeddedBackend::findProgram(const QString& applicationDir)
{
    for (const QString& candidate : {applicationDir + QStringLiteral("/wumpets-backend"), applicationDir + QStringLiteral("/../server/wumpets-backend")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return std::nullopt;
}

std::optional<EmbeddedBackend::Endpoint> EmbeddedBackend::start(const QString& logFile)
{
    // The key as the backend left it last time: the one the user's backend at the default address
    // answers to. A first start has none yet, and our own backend makes or renews it before it
    // listens, so it is read again then.
    if (const std::optional<QString> kept = readAnonKey(); kept && answersWithKey(defaultURL, *kept))
        return Endpoint{defaultURL, *kept};
    const std::optional<QString> url = startOwn(logFile);
    if (!url)
        return std::nullopt;
    const std::optional<QString> key = readAnonKey();
    if (!key) {
        Log::line(QStringLiteral("The local backend left no key in %1").arg(dataDir()));
        return std::nullopt;
    }
    return Endpoint{*url, *key};
}

QString EmbeddedBackend::dataDir()
{
    // Where wumpets-backend keeps its data when not told otherwise; ours is told this folder too.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QFileInfo(base).isRelative())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/wumpets-backend");
}

std::optional<QString> EmbeddedBackend::readAnonKey()
{
    // Read from the file rather than asked of `wumpets-backend anon-key`: a process less before
    // the character shows. Only the user's own file is taken.
    QFile file(dataDir() + QStringLiteral("/anon-key"));
    if (QFileInfo(file).ownerId() != ::getuid() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.read(maxKeyBytes + 1).trimmed();
    if (!looksLikeKey(key))
        return std::nullopt;
    return QString::fromLatin1(key);
}

bool EmbeddedBackend::answersWithKey(const QString& url, const QString& anonKey)
{
    // A plain request with a time limit: the event loop is not running yet.
    const QUrl address(url);
    QTcpSocket socket;
    socket.connectToHost(address.host(), quint16(address.port()));
    if (!socket.waitForConnected(probeTimeoutMs))
        return false;
    socket.write("GET /rest/v1/skins?select=id&id=eq.probe HTTP/1.1\r\nHost: " + address.authority().toLatin1() + "\r\napikey: " + anonKey.toLatin1()
        + "\r\nAuthorization: Bearer " + anonKey.toLatin1() + "\r\nConnection: close\r\n\r\n");
    QByteArray head;
    const QDeadlineTimer deadline(probeTimeoutMs);
    while (!head.contains("\r\n") && head.size() < 256 && !deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime())))
        head += socket.read(256 - head.size());
    return head.startsWith("HTTP/1.1 200 ") || head.startsWith("HTTP/1.0 200 ");
}

std::optional<QString> EmbeddedBackend::startOwn(const QString& logFile)
{
    QDir().mkpath(QFileInfo(logFile).path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(logFile, QIODevice::Truncate);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Should the application die without ending it, the backend ends too.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(m_program,
        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), dataDir()});
    if (!m_process.waitForStarted(commandTimeoutMs)) {
        Log::line(QStringLiteral("Could not start the local backend %1: %2").arg(m_program, m_process.errorString()));
        return std::nullopt;
    }
    // It says where it listens in its first lines.
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:[0-9]{1,5})"));
    QFile log(logFile);
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (log.isOpen() || log.open(QIODevice::ReadOnly)) {
            log.seek(0);
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(log.read(maxLogPeek)));
            if (match.hasMatch()) {
                Log::line(QStringLiteral("Started the local backend at %1 (log: %2)").arg(match.captured(1), logFile));
                return match.captured(1);
            }
        }
        QThread::msleep(5); // it listens some 30 ms after its start; every 5 ms of polling shows later pixels
    }
    Log::line(QStringLiteral("The local backend did not start within %1 s (log: %2)").arg(startTimeoutMs / 1000).arg(logFile));
    m_process.kill();
    m_process.waitForFinished(1000);
    return std::nullopt;
}
