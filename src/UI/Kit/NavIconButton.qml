import QtQuick
import QtQuick.Templates as T
import Wumpets

// A tab of the popup's tab bar: its symbol over its title, orange with a bar underneath when
// selected. Tab and the arrow keys reach it; Space and Return choose it.
T.Button {
    id: control
    required property string symbol
    required property string title
    required property bool isSelected
    readonly property color tint: isSelected ? Theme.orange : Theme.secondary

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: 10 + label.implicitHeight + 10
    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: isSelected
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 8
        color: control.hovered ? Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.08) : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        Column {
            id: label
            anchors.centerIn: parent
            spacing: 2
            Symbol {
                name: control.symbol
                size: 18
                color: control.tint
                scale: control.isSelected ? 1.1 : 1.0
                anchors.horizontalCenter: parent.horizontalCenter
            }
            StyledText {
                text: control.title
                Accessible.ignored: true
                font.pixelSize: 9
                font.weight: Font.Medium
                color: Theme.legible(control.tint, Theme.windowBackground)
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
        // Inside the button, so it stays in the tab bar above the divider.
        Rectangle {
            objectName: "underline"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            height: 2
            color: control.isSelected ? Theme.orange : "transparent"
        }
    }
}
