#include "App/EmbeddedBackend.h"

#include "Platform/Log.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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
    m_process.disconnect(); // its end is ours, not news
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
    // The key as the backend left it last time, if it still holds: the one the user's backend at
    // the default address answers to.
    const std::optional<QString> kept = readCurrentKey();
    if (kept && answersWithKey(defaultURL, *kept))
        return Endpoint{defaultURL, *kept};
    const std::optional<QString> url = startOwn(logFile);
    if (!url)
        return std::nullopt;
    // Nothing waits for the backend: what is asked before it is ready waits in its socket's queue.
    if (kept)
        return Endpoint{*url, *kept};
    // A first start: the backend makes its key before it listens.
    if (!waitUntilListening(logFile))
        return std::nullopt;
    const std::optional<QString> key = readCurrentKey();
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

std::optional<QString> EmbeddedBackend::readCurrentKey()
{
    // Read from the file rather than asked of `wumpets-backend anon-key`: a process less before
    // the character shows. Only the user's own file is taken, and only a key the backend will
    // not replace when it starts: one made since its secret and not expired.
    const QFileInfo keyFile(dataDir() + QStringLiteral("/anon-key"));
    const QFileInfo secretFile(dataDir() + QStringLiteral("/jwt-secret"));
    if (keyFile.ownerId() != ::getuid() || !secretFile.exists() || keyFile.lastModified() < secretFile.lastModified())
        return std::nullopt;
    QFile file(keyFile.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.read(maxKeyBytes + 1).trimmed();
    if (!looksLikeKey(key))
        return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(key.split('.').at(1), QByteArray::Base64UrlEncoding)).object();
    if (claims.value(QLatin1String("exp")).toInteger() <= QDateTime::currentSecsSinceEpoch())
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
    // The listening socket is made here and handed over: its address is known at once, and no
    // request made before the backend is ready is refused.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, SOMAXCONN) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        Log::line(QStringLiteral("Could not open a loopback socket for the local backend: ") + QString::fromLocal8Bit(std::strerror(errno)));
        if (listener >= 0)
            ::close(listener);
        return std::nullopt;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
    QDir().mkpath(QFileInfo(logFile).path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(logFile, QIODevice::Truncate);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([listener] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // should the application die without ending it, it ends too
        ::fcntl(listener, F_SETFD, 0); // the backend, and no other program started here, inherits the socket
    });
    m_process.start(m_program, {QStringLiteral("--listen-fd"), QString::number(listener), QStringLiteral("--data-dir"), dataDir()});
    const bool started = m_process.waitForStarted(commandTimeoutMs);
    ::close(listener); // the backend's copy is the one that stays: when it ends, connections are refused
    if (!started) {
        Log::line(QStringLiteral("Could not start the local backend %1: %2").arg(m_program, m_process.errorString()));
        return std::nullopt;
    }
    QObject::connect(&m_process, &QProcess::finished, [logFile](int status) {
        Log::line(QStringLiteral("The local backend ended (status %1); its log: %2").arg(status).arg(logFile));
    });
    Log::line(QStringLiteral("Started the local backend at %1 (log: %2)").arg(url, logFile));
    return url;
}

bool EmbeddedBackend::waitUntilListening(const QString& logFile)
{
    QFile log(logFile);
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if ((log.isOpen() || log.open(QIODevice::ReadOnly)) && log.seek(0) && log.read(maxLogPeek).contains(" listening on "))
            return true;
        QThread::msleep(5);
    }
    Log::line(QStringLiteral("The local backend did not start within %1 s (log: %2)").arg(startTimeoutMs / 1000).arg(logFile));
    m_process.kill();
    m_process.waitForFinished(1000);
    return false;
}
