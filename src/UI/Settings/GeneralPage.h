#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "Platform/LaunchAtLoginManager.h"

class NotificationCenter;
class Preferences;
class TimerSource;

// The settings window's general page: launch at login, whether key presses can be read, the
// offer to restart once they can, which backend is in use, and whether progress can be saved.
class GeneralPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")
    Q_PROPERTY(LaunchAtLoginManager* launchAtLogin READ launchAtLogin CONSTANT)
    Q_PROPERTY(bool accessibilityEnabled READ accessibilityEnabled NOTIFY accessibilityChanged)
    Q_PROPERTY(bool showRestartAlert READ showRestartAlert NOTIFY accessibilityChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString backendText READ backendText NOTIFY backendTextChanged)
    Q_PROPERTY(QString storeProblemText READ storeProblemText NOTIFY storeProblemChanged)

public:
    struct Actions {
        std::function<bool()> canReadKeys;
        std::function<void()> explainKeyAccess;
        std::function<void()> restart;
    };

    struct Services {
        LaunchAtLoginManager& launchManager;
        TimerSource& timers;
        Preferences& preferences;
        NotificationCenter& notifications;
    };
    GeneralPage(Services services, Actions actions, QString backendText, QObject* parent = nullptr);

    LaunchAtLoginManager* launchAtLogin() const { return &m_launchManager; }
    QString backendText() const { return m_backendText; }
    bool accessibilityEnabled() const { return m_accessibilityEnabled; }
    bool showRestartAlert() const { return m_showRestartAlert; }
    // Empty while everything is saved; else what failed and that nothing is lost meanwhile.
    QString storeProblemText() const;
    // "Wumpets v" and the application's version.
    static QString versionText();

    // The page appears: what is known now of key access and of the autostart entry.
    Q_INVOKABLE void appear();
    // Explains how to allow key access and looks again a second later; access that arrived
    // meanwhile offers a restart.
    Q_INVOKABLE void checkAndRequestAccessibility();
    Q_INVOKABLE void restartApp() { m_actions.restart(); }
    Q_INVOKABLE void dismissRestartAlert();

Q_SIGNALS:
    void accessibilityChanged();
    void storeProblemChanged();
    void backendTextChanged();

private:
    LaunchAtLoginManager& m_launchManager;
    TimerSource& m_timers;
    Preferences& m_preferences;
    Actions m_actions;
    QString m_backendText;
    bool m_accessibilityEnabled = false;
    bool m_showRestartAlert = false;
};
