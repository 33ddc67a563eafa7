/*
 * Backs the settings tab by forwarding to host-supplied actions. Key access is asked of the
 * canReadKeys action on each read, and checkKeyAccess re-announces it before explaining how to
 * allow it.
 */
#include "UI/Popup/SettingsTab.h"

#include "Platform/AccessibilityTrust.h"

#include <QCoreApplication>
#include <QUrl>

SettingsTab::SettingsTab(LaunchAtLoginManager& launchManager, QString inviteURL, Actions actions, QObject* parent)
    : QObject(parent)
    , m_launchManager(launchManager)
    , m_inviteURL(std::move(inviteURL))
    , m_actions(std::move(actions))
{
}

QString SettingsTab::permissionExplanation() const
{
    return canReadKeys() ? QString() : AccessibilityTrust::explanation();
}

QString SettingsTab::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Flumbo Zomps v") + (version.isEmpty() ? QStringLiteral("?") : version);
}

void SettingsTab::checkKeyAccess()
{
    // Emitted first, so the row and the explanation re-read the permission even when it is now
    // granted.
    Q_EMIT permissionChanged();
    if (!canReadKeys())
        m_actions.explainKeyAccess();
}

void SettingsTab::openInvite()
{
    // StrictMode makes a malformed configured link invalid instead of tolerating it.
    const QUrl url(m_inviteURL, QUrl::StrictMode);
    // A configured link opens in the browser, never as a file or another program's scheme.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty())
        m_actions.openUrl(url);
}
