import QtQuick
import QtQuick.Templates as T
import Wumpets

// A skin's card in the settings window: its picture, a ring and a check when chosen, a lock while
// not owned (dimmed, not pressable), and its name.
T.Button {
    id: card
    required property var skin // a cell map of SkinCollection
    property var image // its idle frame
    readonly property bool isOwned: skin.isOwned
    readonly property bool isSelected: skin.isSelected

    enabled: isOwned
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 8
    implicitWidth: 80
    implicitHeight: face.implicitHeight + 16
    Accessible.role: Accessible.Button
    Accessible.name: skin.displayName + (isOwned ? "" : " (locked)")
    Accessible.selected: isSelected
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    // The whole name, which the card may cut short; a locked card is hovered too.
    HoverHandler { id: hover }
    KitToolTip {
        shown: hover.hovered
        delay: 500
        text: card.Accessible.name
    }

    background: Rectangle {
        radius: 14
        color: card.hovered && card.isOwned ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08) : "transparent"
        border.width: card.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Column {
        id: face
        spacing: 6
        Item {
            width: 56
            height: 56
            anchors.horizontalCenter: parent.horizontalCenter
            Item {
                anchors.fill: parent
                opacity: card.isOwned ? 1 : 0.6
                Rectangle {
                    id: swatch
                    anchors.fill: parent
                    radius: 12
                    visible: !card.skin.hasImage
                    // A locked skin keeps a trace of its colour (30 %), so the player sees what it could be.
                    readonly property color own: Theme[card.skin.colour]
                    readonly property color colour: card.isOwned ? own : Qt.hsla(own.hslHue, own.hslSaturation * 0.3, own.hslLightness, 1)
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(swatch.colour, 1.25) }
                        GradientStop { position: 1; color: swatch.colour }
                    }
                }
                PixelImage {
                    anchors.fill: parent
                    visible: card.skin.hasImage
                    image: card.image
                    cropToFill: true
                    cornerRadius: 12
                    saturation: card.isOwned ? 1 : 0.3
                }
            }
            Rectangle {
                visible: card.isSelected
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.width: 3
                border.color: Theme.accent
            }
            Rectangle {
                visible: card.isSelected
                x: parent.width / 2 + 20 - 9
                y: parent.height / 2 - 20 - 9
                width: 18
                height: 18
                radius: 9
                color: Theme.accent
                Symbol { anchors.centerIn: parent; name: "checkmark.circle.fill"; size: 16; color: "white" }
            }
            Symbol {
                visible: !card.isOwned
                anchors.centerIn: parent
                name: "lock.fill"
                size: 18
                color: "white"
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.33)
            }
        }
        StyledText {
            width: card.width - 4 // the name may use the card's padding: "Champion III" fits on a line
            text: card.skin.displayName
            font.pixelSize: 11
            font.weight: Font.Medium
            // Two lines before a name is cut.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            color: !card.isOwned ? Theme.secondary : card.isSelected ? Theme.accent : Theme.primary
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
