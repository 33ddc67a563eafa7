import QtQuick
import QtQuick.Layouts
import Wumpets

// A member of the room: a dot, the name ("(you)" for the local player), the skin and the last tap.
Rectangle {
    id: row
    required property var player // a player map of MultiplayerPage

    implicitHeight: content.implicitHeight + 8
    radius: 6
    color: player.isLocal ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1) : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: player.name + (player.isLocal ? " (you)" : "") + ", " + player.skin

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        Rectangle { width: 8; height: 8; radius: 4; color: row.player.isLocal ? Theme.green : Theme.blue }
        StyledText {
            text: row.player.name
            weight: row.player.isLocal ? Font.Medium : Font.Normal
            elide: Text.ElideRight
            Layout.maximumWidth: 180
        }
        StyledText { visible: row.player.isLocal; text: "(you)"; textStyle: "caption"; color: Theme.secondary }
        Rectangle {
            implicitWidth: skinName.implicitWidth + 12
            implicitHeight: skinName.implicitHeight + 4
            radius: 4
            color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.2)
            StyledText {
                id: skinName
                anchors.centerIn: parent
                text: row.player.skin
                textStyle: "caption"
                elide: Text.ElideRight
                width: Math.min(implicitWidth, 100)
            }
        }
        Item { Layout.fillWidth: true }
        StyledText { text: row.player.tap; textStyle: "caption" }
    }
}
