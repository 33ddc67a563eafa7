import QtQuick
import Wumpets

// A figure of the popup's statistics row: a symbol in its colour and the value in bold rounded type.
Row {
    id: pill
    required property string icon
    required property string value
    required property color color
    property string label: "" // what the figure is, for screen readers

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " " + value

    Symbol { name: pill.icon; size: 12; color: pill.color; anchors.verticalCenter: parent.verticalCenter }
    StyledText {
        text: pill.value
        design: "rounded"
        weight: Font.Bold
        font.pixelSize: 13
        anchors.verticalCenter: parent.verticalCenter
    }
}
