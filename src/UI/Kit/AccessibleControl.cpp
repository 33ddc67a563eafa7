#include "UI/Kit/AccessibleControl.h"

#include <QQuickWindow>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace {

// Qt Quick's rule for which items are accessible and how; the items with a value (sliders, spin
// boxes) keep Qt's own interface, which this one does not replace.
QAccessibleInterface* accessibleControl(const QString&, QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    switch (QAccessible::Role(QQuickAccessibleAttached::property(item, "role").toInt())) {
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::ScrollBar:
        return nullptr;
    default:
        return new AccessibleControl(item);
    }
}

}

AccessibleControl::AccessibleControl(QQuickItem* item)
    : QAccessibleQuickItem(item)
{
}

QAccessible::State AccessibleControl::state() const
{
    QAccessible::State state = QAccessibleQuickItem::state();
    if (!item()->isEnabled())
        state.disabled = true;
    return state;
}

QRect AccessibleControl::rect() const
{
    const QQuickItem* shown = item();
    if (!shown->window())
        return QAccessibleQuickItem::rect();
    const QRectF drawn = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
    return QRectF(shown->window()->mapToGlobal(drawn.topLeft()), drawn.size()).toRect();
}

void AccessibleControl::install()
{
    // The newest factory is asked first, so this one answers before Qt Quick's.
    QAccessible::installFactory(&accessibleControl);
}
