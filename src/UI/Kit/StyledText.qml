import QtQuick
import Wumpets

// Text in one of the screens' text styles ("title" ... "caption2"), design and weight, in the
// primary colour unless told otherwise. Plain text: names, catalogue fields and server messages
// come from outside and must never be read as markup (nor fetch the images markup can name).
Text {
    textFormat: Text.PlainText
    // A label reads its text to a screen reader.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    property string textStyle: "body"
    property string design: "default"
    property int weight: 0
    property real letterSpacing: 0
    readonly property font styleFont: Theme.font(textStyle, design, weight)

    font.family: styleFont.family
    font.pixelSize: styleFont.pixelSize
    font.weight: styleFont.weight
    font.letterSpacing: letterSpacing
    color: Theme.primary
}
