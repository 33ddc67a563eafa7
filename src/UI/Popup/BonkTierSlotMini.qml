import QtQuick
import Wumpets

// One exclusive bonk tier: a seal in the tier's colour when unlocked, a lock when not.
Rectangle {
    id: slot
    required property int tier
    required property bool isUnlocked
    readonly property color tierColour: tier === 1 ? Theme.orange : tier === 2 ? Theme.gray : tier === 3 ? Theme.yellow : Theme.purple

    width: 44
    height: 44
    radius: 8
    color: isUnlocked ? Qt.rgba(tierColour.r, tierColour.g, tierColour.b, 0.2) : Qt.rgba(Theme.gray.r, Theme.gray.g, Theme.gray.b, 0.1)
    Accessible.role: Accessible.StaticText
    Accessible.name: "Tier " + tier + (isUnlocked ? " unlocked" : " locked")

    Symbol {
        anchors.centerIn: parent
        name: slot.isUnlocked ? "checkmark.seal.fill" : "lock.fill"
        size: slot.isUnlocked ? 20 : 14
        color: slot.isUnlocked ? slot.tierColour : Theme.secondary
    }
}
