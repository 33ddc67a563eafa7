/*
 * Exposes to QML the general page's state: launch at login, key access with its restart offer, the
 * version and backend text, and any problem saving preferences. The constructor subscribes to two
 * notifications: a preferences write problem makes QML read storeProblemText again, and a backend
 * change replaces the backend text. appear() refreshes the autostart entry and checks key access
 * again. checkAndRequestAccessibility() checks key access once now and again a second later. The
 * restart offer shows only when access was missing at the first check and present at the second.
 */
#include "UI/Settings/GeneralPage.h"

#include "Platform/AppConfig.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"
#include "Platform/TimerSource.h"

#include <QCoreApplication>

GeneralPage::GeneralPage(Services services, Actions actions, QString backendText, QObject* parent)
    : QObject(parent)
    , m_launchManager(services.launchManager)
    , m_timers(services.timers)
    , m_preferences(services.preferences)
    , m_actions(std::move(actions))
    , m_backendText(std::move(backendText))
{
    // storeProblemText() asks Preferences on every read, so this signal is all QML needs to show
    // the new state.
    services.notifications.observe(Preferences::writeProblemDidChange, this, [this](const QVariantMap&) { Q_EMIT storeProblemChanged(); });
    services.notifications.observe(AppConfig::backendDidChange, this, [this](const QVariantMap& info) {
        // A notification without a "description" entry leaves the text empty.
        m_backendText = info.value(QStringLiteral("description")).toString();
        Q_EMIT backendTextChanged();
    });
}

QString GeneralPage::storeProblemText() const
{
    const std::optional<QString> problem = m_preferences.writeProblem();
    if (!problem)
        return {};
    return QStringLiteral("Your progress cannot be saved right now (%1). It is kept while Flumbo Zomps runs and saved as soon as "
                          "the disk takes it again.")
        .arg(*problem);
}

QString GeneralPage::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    // An application with no version set shows "?" after the prefix.
    return QStringLiteral("Wumpets v") + (version.isEmpty() ? QStringLiteral("?") : version);
}

void GeneralPage::appear()
{
    m_launchManager.refresh(); // the autostart entry may have changed outside the application
    m_accessibilityEnabled = m_actions.canReadKeys();
    // The signal also covers showRestartAlert, which shares it.
    Q_EMIT accessibilityChanged();
    Q_EMIT storeProblemChanged();
}

void GeneralPage::checkAndRequestAccessibility()
{
    // Access is read before the explanation opens, so a grant made during the following second can
    // be told apart from access that was already there.
    const bool before = m_actions.canReadKeys();
    if (!before)
        m_actions.explainKeyAccess();
    m_timers.schedule(1000, this, [this, before] {
        m_accessibilityEnabled = m_actions.canReadKeys();
        // When access was already on at the request, the alert never appears.
        if (!before && m_accessibilityEnabled)
            m_showRestartAlert = true;
        Q_EMIT accessibilityChanged();
    });
}

void GeneralPage::dismissRestartAlert()
{
    m_showRestartAlert = false;
    // Notifies QML of showRestartAlert through the shared signal.
    Q_EMIT accessibilityChanged();
}
