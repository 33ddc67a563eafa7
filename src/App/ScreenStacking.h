#pragma once

class QWindow;

// Our own screens stand above the room's characters, which are always on top: a window the player
// works in (the settings, the welcome) is always on top too while it is active, and goes back
// among the other programs' windows when another one is.
namespace ScreenStacking {
void aboveWhileActive(QWindow& window);
}
