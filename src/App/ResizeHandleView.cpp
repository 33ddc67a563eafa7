/*
 * Turns the view's press, drag and release on the corner grip into changes to the character
 * window's frame. A press records the pointer and the frame in the bottom-left system. Each drag
 * resizes from that fixed start, and a release stores the width. A drag without a preceding press,
 * or after a release, does nothing.
 */
#include "App/ResizeHandleView.h"

#include "App/FloatingWindow.h"
#include "App/ScreenCoordinates.h"
#include "App/WindowGeometry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"

ResizeHandleView::ResizeHandleView(FloatingWindow& window, Preferences& preferences, NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_preferences(preferences)
    , m_notifications(notifications)
{
}

double ResizeHandleView::handleSize() const
{
    return WindowGeometry::handleSize;
}

void ResizeHandleView::press(QPointF globalPosition)
{
    m_isResizing = true;
    m_resizeStartPoint = ScreenCoordinates::pointFromQt(globalPosition);
    m_resizeStartFrame = m_window.frame();
}

void ResizeHandleView::drag(QPointF globalPosition)
{
    if (!m_isResizing)
        return;
    // The frame is computed from the frame and point saved at the press, not from the previous
    // drag, so each step starts from the same place.
    const QRectF frame = WindowGeometry::resized(m_resizeStartFrame, m_resizeStartPoint, ScreenCoordinates::pointFromQt(globalPosition));
    if (frame == m_window.frame())
        return;
    m_window.setFrame(frame);
    m_notifications.post(QStringLiteral("CharacterWindowDidResize"), {{QStringLiteral("size"), frame.width()}});
}

void ResizeHandleView::release()
{
    if (!m_isResizing)
        return;
    m_isResizing = false;
    m_preferences.setNumber(QStringLiteral("windowSize"), m_window.frame().width());
}
