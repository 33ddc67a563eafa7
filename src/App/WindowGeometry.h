#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// The character window's placement and resize rules, in bottom-left screen coordinates.
namespace WindowGeometry {
constexpr double defaultSize = 200;
constexpr double minWindowSize = 100;
constexpr double maxWindowSize = 400;
constexpr double handleSize = 24;

// The frame at start: the stored size when above 0, else 200; each stored coordinate unless it is
// exactly 0, else 50 in from the right and above the bottom of the visible frame (1920 x 1080 at
// the origin when there is no screen).
QRectF initialFrame(double storedSize, double storedX, double storedY, std::optional<QRectF> visibleFrame);
// The screen a frame belongs to among the screens' visible frames: the one holding the largest
// part of it, else (on none of them) the nearest; nothing without screens.
std::optional<QRectF> screenOf(const QRectF& frame, const QList<QRectF>& screens);
// The frame where it can be seen: as it is when a screen holds it wholly, else moved the least
// distance onto its screen (so it keeps the corner or edge it was nearest to).
QRectF onScreen(const QRectF& frame, const QList<QRectF>& screens);

// The frame while dragging the corner grip from startPoint to current: the top-left corner stays.
QRectF resized(const QRectF& startFrame, const QPointF& startPoint, const QPointF& current);

constexpr double popupWidth = 300;
constexpr double popupHeight = 420; // the whole card, so that all of it is on screen
// Where the popup opens beside the character: left of it when that fits in the visible frame,
// else right of it; vertically centred on it, pushed inside the visible frame.
QRectF popupFrame(const QRectF& character, const QRectF& visibleFrame);

// A remote member's window of side s, the index-th remote member shown: left of the character
// window in steps of s + 20, or, when that runs past the visible frame's left edge, right of it;
// at the character window's bottom. At (100, 100) when there is no character window.
QRectF remoteWindowFrame(std::optional<QRectF> character, double side, int index, std::optional<QRectF> visibleFrame);
// Where the index-th remote member's window goes among the frames already taken (the character's
// and the other members'): the place above while it lies inside the visible frame and free;
// otherwise the first free place of a grid in steps of s + 20 around the character, row by row
// upwards from the character's bottom, left of it before right of it (and over it in the rows
// above). Nothing when the visible frame has no free place left.
std::optional<QRectF> remoteWindowSlot(
    const QRectF& character, double side, int index, const QRectF& visibleFrame, const QList<QRectF>& taken);

// The tray popover, in Qt's screen coordinates (the tray reports its icon in them): centred on the
// icon (or the pointer, an empty anchor), below it when the anchor is in the screen's top half,
// else above it, kept inside the screen.
QRect popoverRect(const QRect& anchor, const QSize& size, const QRect& screen);
}
