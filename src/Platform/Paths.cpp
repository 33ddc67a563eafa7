#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>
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

QString runtimeDir()
{
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QFileInfo(value).isAbsolute())
        return QDir::cleanPath(value);
    return QDir::tempPath() + QStringLiteral("/wumpets-runtime-") + QString::number(getuid());
}

QString preferencesFile()
{
    return dataDir() + QStringLiteral("/preferences.sqlite3");
}

}
