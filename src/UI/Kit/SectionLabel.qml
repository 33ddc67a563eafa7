import QtQuick
import Wumpets

// The heading of a section of the popup's tab screens: upper case, small and semibold, in the
// secondary colour, across the full width with 6 points below.
Item {
    id: label
    required property string text

    implicitWidth: heading.implicitWidth
    implicitHeight: heading.implicitHeight + 6
    Accessible.role: Accessible.Heading
    Accessible.name: text

    Text {

        textFormat: Text.PlainText
        id: heading
        width: parent.width
        text: label.text.toUpperCase()
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
        color: Theme.secondary
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }
}
