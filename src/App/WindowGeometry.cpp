/*
 * Pure geometry for placing windows: the character window's first frame, keeping a frame on a
 * screen, resizing by the corner grip, the popup beside the character, places for remote members'
 * windows and the tray popover. Nothing keeps state; callers pass the screens' frames and the
 * frames already taken, and remoteWindowSlot starts from remoteWindowFrame's answer. Coordinates
 * are y-up, except in popoverRect, which works in Qt's integer screen rectangles.
 */
#include "App/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace WindowGeometry {

QRectF initialFrame(double storedSize, double storedX, double storedY, std::optional<QRectF> visibleFrame)
{
    // Example: stored size 0 and no screen give side 200, x = 1920 - 200 - 50 = 1670 and y = 0 +
    // 50 = 50.
    const double side = storedSize > 0 ? storedSize : defaultSize;
    const QRectF visible = visibleFrame.value_or(QRectF(0, 0, 1920, 1080));
    const double x = storedX != 0 ? storedX : visible.x() + visible.width() - side - 50;
    const double y = storedY != 0 ? storedY : visible.y() + 50;
    return QRectF(x, y, side, side);
}

namespace {

    double distance(const QRectF& a, const QRectF& b)
    {
        // The gap along each axis, zero where the ranges overlap, so overlapping or touching
        // rectangles are at distance 0.
        const double dx = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
        const double dy = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
        return std::hypot(dx, dy);
    }

    double area(const QRectF& rect)
    {
        // intersected returns an invalid rectangle when the two do not meet, counted here as area
        // 0.
        return rect.isValid() ? rect.width() * rect.height() : 0;
    }

}

std::optional<QRectF> screenOf(const QRectF& frame, const QList<QRectF>& screens)
{
    if (screens.isEmpty())
        return std::nullopt;
    // Larger shared area sorts first, so min_element yields the screen showing most of the frame;
    // ties, such as all zero when the frame is on no screen, go to the nearest screen.
    const auto best = std::min_element(screens.begin(), screens.end(), [&](const QRectF& a, const QRectF& b) {
        const double shownA = area(a.intersected(frame));
        const double shownB = area(b.intersected(frame));
        if (shownA != shownB)
            return shownA > shownB;
        return distance(a, frame) < distance(b, frame);
    });
    return *best;
}

QRectF onScreen(const QRectF& frame, const QList<QRectF>& screens)
{
    if (std::any_of(screens.begin(), screens.end(), [&](const QRectF& screen) { return screen.contains(frame); }))
        return frame;
    const std::optional<QRectF> screen = screenOf(frame, screens);
    if (!screen)
        return frame;
    // y grows upwards; a frame larger than the screen keeps its top-left corner on it.
    const double x = std::max(screen->left(), std::min(frame.left(), screen->right() - frame.width()));
    // Here min is applied last, so a frame taller than the screen gets y = bottom - height and its
    // upper edge meets the screen's upper edge.
    const double y = std::min(screen->bottom() - frame.height(), std::max(frame.top(), screen->top()));
    return QRectF(x, y, frame.width(), frame.height());
}

QRectF popupFrame(const QRectF& character, const QRectF& visible)
{
    // Example: character left at 100, visible left at 0: 100 - 300 - 10 = -210 is off screen, so
    // the popup goes 10 right of the character.
    double x = character.left() - popupWidth - 10;
    if (x < visible.left())
        x = character.right() + 10;
    double y = character.center().y() - popupHeight / 2;
    // In y-up terms top() is the lower edge: this lifts a popup that drops below it, the next test
    // lowers one that rises past the upper edge, each to 10 inside.
    if (y < visible.top())
        y = visible.top() + 10;
    if (visible.bottom() < y + popupHeight)
        y = visible.bottom() - popupHeight - 10;
    return QRectF(x, y, popupWidth, popupHeight);
}

QRectF resized(const QRectF& startFrame, const QPointF& startPoint, const QPointF& current)
{
    // Rightward and downward (y falling) moves both grow the side and are averaged. Example: a
    // drag of (+40, -20) gives delta 30, so a 200 side becomes 230.
    const double delta = ((current.x() - startPoint.x()) - (current.y() - startPoint.y())) * 0.5;
    const double side = std::clamp(startFrame.width() + delta, minWindowSize, maxWindowSize);
    // y falls by the growth, so y + side, the upper edge, stays put. Example: y 500, height 200,
    // new side 230: y 470.
    return QRectF(startFrame.x(), startFrame.y() + (startFrame.height() - side), side, side);
}

QRectF remoteWindowFrame(std::optional<QRectF> character, double side, int index, std::optional<QRectF> visibleFrame)
{
    if (!character)
        return QRectF(100, 100, side, side);
    // Example: side 100, index 1: step 240, so x = left - 240, 20 apart from the index-0 window at
    // left - 120.
    const double step = (side + 20) * (index + 1);
    double x = character->left() - step;
    if (visibleFrame && x < visibleFrame->left())
        x = character->right() + step - side - 20;
    return QRectF(x, character->top(), side, side);
}

std::optional<QRectF> remoteWindowSlot(
    const QRectF& character, double side, int index, const QRectF& visibleFrame, const QList<QRectF>& taken)
{
    // Frames that touch are apart; a shared edge is not an overlap.
    const auto fits = [&](const QRectF& frame) {
        // Half a unit in from each side, so a frame sharing only an edge with another passes the
        // intersects test.
        const QRectF inner = frame.adjusted(0.5, 0.5, -0.5, -0.5);
        return visibleFrame.contains(frame)
            && std::none_of(taken.begin(), taken.end(), [&](const QRectF& other) { return other.intersects(inner); });
    };
    const QRectF preferred = remoteWindowFrame(character, side, index, visibleFrame);
    if (fits(preferred))
        return preferred;
    const double step = side + 20;
    // Counted in whole steps rather than summed in doubles, which may drift.
    for (int row = 0; character.top() + row * step + side <= visibleFrame.bottom(); ++row) {
        const double y = character.top() + row * step;
        QList<double> columns;
        // Left columns start one step out, leaving a 20 gap before the character.
        for (int left = 1; character.left() - left * step >= visibleFrame.left(); ++left)
            columns.append(character.left() - left * step);
        // Right columns start at the character's right edge, touching it, which fits allows.
        for (int right = 0; character.right() + right * step + side <= visibleFrame.right(); ++right)
            columns.append(character.right() + right * step);
        if (y > character.top())
            columns.append(character.left());
        for (const double x : std::as_const(columns)) {
            if (fits(QRectF(x, y, side, side)))
                return QRectF(x, y, side, side);
        }
    }
    return std::nullopt;
}

QRect popoverRect(const QRect& anchor, const QSize& size, const QRect& screen)
{
    const int gap = 4;
    // Qt's y grows downwards, so a smaller centre y is the top half.
    const bool below = anchor.center().y() < screen.center().y();
    int x = anchor.center().x() - size.width() / 2;
    // QRect's bottom() is top + height - 1, hence the + 1.
    int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height();
    // The max keeps the clamp's upper bound at least the lower one, as std::clamp needs, so a
    // popover wider than the screen is pinned to its left edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

}
