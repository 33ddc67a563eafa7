/*
 * Makes the stays-on-top flag follow the window's activation, and raises the window when it
 * becomes active.
 */
#include "App/ScreenStacking.h"

#include <QWindow>

namespace ScreenStacking {

void aboveWhileActive(QWindow& window)
{
    QObject::connect(&window, &QWindow::activeChanged, &window, [target = &window] {
        const bool active = target->isActive();
        // Nothing changes when the flag already matches the active state.
        if (target->flags().testFlag(Qt::WindowStaysOnTopHint) == active)
            return;
        target->setFlag(Qt::WindowStaysOnTopHint, active);
        if (active)
            target->raise();
    });
}

}
