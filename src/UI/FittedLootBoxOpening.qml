import QtQuick
import Wumpets

// The loot box opening screen in whatever space its host has: laid out for a 350 x 500 sheet and
// drawn smaller, whole, where there is less room. It takes the keyboard focus when shown.
Item {
    id: fitted
    required property LootBoxOpening opening
    readonly property real fit: Math.min(1, width / 350, height / 500)

    clip: true
    Component.onCompleted: screen.forceActiveFocus()

    LootBoxOpeningView {
        id: screen
        opening: fitted.opening
        width: fitted.width / fitted.fit
        height: fitted.height / fitted.fit
        scale: fitted.fit
        transformOrigin: Item.TopLeft
    }
}
