import QtQuick
import Wumpets

// A thin horizontal rule across the full width, with `padding` points above and below.
Item {
    property real padding: 0
    implicitHeight: 1 + 2 * padding
    Accessible.ignored: true
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
    }
}
