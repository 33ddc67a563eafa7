import QtQuick
import QtQuick.Templates as T
import Wumpets

// A skin's cell in the character grid: its idle picture (or a gradient of its colour), an orange
// ring when chosen, a rarity dot for a cloud skin and a lock badge while not owned. A locked cell
// is greyed, half transparent and cannot be pressed; its tooltip says how to unlock it.
T.Button {
    id: cell
    required property var skin // a cell map of CharacterTab
    property var image // its idle frame
    readonly property bool isOwned: skin.isOwned
    readonly property bool isSelected: skin.isSelected
    readonly property var rarityColours: ({
        common: Theme.gray, uncommon: Theme.green, rare: Theme.blue, legendary: Theme.purple, mythic: Theme.yellow
    })

    enabled: isOwned
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 50
    implicitHeight: 50
    Accessible.role: Accessible.Button
    Accessible.name: skin.tooltip
    Accessible.selected: isSelected
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    // Hovering reaches a disabled button too, so a locked cell still shows its tooltip.
    HoverHandler { id: hover }
    KitToolTip {
        shown: hover.hovered
        delay: 500
        text: cell.skin.tooltip
    }

    background: null
    contentItem: Item {
        scale: cell.isOwned && hover.hovered ? 1.08 : 1.0
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        Item {
            id: picture
            readonly property bool hasImage: cell.skin.hasImage
            readonly property color colour: cell.isOwned ? Theme[cell.skin.colour] : Theme.gray
            anchors.centerIn: parent
            width: 44
            height: 44
            opacity: cell.isOwned ? 1 : 0.5

            Rectangle {
                anchors.fill: parent
                radius: 10
                visible: !picture.hasImage
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.lighter(picture.colour, 1.25) }
                    GradientStop { position: 1; color: picture.colour }
                }
            }
            PixelImage {
                anchors.fill: parent
                visible: picture.hasImage
                image: cell.image
                cropToFill: true
                cornerRadius: 10
                saturation: cell.isOwned ? 1 : 0
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 44
            height: 44
            radius: 10
            color: "transparent"
            border.width: 3
            border.color: Theme.orange
            visible: cell.isSelected && cell.isOwned
        }
        Rectangle {
            visible: cell.skin.rarity !== ""
            width: 8
            height: 8
            radius: 4
            x: parent.width / 2 + 16 - 4
            y: parent.height / 2 - 16 - 4
            color: cell.rarityColours[cell.skin.rarity] || Theme.gray
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.5)
        }
        Rectangle {
            visible: !cell.isOwned
            anchors.centerIn: parent
            width: 20
            height: 20
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.6)
            Symbol { anchors.centerIn: parent; name: "lock.fill"; size: 10; color: "white" }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 48
            height: 48
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
            visible: cell.visualFocus
        }
    }
}
