import QtQuick
import Wumpets

// A bonk tier of the settings window: its numbered badge and name when unlocked, a lock when not.
Column {
    id: slot
    required property int tier
    required property bool isUnlocked
    readonly property color tierColour: tier === 1 ? Theme.orange : tier === 2 ? Theme.gray : tier === 3 ? Theme.yellow : Theme.purple
    readonly property string tierName: tier === 1 ? "Bronze" : tier === 2 ? "Silver" : tier === 3 ? "Gold" : "Tier " + tier

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: tierName + (isUnlocked ? " unlocked" : " locked")

    Rectangle {
        width: 60
        height: 60
        radius: 12
        color: slot.isUnlocked ? Qt.rgba(slot.tierColour.r, slot.tierColour.g, slot.tierColour.b, 0.2)
                               : Qt.rgba(Theme.gray.r, Theme.gray.g, Theme.gray.b, 0.1)
        anchors.horizontalCenter: parent.horizontalCenter
        Symbol {
            anchors.centerIn: parent
            name: !slot.isUnlocked ? "lock.fill" : slot.tier >= 1 && slot.tier <= 3 ? slot.tier + ".circle.fill" : "star.fill"
            size: slot.isUnlocked ? 28 : 20
            color: slot.isUnlocked ? slot.tierColour : Theme.secondary
        }
        Rectangle {
            visible: slot.isUnlocked
            x: parent.width / 2 + 22 - 6
            y: parent.height / 2 - 22 - 6
            width: 12
            height: 12
            radius: 6
            color: "white"
            Symbol { anchors.centerIn: parent; name: "checkmark.circle.fill"; size: 14; color: Theme.green }
        }
    }
    StyledText {
        text: slot.tierName
        font.pixelSize: Theme.size("caption")
        font.weight: Font.Medium
        color: slot.isUnlocked ? Theme.primary : Theme.secondary
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
