import QtQuick
import QtQuick.Templates as T
import Wumpets

// The first-run screens' big call to action: bold rounded letters in black on a yellow capsule
// with a thick black outline, a symbol on each side (or before the text only). Return, Space and a
// screen reader's press action all press it.
T.Button {
    id: control
    property string symbol: ""
    property string trailingSymbol: ""
    property color fill: Qt.rgba(1, 0.867, 0, 1)

    focusPolicy: Qt.StrongFocus
    leftPadding: 40
    rightPadding: 40
    topPadding: 16
    bottomPadding: 16
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: down ? 0.96 : 1

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Row {
        spacing: 12
        Symbol {
            visible: control.symbol !== ""
            name: control.symbol
            size: 20
            color: "black"
            anchors.verticalCenter: parent.verticalCenter
        }
        StyledText {
            text: control.text
            Accessible.ignored: true
            design: "rounded"
            weight: Font.Black
            textStyle: "title2"
            font.pixelSize: 18
            letterSpacing: 2
            color: "black"
            anchors.verticalCenter: parent.verticalCenter
        }
        Symbol {
            visible: control.trailingSymbol !== ""
            name: control.trailingSymbol
            size: 20
            color: "black"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: height / 2
        color: control.hovered ? Qt.lighter(control.fill, 1.08) : control.fill
        border.color: "black"
        border.width: 3
        FocusRing { target: control; radius: parent.radius + 3; colour: "white" }
    }
}
