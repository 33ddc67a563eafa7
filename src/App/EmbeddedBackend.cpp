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
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QUrl>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int commandTimeoutMs = 10000;
constexpr int probeTimeoutMs = 1500;
constexpr int startTimeoutMs = 15000;
constexpr qint64 maxKeyBytes = 4096;
constexpr qint64 maxLogPeek = 64 * 1024;

// The backend's own last words: the last line of its log (read from its end, bounded).
QString lastLine(const QString& logFile)
{
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    log.seek(std::max<qint64>(0, log.size() - 4096));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    QString line = QString::fromUtf8(lines.last()).trimmed();
    const QString prefix = QStringLiteral("wumpets-backend: ");
    if (line.startsWith(prefix))
        line = line.mid(prefix.size());
    return line.left(300);
}

// The log holds what the backend prints, the demo bonk codes among it: the user's alone.
void makePrivateLog(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

bool looksLikeKey(const QByteArray& key)
{
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+$"));
    return !key.isEmpty() && key.size() <= maxKeyBytes && token.match(QString::fromLatin1(key)).hasMatch();
}

}

EmbeddedBackend::EmbeddedBackend(QString program, quint16 defaultPort)
    : m_program(std::move(program))
    , m_defaultPort(defaultPort)
{
    m_restart.setSingleShot(true);
    QObject::connect(&m_restart, &QTimer::timeout, [this] {
        if (!launch())
            scheduleRestart();
    });
    QObject::connect(&m_process, &QProcess::finished, [this](int status) { onEnded(status); });
}

EmbeddedBackend::~EmbeddedBackend()
{
    m_restart.stop();
    m_process.disconnect(); // its end is ours, not news
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate(); // it saves nothing late: every change is committed as it happens
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
    if (m_listener >= 0)
        ::close(m_listener);
}

std::optional<QString> EmbeddedBackend::findProgram(const QString& applicationDir)
{
    for (const QString& candidate :
        {applicationDir + QStringLiteral("/wumpets-backend"), applicationDir + QStringLiteral("/../server/wumpets-backend")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return std::nullopt;
}

std::optional<EmbeddedBackend::Endpoint> EmbeddedBackend::start(const QString& logFile)
{
    m_logFile = logFile;
    // The key as the backend left it last time, if it still holds: the one the user's backend at
    // the default address answers to. It goes only to a listener of this user's.
    const std::optional<QString> kept = readCurrentKey();
    const QString defaultURL = QStringLiteral("http://127.0.0.1:%1").arg(m_defaultPort);
    if (kept && listenerIsOurs(m_defaultPort) && answersWithKey(defaultURL, *kept))
        return Endpoint{defaultURL, *kept};
    const std::optional<QString> url = startOwn();
    if (!url)
        return std::nullopt;
    // Nothing waits for the backend: what is asked before it is ready waits in its socket's queue.
    if (kept)
        return Endpoint{*url, *kept};
    // A first start: the backend makes its key before it listens.
    if (!waitUntilListening())
        return std::nullopt;
    const std::optional<QString> key = readCurrentKey();
    if (!key) {
        fail(QStringLiteral("it left no key in %1").arg(dataDir()));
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
    const QJsonObject claims
        = QJsonDocument::fromJson(QByteArray::fromBase64(key.split('.').at(1), QByteArray::Base64UrlEncoding)).object();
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
    socket.write("GET /rest/v1/skins?select=id&id=eq.probe HTTP/1.1\r\nHost: " + address.authority().toLatin1()
        + "\r\napikey: " + anonKey.toLatin1() + "\r\nAuthorization: Bearer " + anonKey.toLatin1() + "\r\nConnection: close\r\n\r\n");
    QByteArray head;
    const QDeadlineTimer deadline(probeTimeoutMs);
    while (!head.contains("\r\n") && head.size() < 256 && !deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime())))
        head += socket.read(256 - head.size());
    return head.startsWith("HTTP/1.1 200 ") || head.startsWith("HTTP/1.0 200 ");
}

bool EmbeddedBackend::listenerIsOurs(quint16 port)
{
    // Addresses in the kernel's own hex: what a connection to 127.0.0.1 can reach (the loopback
    // address or any address, over IPv4 or IPv6).
    const QString portHex = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    const QStringList reaching{QStringLiteral("0100007F"), QStringLiteral("00000000"), QStringLiteral("00000000000000000000000000000000"),
        QStringLiteral("0000000000000000FFFF00000100007F")};
    bool found = false;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column names
        while (!file.atEnd()) {
            // "sl local_address rem_address st tx:rx tr:when retrnsmt uid ..."
            const QList<QByteArray> fields = file.readLine(512).simplified().split(' ');
            if (fields.size() < 8 || fields[3] != "0A" || !fields[1].endsWith(portHex.toLatin1()))
                continue;
            if (!reaching.contains(QString::fromLatin1(fields[1].chopped(portHex.size()))))
                continue;
            if (fields[7].toUInt() != ::getuid())
                return false;
            found = true;
        }
    }
    return found;
}

std::optional<QString> EmbeddedBackend::startOwn()
{
    // The listening socket is made here and handed over: its address is known at once, and no
    // request made before the backend is ready is refused.
    if (!openListener())
        return std::nullopt;
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
    QDir().mkpath(QFileInfo(m_logFile).path());
    makePrivateLog(m_logFile);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_logFile, QIODevice::Truncate);
    if (!launch())
        return std::nullopt;
    m_process.setStandardOutputFile(m_logFile, QIODevice::Append); // a restart keeps what came before
    Log::line(QStringLiteral("Started the local backend at %1 (log: %2)").arg(url, m_logFile));
    return url;
}

bool EmbeddedBackend::openListener()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::listen(m_listener, SOMAXCONN) == 0)
        return true;
    fail(QStringLiteral("no loopback socket could be opened for it (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
    return false;
}

bool EmbeddedBackend::launch()
{
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([listener = m_listener] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // should the application die without ending it, it ends too
        ::fcntl(listener, F_SETFD, 0); // the backend, and no other program started here, inherits the socket
    });
    m_process.start(m_program, {QStringLiteral("--listen-fd"), QString::number(m_listener), QStringLiteral("--data-dir"), dataDir()});
    if (!m_process.waitForStarted(commandTimeoutMs)) {
        fail(QStringLiteral("%1 could not be run (%2)").arg(m_program, m_process.errorString()));
        return false;
    }
    m_launchedAtMs = QDateTime::currentMSecsSinceEpoch();
    return true;
}

void EmbeddedBackend::fail(const QString& reason)
{
    m_problem = QStringLiteral("The local backend could not start: %1. Its log: %2")
                    .arg(reason.isEmpty() ? QStringLiteral("it said nothing") : reason, m_logFile);
    Log::line(Log::escaped(m_problem)); // the backend's own words: one line, whatever they hold
}

void EmbeddedBackend::onEnded(int status)
{
    // A backend that ran a while and then ended starts again soon; one that keeps ending at once
    // is tried less and less often.
    if (QDateTime::currentMSecsSinceEpoch() - m_launchedAtMs > m_restartDelaysMs.last())
        m_restartAttempt = 0;
    const int delayMs = scheduleRestart();
    Log::line(QStringLiteral("The local backend ended (status %1); starting it again in %2 s; its log: %3")
                  .arg(status)
                  .arg(delayMs / 1000.0)
                  .arg(m_logFile));
    // Told once a run: it is started again by itself, and its last words say why it ended.
    if (m_onEnded && !std::exchange(m_endTold, true))
        m_onEnded(QStringLiteral("%1. Flumbo Zomps starts it again by itself; its log: %2").arg(lastLine(m_logFile), m_logFile));
}

int EmbeddedBackend::scheduleRestart()
{
    const int delayMs = m_restartDelaysMs.value(m_restartAttempt, m_restartDelaysMs.last());
    ++m_restartAttempt;
    m_restart.start(delayMs);
    return delayMs;
}

bool EmbeddedBackend::waitUntilListening()
{
    QFile log(m_logFile);
    const QDeadlineTimer deadline(startTimeoutMs);
    const QSignalBlocker firstStart(m_process); // an end now is a failed start, not one to start again
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if ((log.isOpen() || log.open(QIODevice::ReadOnly)) && log.seek(0) && log.read(maxLogPeek).contains(" listening on "))
            return true;
        m_process.waitForFinished(5); // a backend that gives up is seen at once, not after the timeout
    }
    const QString reason = m_process.state() == QProcess::Running
        ? QStringLiteral("it did not start within %1 s").arg(startTimeoutMs / 1000)
        : lastLine(m_logFile);
    fail(reason);
    m_process.disconnect(); // not to be started again
    m_process.kill();
    m_process.waitForFinished(1000);
    return false;
}
