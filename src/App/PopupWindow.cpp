#include "App/PopupWindow.h"

#include "App/AllDesktops.h"

#include <QPainterPath>
#include <QQmlEngine>

PopupWindow::PopupWindow(double cornerRadius)
    : m_cornerRadius(cornerRadius)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    engine()->addImportPath(QStringLiteral("qrc:/"));
    connect(this, &QWindow::activeChanged, this, [this] {
        if (!isActive() && isVisible())
            Q_EMIT resignedKey();
    });
}

void PopupWindow::showAt(const QRect& geometry)
{
    setGeometry(geometry);
    show();
    raise();
    requestActivate();
}

void PopupWindow::showEvent(QShowEvent* event)
{
    QQuickView::showEvent(event);
    AllDesktops::join(*this);
}

void PopupWindow::resizeEvent(QResizeEvent* event)
{
    QQuickView::resizeEvent(event);
    // The card's rounded corners, also where no compositor draws transparency.
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, width(), height()), m_cornerRadius, m_cornerRadius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}
