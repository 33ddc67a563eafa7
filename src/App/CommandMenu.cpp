/*
 * Intercepts key presses: an enabled action whose shortcut matches closes the menu and runs, and
 * any other key goes to QMenu.
 */
#include "App/CommandMenu.h"

#include <QKeyEvent>

void CommandMenu::keyPressEvent(QKeyEvent* event)
{
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : actions()) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
            hide();
            action->trigger();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}
