/*
 * Loads the application configuration from a small JSON file. Each field falls back to its default
 * on its own, and an unreadable or malformed file gives the whole default configuration with one
 * logged line. shared() loads the file from the config directory on its first call.
 * localBackendFailed, localBackendEnded and useLocalBackend then change that same shared instance,
 * which is where backendDescription reads them from.
 */
#include "Platform/AppConfig.h"

#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 maxConfigBytes = 64 * 1024;

// The file's bytes when it is a regular file of at most 64 KiB. Anything else (a FIFO, a device,
// a link to one, a huge file) is refused with one line without being read, so it can neither
// block the start nor fill memory. Nothing when the file does not exist.
std::optional<QByteArray> readSmallRegularFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO with no writer must not wait for one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is the ordinary case and logs nothing; any other open failure is logged
        // with its system reason.
        if (errno != ENOENT)
            Log::line(QStringLiteral("Could not read %1 (%2); using the default configuration.")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return std::nullopt;
    }
    QFile file;
    struct stat info { };
    QString problem;
    // fstat works on the descriptor already opened, so the type and size checks apply to that file
    // and not to whatever the path names later.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        problem = QStringLiteral("not a regular file");
    else if (info.st_size > maxConfigBytes)
        problem = QStringLiteral("larger than 64 KiB");
    else if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        problem = file.errorString();
    if (!problem.isEmpty()) {
        // Once QFile has opened the descriptor with AutoCloseHandle it closes it itself; before
        // that, it must be closed here, and exactly once.
        if (!file.isOpen())
            ::close(fd);
        Log::line(QStringLiteral("Could not read %1 (%2); using the default configuration.").arg(path, problem));
        return std::nullopt;
    }
    // The size may have grown since fstat: read one byte past the limit to tell.
    QByteArray bytes = file.read(maxConfigBytes + 1);
    // Reading up to 65537 bytes and getting all of them means the file grew past the limit after
    // fstat.
    if (bytes.size() > maxConfigBytes) {
        Log::line(QStringLiteral("Could not read %1 (larger than 64 KiB); using the default configuration.").arg(path));
        return std::nullopt;
    }
    return bytes;
}

}

AppConfig AppConfig::load(const QString& path)
{
    AppConfig config;
    const std::optional<QByteArray> bytes = readSmallRegularFile(path);
    if (!bytes)
        return config;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // A parse failure and valid JSON of another type, such as "[]", both land here; NoError tells
    // the second case apart.
    if (!document.isObject()) {
        Log::line(QStringLiteral("%1 is not a JSON object (%2); using the default configuration.")
                      .arg(path, error.error == QJsonParseError::NoError ? QStringLiteral("wrong type") : error.errorString()));
        return config;
    }
    const QJsonObject json = document.object();
    // Each JSON name is paired with the field it fills, so one loop reads all four fields.
    const std::pair<const char*, QString*> members[] = {
        {"backendURL", &config.backendURL},
        {"anonKey", &config.anonKey},
        {"communityInviteURL", &config.communityInviteURL},
        {"webSiteDomain", &config.webSiteDomain},
    };
    for (const auto& [name, field] : members) {
        const QJsonValue value = json.value(QLatin1String(name));
        // A missing key keeps the default silently; a key that is present but not a string is
        // logged and keeps the default.
        if (value.isString()) {
            *field = value.toString();
            // namesBackend becomes true only when the file gives backendURL as a string.
            config.namesBackend = config.namesBackend || field == &config.backendURL;
        } else if (!value.isUndefined())
            Log::line(QStringLiteral("%1: \"%2\" must be a string; using the default.").arg(path, QLatin1String(name)));
    }
    while (config.backendURL.endsWith(QLatin1Char('/')))
        config.backendURL.chop(1);
    // An address nothing can be fetched from would fail every request, long after the start.
    const QUrl backend(config.backendURL, QUrl::StrictMode);
    const QString scheme = backend.scheme().toLower();
    if (!backend.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || backend.host().isEmpty()) {
        Log::line(QStringLiteral("%1: \"backendURL\" must be an http or https address; using this computer's own backend.").arg(path));
        config.backendURL = AppConfig().backendURL;
        config.namesBackend = false;
    }
    return config;
}

namespace {

AppConfig& sharedConfig()
{
    // A function-local static, so the file is read once, on the first call, and every later caller
    // shares that one object.
    static AppConfig config = AppConfig::load(Paths::configDir() + QStringLiteral("/config.json"));
    return config;
}

}

const AppConfig& AppConfig::shared()
{
    return sharedConfig();
}

QString AppConfig::backendDescription() const
{
    // A problem takes precedence over an ending, and either one takes precedence over whether the
    // file named the backend.
    if (!localBackendProblem.isEmpty())
        return QStringLiteral("Backend: this computer's own is not running. ") + localBackendProblem;
    if (!localBackendEnding.isEmpty())
        return QStringLiteral("Backend: this computer's own, at %1. %2").arg(backendURL, localBackendEnding);
    return namesBackend ? QStringLiteral("Backend: %1 (set in config.json)").arg(backendURL)
                        : QStringLiteral("Backend: this computer's own, at %1").arg(backendURL);
}

void AppConfig::localBackendFailed(const QString& problem)
{
    sharedConfig().localBackendProblem = problem;
}

void AppConfig::localBackendEnded(const QString& ending)
{
    sharedConfig().localBackendEnding = ending;
}

void AppConfig::useLocalBackend(const QString& url, const QString& anonKey)
{
    sharedConfig().backendURL = url;
    sharedConfig().anonKey = anonKey;
}
