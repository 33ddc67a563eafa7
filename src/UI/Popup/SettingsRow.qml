import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wumpets

// A row of the settings tab: a symbol in a 24-point column, the label (or two lines: `label` over
// `detail`), and a trailing control or symbol, on a rounded control-coloured card. With
// `pressable` the whole row is a button (its label is its accessible name).
T.Button {
    id: row
    required property string symbol
    required property string label
    property string detail: ""
    property color iconColour: Theme.secondary
    property string trailingSymbol: ""
    property bool pressable: true
    default property alias trailing: trailingSlot.data

    focusPolicy: pressable ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: pressable
    padding: 12
    implicitWidth: 200
    implicitHeight: content.implicitHeight + 24
    Accessible.role: pressable ? Accessible.Button : Accessible.Grouping
    Accessible.name: label
    Accessible.description: detail
    Accessible.onPressAction: if (pressable) clicked()
    Keys.onReturnPressed: if (pressable) clicked()
    Keys.onEnterPressed: if (pressable) clicked()

    background: Rectangle {
        radius: 12
        color: row.pressable && row.down ? Qt.darker(Theme.controlBackground, 1.1)
             : row.pressable && row.hovered ? Qt.lighter(Theme.controlBackground, 1.04) : Theme.controlBackground
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: RowLayout {
        id: content
        spacing: 12
        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Symbol { anchors.centerIn: parent; name: row.symbol; size: 16; color: row.iconColour }
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            StyledText {
                width: parent.width
                text: row.label
                Accessible.ignored: true // the row reads it
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.primary
                elide: Text.ElideRight
            }
            StyledText {
                width: parent.width
                visible: row.detail !== ""
                text: row.detail
                Accessible.ignored: true
                font.pixelSize: 10
                color: Theme.secondary
                wrapMode: Text.Wrap
            }
        }
        Item {
            id: trailingSlot
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
        Symbol {
            visible: row.trailingSymbol !== ""
            name: row.trailingSymbol
            size: 12
            color: Theme.secondary
        }
    }
}
