#include "App/FloatingWindow.h"

#include "App/AllDesktops.h"
#include "App/ScreenCoordinates.h"

#include <QQmlEngine>

FloatingWindow::FloatingWindow(const QRectF& frame)
{
    // The Wumpets module's QML types are found through its qmldir in the resources.
    engine()->addImportPath(QStringLiteral("qrc:/"));
    setUp(frame);
}

FloatingWindow::FloatingWindow(const QRectF& frame, QQmlEngine& sharedEngine)
    : QQuickView(&sharedEngine, nullptr)
{
    setUp(frame);
}

void FloatingWindow::setUp(const QRectF& frame)
{
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setFrame(frame);
    m_announcedOrigin = frame.topLeft(); // where it starts is nothing new
}

QRectF FloatingWindow::frame() const
{
    return ScreenCoordinates::fromQt(QRectF(geometry()));
}

void FloatingWindow::setFrame(const QRectF& frame)
{
    setGeometry(ScreenCoordinates::toQt(frame).toRect());
}

void FloatingWindow::setClickableRegion(const QRegion& region)
{
    setMask(region);
}

void FloatingWindow::showEvent(QShowEvent* event)
{
    QQuickView::showEvent(event);
    AllDesktops::join(*this);
}

void FloatingWindow::moveEvent(QMoveEvent* event)
{
    QQuickView::moveEvent(event);
    announceOriginChange();
}

void FloatingWindow::resizeEvent(QResizeEvent* event)
{
    QQuickView::resizeEvent(event);
    announceOriginChange();
}

void FloatingWindow::announceOriginChange()
{
    const QRectF current = frame();
    if (current.topLeft() == m_announcedOrigin)
        return;
    m_announcedOrigin = current.topLeft();
    Q_EMIT moved(current);
}
