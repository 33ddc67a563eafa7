import QtQuick
import Wumpets

// A figure of the popover: its symbol in its colour, the value (with a green multiplier beside it
// when there is one) and what it counts.
Column {
    id: bubble
    required property string icon
    required property string value
    required property string label
    required property color color
    property string multiplier: ""

    width: 60
    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " " + value + (multiplier !== "" ? " " + multiplier : "")

    Symbol { name: bubble.icon; size: 16; color: bubble.color; anchors.horizontalCenter: parent.horizontalCenter }
    Row {
        spacing: 2
        anchors.horizontalCenter: parent.horizontalCenter
        StyledText {
            text: bubble.value
            design: "rounded"
            weight: Font.Bold
            font.pixelSize: 13
            anchors.verticalCenter: parent.verticalCenter
        }
        StyledText {
            visible: bubble.multiplier !== ""
            text: bubble.multiplier
            font.pixelSize: 10
            weight: Font.Bold
            color: Theme.green
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    StyledText {
        text: bubble.label
        design: "rounded"
        weight: Font.Medium
        font.pixelSize: 9
        color: Theme.secondary
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
