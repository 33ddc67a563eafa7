#pragma once

#include <QPoint>

class QWindow;

// Whether a press at a point of the screen lands on one of our own windows: the character (inside
// its clickable region), a remote player, a popup, a command menu.
namespace OwnWindows {
bool contain(const QPoint& globalPosition);
// Moves a shown window that no screen holds wholly (with its frame) onto the nearest screen.
void keepOnScreen(QWindow* window);
}
