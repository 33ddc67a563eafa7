import QtQuick
import Wumpets

// The burst behind the opening box: twenty small circles that fly out from the middle of a
// 200 x 200 area and fade, each after its own short delay.
Item {
    id: burst
    property color colour: "orange"
    width: 200
    height: 200

    Repeater {
        model: 20
        Rectangle {
            id: particle
            readonly property real startX: 80 + Math.random() * 40
            readonly property real startY: 80 + Math.random() * 40
            property real px: startX
            property real py: startY
            width: 8
            height: 8
            radius: 4
            color: burst.colour
            x: px - 4
            y: py - 4
            scale: 0.5 + Math.random()
            rotation: Math.random() * 360
            SequentialAnimation {
                running: true
                PauseAnimation { duration: Math.random() * 300 }
                ParallelAnimation {
                    NumberAnimation {
                        target: particle
                        property: "px"
                        to: Math.random() * 200
                        duration: 800
                        easing.type: Easing.OutCubic
                    }
                    NumberAnimation {
                        target: particle
                        property: "py"
                        to: Math.random() * 200
                        duration: 800
                        easing.type: Easing.OutCubic
                    }
                    NumberAnimation { target: particle; property: "opacity"; to: 0; duration: 800; easing.type: Easing.OutCubic }
                    NumberAnimation { target: particle; property: "scale"; to: 0.1; duration: 800; easing.type: Easing.OutCubic }
                }
            }
        }
    }
}
