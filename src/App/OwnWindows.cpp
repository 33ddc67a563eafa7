#include "App/OwnWindows.h"

#include "App/ScreenCoordinates.h"
#include "App/WindowGeometry.h"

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

void keepOnScreen(QWindow* window)
{
    if (!window || !window->isVisible())
        return;
    const QRectF frame = ScreenCoordinates::fromQt(QRectF(window->frameGeometry()));
    const QRectF placed = WindowGeometry::onScreen(frame, ScreenCoordinates::visibleFrames());
    if (placed != frame)
        window->setFramePosition(ScreenCoordinates::toQt(placed).topLeft().toPoint());
}

}
