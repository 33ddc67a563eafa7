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
    // Text reads at 4.5:1 or better: white or black on a filled tint, the tint itself made
    // legible on the window; a lone symbol keeps the tint.
    property color ground: Theme.windowBackground
    property color foreground: prominent ? Theme.textOn(tint)
                             : look === "bordered" ? Theme.primary
                             : text !== "" ? Theme.legible(tint, ground) : tint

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
                Accessible.ignored: true
                textStyle: control.textStyle
                weight: control.weight
                color: control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            visible: control.framed || control.down || control.hovered
            radius: 6
            color: {
                if (control.prominent)
                    return control.down ? Qt.darker(control.tint, 1.25) : control.hovered ? Qt.lighter(control.tint, 1.1) : control.tint
                if (control.framed)
                    return control.down ? Qt.darker(Theme.controlBackground, 1.15)
                         : control.hovered ? Qt.lighter(Theme.controlBackground, 1.05) : Theme.controlBackground
                return Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, control.down ? 0.16 : 0.08)
            }
            border.width: control.look === "bordered" ? 1 : 0
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
        }
        // Keyboard focus shows as a ring in the accent colour, whatever the look.
        FocusRing { target: control; radius: 9 }
    }
}
