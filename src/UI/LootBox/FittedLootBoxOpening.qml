import QtQuick
import Wumpets

// The loot box opening screen in whatever space its host has: laid out for a 350 x 500 sheet and
// drawn smaller, whole, where there is less room. It lies on an opaque backdrop, so nothing of
// the host shows through it, and it takes the keyboard focus when shown.
Rectangle {
    id: fitted
    required property LootBoxOpening opening
    readonly property real fit: Math.min(1, width / 350, height / 500)

    color: Theme.windowBackground
    clip: true
    Component.onCompleted: screen.takeFocus()

    LootBoxOpeningView {
        id: screen
        opening: fitted.opening
        width: fitted.width / fitted.fit
        height: fitted.height / fitted.fit
        scale: fitted.fit
        transformOrigin: Item.TopLeft
    }
}
