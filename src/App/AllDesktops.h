#pragma once

class QWindow;

// Keeps a mapped window on every virtual desktop (EWMH sticky, all desktops). Off X11 the
// compositor decides and this does nothing.
namespace AllDesktops {
void join(QWindow& window);
}
