/*
 * Mirrors rectangles and points between Qt's top-down coordinates and the bottom-up system, around
 * the primary screen's bottom edge, and lists each screen's available area in that bottom-up
 * system.
 */
#include "App/ScreenCoordinates.h"

#include "App/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace ScreenCoordinates {

double mirrorHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 1080 is used as the mirror height.
    return screen ? screen->geometry().y() + screen->geometry().height() : 1080;
}

QRectF toQt(const QRectF& frame, double height)
{
    // Example: with height 1080, a Qt rect at y 0 and 100 high becomes y 980, which is its bottom
    // edge measured upwards.
    return QRectF(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height());
}

QRectF fromQt(const QRectF& frame, double height)
{
    // Mirroring is its own inverse.
    return toQt(frame, height);
}

QPointF pointFromQt(const QPointF& point, double height)
{
    return QPointF(point.x(), height - point.y());
}

std::optional<QRectF> visibleFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return fromQt(screen->availableGeometry());
}

QList<QRectF> visibleFrames()
{
    QList<QRectF> frames;
    const double height = mirrorHeight();
    for (const QScreen* screen : QGuiApplication::screens())
        frames.append(fromQt(screen->availableGeometry(), height));
    return frames;
}

std::optional<QRectF> visibleFrameOf(const QRectF& frame)
{
    return WindowGeometry::screenOf(frame, visibleFrames());
}

}
