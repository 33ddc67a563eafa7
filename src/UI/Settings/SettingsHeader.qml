import QtQuick
import Wumpets

// The heading of a settings page: its symbol on an accent tile, the title and a subtitle.
Row {
    id: header
    required property string icon
    required property string title
    required property string subtitle

    spacing: 12
    bottomPadding: 4
    Accessible.role: Accessible.Heading
    Accessible.name: title

    Rectangle {
        width: 32
        height: 32
        radius: 8
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
        anchors.verticalCenter: parent.verticalCenter
        Symbol { anchors.centerIn: parent; name: header.icon; size: Theme.size("title2"); color: Theme.accent }
    }
    Column {
        spacing: 2
        anchors.verticalCenter: parent.verticalCenter
        StyledText { text: header.title; design: "rounded"; weight: Font.DemiBold; font.pixelSize: 18 }
        StyledText { text: header.subtitle; textStyle: "caption"; color: Theme.secondary }
    }
}
