import QtQuick
import QtQuick.Templates as T
import Wumpets

// The screens' button in its four looks: "bordered", "borderedProminent" (filled with the tint),
// "plain" and "borderless"; with a symbol before the text, or a symbol alone (then the tooltip
// is its accessible name). Space and Return press it when it has focus, and so does a screen
// reader's press action.
T.Button {
    id: control

    property string look: "bordered"
    property color tint: Theme.accent
    property string symbol: ""
    property string tooltip: ""
    property string textStyle: "body"
    property int weight: 0
    property bool fillWidth: false
    property real labelPadding: 4
    property real symbolSize: Theme.size(textStyle) + 2

    readonly property bool prominent: look === "borderedProminent"
    readonly property bool framed: look === "bordered" || prominent
    property color foreground: prominent ? "white" : look === "bordered" ? Theme.primary : tint

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: framed ? 10 : 2
    topPadding: labelPadding
    bottomPadding: labelPadding
    implicitWidth: fillWidth ? 0 : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45

    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : tooltip
    Accessible.description: tooltip
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    // The symbol and the text, centred in whatever width the button is given.
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                visible: control.symbol !== ""
                name: control.symbol
                size: control.symbolSize
                color: control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                visible: control.text !== ""
                text: control.text
                textStyle: control.textStyle
                weight: control.weight
                color: control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        visible: control.framed || control.down || control.hovered
        radius: 6
        color: {
            if (control.prominent)
                return control.down ? Qt.darker(control.tint, 1.25) : control.hovered ? Qt.lighter(control.tint, 1.1) : control.tint
            if (control.framed)
                return control.down ? Qt.darker(Theme.controlBackground, 1.15) : control.hovered ? Qt.lighter(Theme.controlBackground, 1.05) : Theme.controlBackground
            return Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, control.down ? 0.16 : 0.08)
        }
        border.width: control.look === "bordered" ? 1 : 0
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
        // Keyboard focus shows as a ring in the accent colour.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
            visible: control.visualFocus
        }
    }
}
