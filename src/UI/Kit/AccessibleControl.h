#pragma once

#include <QtGlobal>
// Private Qt Quick classes: checked against Qt 6.4 only (the configure step refuses others).
#if QT_VERSION < QT_VERSION_CHECK(6, 4, 0) || QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#if !defined(WUMPETS_ALLOW_UNCHECKED_QT)
#error "AccessibleControl uses Qt 6.4's private Qt Quick classes: check them against this Qt first"
#endif
#endif
#include <QtQuick/private/qaccessiblequickitem_p.h>

// What a screen reader is told of one item of the screens: Qt Quick's own account of it, and
// also that it is disabled when it is (Qt 6.4 leaves that out, so a greyed button read as one
// that can be pressed).
class AccessibleControl : public QAccessibleQuickItem {
public:
    explicit AccessibleControl(QQuickItem* item);

    QAccessible::State state() const override;
    // Where the item is drawn, through every scale and rotation on the way (Qt 6.4 reports the
    // unscaled size, so a screen reader's focus rectangle missed what a drawn-smaller screen shows).
    QRect rect() const override;

    // Makes every accessible item of the screens speak through this class; once, before the
    // first screen is shown.
    static void install();
};
