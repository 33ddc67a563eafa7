import QtQuick

// The title lettering of the first-run screens: the text in yellow over a thick black rim, made
// of the same text drawn in black at every offset of up to four points around it.
Item {
    id: chunky
    required property string text
    property real size: 72
    readonly property var offsets: [-4, -3, -2, 0, 2, 3, 4]

    implicitWidth: face.implicitWidth + 8
    implicitHeight: face.implicitHeight + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Repeater {
        model: 49
        Text {
            x: 4 + chunky.offsets[index % 7]
            y: 4 + chunky.offsets[Math.floor(index / 7)]
            text: chunky.text
            font: face.font
            color: "black"
        }
    }
    Text {
        id: face
        x: 4
        y: 4
        text: chunky.text
        font.family: "Nunito"
        font.pixelSize: chunky.size
        font.weight: Font.Black
        color: Qt.rgba(1, 0.867, 0, 1)
    }
}
