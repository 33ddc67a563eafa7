#include "UI/Settings/GeneralPage.h"

#include "App/LaunchAtLoginManager.h"
#include "Platform/TimerSource.h"

#include <QCoreApplication>

GeneralPage::GeneralPage(LaunchAtLoginManager& launchManager, TimerSource& timers, Actions actions, QString backendText, QObject* parent)
    : QObject(parent)
    , m_launchManager(launchManager)
    , m_timers(timers)
    , m_actions(std::move(actions))
    , m_backendText(std::move(backendText))
{
    connect(&launchManager, &LaunchAtLoginManager::isEnabledChanged, this, &GeneralPage::launchAtLoginChanged);
}

bool GeneralPage::launchAtLogin() const
{
    return m_launchManager.isEnabled();
}

void GeneralPage::setLaunchAtLogin(bool enabled)
{
    m_launchManager.setLaunchAtLogin(enabled);
    Q_EMIT launchAtLoginChanged(); // a refused change snaps the switch back
}

QString GeneralPage::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Wumpets v") + (version.isEmpty() ? QStringLiteral("?") : version);
}

void GeneralPage::appear()
{
    m_launchManager.refresh(); // the autostart entry may have changed outside the application
    m_accessibilityEnabled = m_actions.canReadKeys();
    Q_EMIT accessibilityChanged();
}

void GeneralPage::checkAndRequestAccessibility()
{
    const bool before = m_actions.canReadKeys();
    if (!before)
        m_actions.explainKeyAccess();
    m_timers.schedule(1000, this, [this, before] {
        m_accessibilityEnabled = m_actions.canReadKeys();
        if (!before && m_accessibilityEnabled)
            m_showRestartAlert = true;
        Q_EMIT accessibilityChanged();
    });
}

void GeneralPage::dismissRestartAlert()
{
    m_showRestartAlert = false;
    Q_EMIT accessibilityChanged();
}
