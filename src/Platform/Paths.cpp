#include "Platform/Paths.h"

#include "Platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString appFolder = QStringLiteral("Wumpets");

// The XDG rules ignore a variable that is unset, empty or not an absolute path.
QString xdgBase(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QFileInfo(value).isAbsolute())
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallbackUnderHome;
}

}

namespace Paths {

QString dataDir()
{
    return xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/') + appFolder;
}

QString cacheDir()
{
    return xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache")) + QLatin1Char('/') + appFolder;
}

QString configDir()
{
    return xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QLatin1Char('/') + appFolder;
}

QString stateDir()
{
    return xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")) + QLatin1Char('/') + appFolder;
}

QString runtimeDir()
{
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QFileInfo(value).isAbsolute())
        return QDir::cleanPath(value);
    return QDir::tempPath() + QStringLiteral("/wumpets-runtime-") + QString::number(getuid());
}

QString autostartDir()
{
    return xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/autostart");
}

QString preferencesFile()
{
    return dataDir() + QStringLiteral("/preferences.sqlite3");
}

void makePrivateFolder(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    QDir().mkpath(parent);
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(QStringLiteral("Cannot create the folder %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info { };
    if (::lstat(name.constData(), &info) != 0)
        throw Error(QStringLiteral("Cannot use the folder %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(info.st_mode))
        throw Error(QStringLiteral("%1 is not a folder (it may be a link someone else made); remove it and start again").arg(path));
    if (info.st_uid != ::getuid())
        throw Error(
            QStringLiteral("The folder %1 belongs to another user; remove it, or set XDG_RUNTIME_DIR to a folder of your own").arg(path));
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        throw Error(QStringLiteral("Cannot make the folder %1 private: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

}
