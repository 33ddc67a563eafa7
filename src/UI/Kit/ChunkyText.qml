import QtQuick
import Wumpets

// The title lettering of the first-run screens: the text in yellow over a thick black rim, made
// of the same text drawn in black at every offset of up to four points around it. Given a
// maxWidth, a long text gets smaller (down to minimumSize), then is cut at its end.
Item {
    id: chunky
    required property string text
    property real size: 72
    property real maxWidth: Infinity
    property real minimumSize: Math.round(size / 2)
    readonly property var offsets: [-4, -3, -2, 0, 2, 3, 4]
    readonly property real fittedSize: Math.max(minimumSize, Math.min(size, Math.floor(size * (maxWidth - 8) / Math.max(1, measure.width))))

    implicitWidth: face.width + 8
    implicitHeight: face.implicitHeight + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TextMetrics {
        id: measure
        text: chunky.text
        font.family: "Nunito"
        font.pixelSize: chunky.size
        font.weight: Font.Black
    }
    Repeater {
        model: 49
        Text {
            x: 4 + chunky.offsets[index % 7]
            y: 4 + chunky.offsets[Math.floor(index / 7)]
            width: face.width
            text: chunky.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: face.font
            color: "black"
        }
    }
    Text {
        id: face
        x: 4
        y: 4
        width: Math.min(implicitWidth, chunky.maxWidth - 8)
        text: chunky.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: "Nunito"
        font.pixelSize: chunky.fittedSize
        font.weight: Font.Black
        color: Qt.rgba(1, 0.867, 0, 1)
    }
}
