#include "Platform/LaunchAtLoginManager.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString mark = QStringLiteral("X-Wumpets-Autostart=true");

// An Exec argument quoted as the desktop entry rules ask: in double quotes, with ", `, $ and \ escaped.
QString quotedArgument(QString argument)
{
    for (const QChar special : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        argument.replace(special, QStringLiteral("\\") + special);
    return QLatin1Char('"') + argument + QLatin1Char('"');
}

}

LaunchAtLoginManager::LaunchAtLoginManager(QString autostartDir, QString executable, QObject* parent)
    : QObject(parent)
    , m_autostartDir(std::move(autostartDir))
    , m_executable(std::move(executable))
{
    refresh();
}

QString LaunchAtLoginManager::entryPath() const
{
    return m_autostartDir + QStringLiteral("/wumpets.desktop");
}

QString LaunchAtLoginManager::entryText() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Flumbo Zomps\n"
                          "Comment=A desktop companion that taps along as you type\n"
                          "Exec=%1\n"
                          "Icon=wumpets\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
               .arg(quotedArgument(m_executable))
        + mark + QLatin1Char('\n');
}

std::optional<QString> LaunchAtLoginManager::ourEntry() const
{
    QFile file(entryPath());
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    return text.split(QLatin1Char('\n')).contains(mark) ? std::optional<QString>(text) : std::nullopt;
}

void LaunchAtLoginManager::refresh()
{
    const std::optional<QString> entry = ourEntry();
    const QStringList lines = entry ? entry->split(QLatin1Char('\n')) : QStringList();
    const bool enabled
        = entry && !lines.contains(QStringLiteral("Hidden=true")) && !lines.contains(QStringLiteral("X-GNOME-Autostart-enabled=false"));
    if (enabled == m_isEnabled)
        return;
    m_isEnabled = enabled;
    Q_EMIT isEnabledChanged();
}

bool LaunchAtLoginManager::setLaunchAtLogin(bool enabled)
{
    QString problem;
    if (enabled) {
        QSaveFile file(entryPath());
        if (!QDir().mkpath(m_autostartDir))
            problem = QStringLiteral("cannot create %1").arg(m_autostartDir);
        else if (!file.open(QIODevice::WriteOnly) || file.write(entryText().toUtf8()) < 0 || !file.commit())
            problem = file.errorString();
    } else if (ourEntry() && !QFile::remove(entryPath())) {
        problem = QStringLiteral("cannot remove %1").arg(entryPath()); // another program's entry is left alone
    }
    if (!problem.isEmpty())
        Log::line(QStringLiteral("LaunchAtLoginManager: Failed to %1 launch at login: %2")
                      .arg(enabled ? QStringLiteral("enable") : QStringLiteral("disable"), problem));
    refresh();
    return problem.isEmpty();
}
