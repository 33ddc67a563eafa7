import QtQuick
import Wumpets

// The ring round a control that has the keyboard focus, a little outside its background.
Rectangle {
    required property Item target
    property color colour: Theme.accent

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: colour
    visible: target.visualFocus
}
