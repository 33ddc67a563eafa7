#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// The one conversion between the window arithmetic's coordinates (points, origin at the bottom
// left of the primary screen, y upwards) and Qt's (origin top left, y downwards).
namespace ScreenCoordinates {
// The height the two systems mirror around: the bottom edge of the primary screen in Qt's terms.
double mirrorHeight();
QRectF toQt(const QRectF& frame, double height = mirrorHeight());
QRectF fromQt(const QRectF& frame, double height = mirrorHeight());
QPointF pointFromQt(const QPointF& point, double height = mirrorHeight());
// The primary screen's area without panels, in the bottom-left system; nothing without a screen.
std::optional<QRectF> visibleFrame();
// Every screen's area without panels, in the bottom-left system.
QList<QRectF> visibleFrames();
// The visible frame of the screen a frame is on (or nearest to); nothing without a screen.
std::optional<QRectF> visibleFrameOf(const QRectF& frame);
}
