#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "Platform/LaunchAtLoginManager.h"

// The popup's settings tab (SettingsTabContent.qml draws it): launch at login, hiding the
// character, whether key presses can be read, the community links and the version.
class SettingsTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popup")
    Q_PROPERTY(LaunchAtLoginManager* launchAtLogin READ launchAtLogin CONSTANT)
    Q_PROPERTY(bool canReadKeys READ canReadKeys NOTIFY permissionChanged)
    // How to allow reading key presses, while they cannot be read; empty otherwise.
    Q_PROPERTY(QString permissionExplanation READ permissionExplanation NOTIFY permissionChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    struct Actions {
        std::function<void()> hide; // the popup's hide
        std::function<bool()> canReadKeys;
        std::function<void()> explainKeyAccess; // the desktop notification that says how to allow it
        std::function<void(const QUrl&)> openUrl;
    };

    SettingsTab(LaunchAtLoginManager& launchManager, QString inviteURL, Actions actions, QObject* parent = nullptr);

    LaunchAtLoginManager* launchAtLogin() const { return &m_launchManager; }
    bool canReadKeys() const { return m_actions.canReadKeys(); }
    QString permissionExplanation() const;
    // "Flumbo Zomps v" and the application's version, "?" when there is none.
    static QString versionText();

    Q_INVOKABLE void hide() { m_actions.hide(); }
    // The permission row: checks again and, when keys still cannot be read, explains how to allow it.
    Q_INVOKABLE void checkKeyAccess();
    // Both community rows open the invite link; a link that is not a web address does nothing.
    Q_INVOKABLE void openInvite();

Q_SIGNALS:
    void permissionChanged();

private:
    LaunchAtLoginManager& m_launchManager;
    QString m_inviteURL;
    Actions m_actions;
};
