import QtQuick

// The character's picture and nothing else: the 32 px art five times its size (160 px, as the
// character window draws it), unsmoothed, breathing 2 % in whole pixels eight times a second.
Item {
    id: root
    required property url picture
    property real breathPhase: 0
    Image {
        anchors.centerIn: parent
        width: 160
        height: 160
        source: root.picture
        smooth: false
        readonly property real breath: 1.0 + 0.01 * (1 - Math.cos(2 * Math.PI * root.breathPhase))
        scale: Math.round(width * breath) / width
    }
    Timer {
        interval: 125
        repeat: true
        running: true
        onTriggered: root.breathPhase = (root.breathPhase + interval / 2000) % 1
    }
}
