#pragma once

#include <QString>

// Whether key presses can be observed, and the explanation a user gets when they cannot.
namespace AccessibilityTrust {
// The notification text: what is read, how to allow it, and how to undo that.
QString explanation();
// Shows the explanation as a desktop notification (freedesktop notifications over D-Bus).
void showPrompt();
}
