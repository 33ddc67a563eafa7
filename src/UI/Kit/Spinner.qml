import QtQuick
import Wumpets

// A small spinning progress indicator (16 points at scale 1), shown while something is awaited.
Item {
    id: spinner
    property color color: Theme.secondary
    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.Animation
    Accessible.name: "In progress"

    Symbol {
        anchors.centerIn: parent
        name: "arrow.clockwise"
        size: 16
        color: spinner.color
        RotationAnimator on rotation {
            running: spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
