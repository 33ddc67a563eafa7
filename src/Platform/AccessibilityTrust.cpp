#include "Platform/AccessibilityTrust.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace AccessibilityTrust {

QString explanation()
{
    return QStringLiteral(
        "Flumbo Zomps taps along when you type, but it cannot see key presses yet. It only counts them: "
        "which keys you press is never stored or sent anywhere.\n\n"
        "To allow it, run: sudo usermod -aG input $USER\n"
        "then log out and back in. Mouse clicks work in the meantime.\n\n"
        "To undo it later: sudo gpasswd -d $USER input");
}

void showPrompt()
{
    QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Flumbo Zomps") << 0u << QString() << QStringLiteral("Allow Flumbo Zomps to see key presses")
           << explanation() << QStringList() << QVariantMap() << -1;
    QDBusConnection::sessionBus().call(notify, QDBus::NoBlock);
}

}
