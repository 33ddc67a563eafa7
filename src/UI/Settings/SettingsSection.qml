import QtQuick
import Wumpets

// A titled group of a settings page: the upper-cased title over its content on a rounded card.
Column {
    id: section
    required property string title
    default property alias content: box.data

    spacing: 12
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    StyledText {
        text: section.title.toUpperCase()
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.secondary
    }
    Rectangle {
        width: section.width
        height: box.childrenRect.height + 32
        radius: 12
        color: Theme.controlBackground
        Item {
            id: box
            x: 16
            y: 16
            width: parent.width - 32
        }
    }
}
