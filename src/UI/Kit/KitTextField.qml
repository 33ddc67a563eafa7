import QtQuick
import QtQuick.Templates as T
import Wumpets

// A rounded-border text field; its placeholder is its accessible name. Typing is bounded
// (maximumLength) so that a paste cannot grow a field without limit.
T.TextField {
    id: field
    property string design: "default"
    property real textSize: 13

    implicitWidth: 120
    implicitHeight: Math.max(26, contentHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    maximumLength: 64
    selectByMouse: true
    color: Theme.primary
    placeholderTextColor: Theme.secondary
    selectionColor: Theme.accent
    selectedTextColor: "white"
    font.family: Theme.font("body", design).family
    font.pixelSize: textSize
    opacity: enabled ? 1 : 0.5
    Accessible.name: placeholderText

    // The placeholder, shown while the field is empty.
    Text {
        textFormat: Text.PlainText
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        verticalAlignment: Text.AlignVCenter
        visible: field.text === "" && field.preeditText === ""
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: 6
        color: Theme.controlBackground
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.accent : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
    }
}
