import QtQuick
import Wumpets

// One symbol by the name the screens use ("pawprint.fill"), in the embedded icon font. A symbol is
// decoration: the control that shows it carries the accessible name.
Text {
    textFormat: Text.PlainText
    required property string name
    property real size: 16

    text: Symbols.glyph(name)
    font.family: Symbols.fontFamily
    font.pixelSize: size
    renderType: Text.QtRendering
    Accessible.ignored: true
}
