#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Starting the application at login, through an XDG autostart entry (autostart/wumpets.desktop in
// the user's config folder) that names our own binary. `isEnabled` is what the folder says: an
// entry of ours that is not hidden. Turning it off removes only an entry we wrote.
class LaunchAtLoginManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One for the application, shown by the screens")
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)

public:
    LaunchAtLoginManager(QString autostartDir, QString executable, QObject* parent = nullptr);

    bool isEnabled() const { return m_isEnabled; }
    QString entryPath() const;
    // Writes (atomically) or removes our entry; false, with a line, when that fails.
    Q_INVOKABLE bool setLaunchAtLogin(bool enabled);
    // Reads the folder again (an entry added or removed from outside); notifies when that changed it.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void isEnabledChanged();

private:
    // Whether the entry there is ours (it carries our mark); its text when so.
    std::optional<QString> ourEntry() const;
    QString entryText() const;

    QString m_autostartDir;
    QString m_executable;
    bool m_isEnabled = false;
};
