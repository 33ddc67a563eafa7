#pragma once

#include <QQuickView>

// A frameless, transparent window above all others and on every virtual desktop, which never
// takes typing focus. Its frame is given in bottom-left screen coordinates.
class FloatingWindow : public QQuickView {
    Q_OBJECT
public:
    // With a QML engine of its own, or with one shared with other windows (which must outlive it).
    explicit FloatingWindow(const QRectF& frame);
    FloatingWindow(const QRectF& frame, QQmlEngine& sharedEngine);

    QRectF frame() const;
    void setFrame(const QRectF& frame);
    // Lets presses through everywhere but region (window coordinates).
    void setClickableRegion(const QRegion& region);

Q_SIGNALS:
    // The frame's origin (its bottom-left corner) changed: a move, or a resize, which keeps the
    // top edge and so moves the bottom one.
    void moved(const QRectF& frame);

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp(const QRectF& frame);
    void announceOriginChange();

    QPointF m_announcedOrigin;
};
