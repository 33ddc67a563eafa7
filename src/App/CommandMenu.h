#pragma once

#include <QMenu>

// The application's command menu (the XEmbed tray's and the character's right click): the keys it
// shows beside its commands run them while it is open, as they do in the popover.
class CommandMenu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
