#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

class FloatingWindow;
class NotificationCenter;
class Preferences;

// The corner grip of the character window: dragging it resizes the square window between 100 and
// 400 points while its top-left corner stays put; the side is stored when the drag ends.
class ResizeHandleView : public QObject {
    Q_OBJECT
    Q_PROPERTY(double handleSize READ handleSize CONSTANT)
public:
    ResizeHandleView(FloatingWindow& window, Preferences& preferences, NotificationCenter& notifications, QObject* parent = nullptr);

    double handleSize() const;

    // Pointer positions in Qt's global coordinates, as the view reports them.
    Q_INVOKABLE void press(QPointF globalPosition);
    Q_INVOKABLE void drag(QPointF globalPosition);
    Q_INVOKABLE void release();

private:
    FloatingWindow& m_window;
    Preferences& m_preferences;
    NotificationCenter& m_notifications;
    bool m_isResizing = false;
    QPointF m_resizeStartPoint;
    QRectF m_resizeStartFrame;
};
