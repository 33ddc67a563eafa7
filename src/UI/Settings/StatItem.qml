import QtQuick
import Wumpets

// A figure of the rewards page: symbol, value and what it counts.
Column {
    id: item
    required property string icon
    required property string value
    required property string label
    property color tint: Theme.accent

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " " + value

    Symbol { name: item.icon; size: Theme.size("title3"); color: item.tint; anchors.horizontalCenter: parent.horizontalCenter }
    StyledText {
        text: item.value
        textStyle: "headline"
        color: item.tint === Theme.accent ? Theme.primary : item.tint
        anchors.horizontalCenter: parent.horizontalCenter
    }
    StyledText { text: item.label; textStyle: "caption2"; color: Theme.secondary; anchors.horizontalCenter: parent.horizontalCenter }
}
