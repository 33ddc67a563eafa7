/*
 * Builds the text that explains why key presses cannot be seen and how to allow it, and shows that
 * text as a desktop notification. showPrompt takes its body from explanation(), so both always
 * carry the same wording.
 */
#include "Platform/AccessibilityTrust.h"

#include "Platform/DesktopNotification.h"

namespace AccessibilityTrust {

QString explanation()
{
    return QStringLiteral("Flumbo Zomps taps along when you type, but it cannot see key presses yet: on this session they are "
                          "read from the keyboards under /dev/input, which only members of the input group may read. It only "
                          "counts them: which keys you press is never stored or sent anywhere.\n\n"
                          "To allow it, run: sudo usermod -aG input $USER\n"
                          "then log out and log in again (the group counts from a new login).\n\n"
                          "To undo it later: sudo gpasswd -d $USER input");
}

void showPrompt()
{
    DesktopNotification::show(QStringLiteral("Allow Flumbo Zomps to see key presses"), explanation());
}

}
