import QtQuick
import QtQuick.Layouts
import Wumpets

// The tray's popover: the title, the player's points, three figures and the three commands with
// this desktop's shortcuts. Escape closes it (the window hides when it loses focus).
Rectangle {
    id: card
    required property MenuPopover popover
    signal dismissed()
    readonly property color titleFrom: Qt.rgba(1, 0.867, 0, 1)

    implicitWidth: 280
    implicitHeight: layout.implicitHeight
    radius: 16
    color: Theme.windowBackground
    border.width: 1
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "Flumbo Zomps"
    Keys.onEscapePressed: dismissed()
    Keys.onReturnPressed: popover.showHide()
    Keys.onEnterPressed: popover.showHide()

    Shortcut { sequence: "Ctrl+B"; onActivated: card.popover.showHide() }
    Shortcut { sequence: "Ctrl+,"; onActivated: card.popover.openSettings() }
    Shortcut { sequence: "Ctrl+Q"; onActivated: card.popover.quit() }

    ColumnLayout {
        id: layout
        width: parent.width
        spacing: 0

        // The title, each letter a step along the gradient from yellow to orange.
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            Accessible.role: Accessible.Heading
            Accessible.name: "Flumbo Zomps"
            Repeater {
                model: "FLUMBO ZOMPS".split("")
                StyledText {
                    required property string modelData
                    required property int index
                    readonly property real t: index / 11
                    text: modelData
                    design: "rounded"
                    weight: Font.Black
                    font.pixelSize: 20
                    letterSpacing: 2
                    color: Qt.rgba(card.titleFrom.r + (Theme.orange.r - card.titleFrom.r) * t,
                                   card.titleFrom.g + (Theme.orange.g - card.titleFrom.g) * t,
                                   card.titleFrom.b + (Theme.orange.b - card.titleFrom.b) * t, 1)
                }
            }
        }

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            implicitWidth: points.implicitWidth + 40
            implicitHeight: points.implicitHeight + 16
            radius: 12
            color: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.1)
            Accessible.role: Accessible.StaticText
            Accessible.name: "Paw Points " + card.popover.pawPoints
            Column {
                id: points
                anchors.centerIn: parent
                spacing: 4
                Row {
                    spacing: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    Symbol { name: "pawprint.fill"; size: 24; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
                    StyledText { text: card.popover.pawPoints; design: "rounded"; weight: Font.Bold; font.pixelSize: 32 }
                }
                StyledText {
                    text: "Paw Points"
                    design: "rounded"
                    weight: Font.Medium
                    font.pixelSize: 12
                    color: Theme.secondary
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 24
            StatBubble {
                icon: "flame.fill"
                color: Theme.red
                value: card.popover.streak
                label: "Streak"
                multiplier: card.popover.streakMultiplier
            }
            StatBubble { icon: "keyboard"; color: Theme.blue; value: card.popover.keystrokes; label: "Keystrokes" }
            StatBubble { icon: "star.fill"; color: Theme.purple; value: card.popover.skins; label: "Skins" }
        }

        Divider { Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 16 }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 4
            MenuButton {
                Layout.fillWidth: true
                symbol: "eye"
                title: "Show/Hide Flumbo"
                shortcut: "Ctrl+B"
                onClicked: card.popover.showHide()
            }
            MenuButton {
                Layout.fillWidth: true
                symbol: "gearshape.fill"
                title: "Settings"
                shortcut: "Ctrl+,"
                onClicked: card.popover.openSettings()
            }
        }
        Divider { Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 16 }
        MenuButton {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            symbol: "door.left.hand.open"
            title: "Quit Flumbo Zomps"
            shortcut: "Ctrl+Q"
            isDestructive: true
            onClicked: card.popover.quit()
        }
        StyledText {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 10
            text: card.popover.versionText
            design: "rounded"
            font.pixelSize: 10
            color: Theme.secondary
        }
    }
}
