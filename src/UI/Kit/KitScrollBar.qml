import QtQuick
import QtQuick.Templates as T
import Wumpets

// The vertical scroll indicator of a scrolling page: shown while there is more than fits.
T.ScrollBar {
    id: bar
    policy: T.ScrollBar.AsNeeded
    visible: size < 1.0
    width: 8
    padding: 2
    contentItem: Rectangle { radius: 2; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3) }
}
