import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wumpets

// A command of the popover: symbol, title and the key that runs it, highlighted under the pointer
// and when focused. Destructive commands are red.
T.Button {
    id: control
    required property string symbol
    required property string title
    property string shortcut: ""
    property bool isDestructive: false
    readonly property color tint: isDestructive ? Theme.legible(Theme.red, Theme.windowBackground) : Theme.primary

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 8
        color: control.hovered || control.visualFocus ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1) : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        FocusRing { target: control; radius: 11 }
    }
    contentItem: RowLayout {
        spacing: 10
        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Symbol { anchors.centerIn: parent; name: control.symbol; size: 14; color: control.tint }
        }
        StyledText {
            text: control.title
            design: "rounded"
            weight: Font.Medium
            font.pixelSize: 13
            color: control.tint
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        StyledText {
            visible: control.shortcut !== ""
            text: control.shortcut
            font.pixelSize: 11
            color: Theme.secondary
            Accessible.ignored: true
        }
    }
}
