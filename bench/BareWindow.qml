import QtQuick

Item {
    id: root
    required property url picture
    property real breathPhase: 0
    Image {
        anchors.centerIn: parent
        source: root.picture
        smooth: false
        scale: 1.0 + 0.01 * (1 - Math.cos(2 * Math.PI * root.breathPhase))
    }
    Timer {
        interval: 125
        repeat: true
        running: true
        onTriggered: root.breathPhase = (root.breathPhase + interval / 2000) % 1
    }
}
