import QtQuick
import QtQuick.Templates as T
import Wumpets

// The screens' tooltip: one plain line (a skin's name comes from the catalogue or a peer), on the
// window's colour with a thin outline.
T.ToolTip {
    id: tip
    // Whether its control asks for it (hovered); it stays away while the control is hidden, as
    // under a loot box.
    property bool shown: false
    visible: shown && parent !== null && parent.visible
    // One still shown when its control goes (a tab switched away) would stay on the screen.
    Component.onDestruction: visible = false
    padding: 6
    margins: 4
    implicitWidth: Math.min(implicitContentWidth + leftPadding + rightPadding, 260)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    contentItem: StyledText {
        text: tip.text
        textStyle: "caption"
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 6
        color: Theme.windowBackground
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
    }
}
