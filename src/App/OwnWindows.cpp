#include "App/OwnWindows.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <algorithm>

namespace OwnWindows {

bool contain(const QPoint& globalPosition)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const QWindow* window) {
        if (!window->isVisible() || window->flags().testFlag(Qt::WindowTransparentForInput))
            return false;
        if (!window->geometry().contains(globalPosition))
            return false;
        const QRegion mask = window->mask();
        return mask.isEmpty() || mask.contains(globalPosition - window->geometry().topLeft());
    });
}

}
