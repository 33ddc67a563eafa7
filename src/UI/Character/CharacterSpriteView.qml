import QtQuick
import QtQuick.Window
import Wumpets

// A character as the sprite presents it: pixel-art frames at whole multiples, or the body and
// paws of the modular and placeholder looks, the idle breath or bob, and the hat. 180 points
// square at scale 1, centred where its host puts it.
Item {
    id: character
    required property QtObject sprite
    readonly property bool idle: sprite.currentState === 0
    width: 180
    height: 180
    scale: sprite.baseScale * breath

    // A slow breath in frame mode while idle, on the clock every character shares; the other
    // looks bob their body instead. The frame grows in whole device pixels: a step in between only
    // moves which columns of the pixel art are doubled, and costs a repaint for a shimmer.
    readonly property bool breathing: character.idle && character.sprite.presentation === 0
    readonly property real breath: breathing ? wholePixels(BreathClock.breath) : 1.0
    function wholePixels(scale) {
        const pixels = frame.width * character.sprite.baseScale * Screen.devicePixelRatio
        return pixels > 0 ? Math.round(pixels * scale) / pixels : scale
    }
    property bool followsClock: false
    function followClock() {
        if (breathing === followsClock)
            return
        followsClock = breathing
        if (breathing)
            BreathClock.join()
        else
            BreathClock.leave()
    }
    onBreathingChanged: followClock()
    Component.onCompleted: followClock()
    Component.onDestruction: if (followsClock) BreathClock.leave()

    // Frame mode: pixel art at the largest whole multiple of its size that fits, unsmoothed.
    Image {
        id: frame
        visible: character.sprite.presentation === 0
        source: character.sprite.frameSource
        smooth: false
        mipmap: false
        cache: true
        readonly property real side: character.sprite.pixelArtSide(implicitWidth, Screen.devicePixelRatio)
        width: side
        height: implicitWidth > 0 ? side * implicitHeight / implicitWidth : 0
        anchors.centerIn: parent
    }

    // Body and paws: the modular look and the coloured placeholder share the layout.
    Item {
        id: parts
        visible: character.sprite.presentation !== 0
        anchors.centerIn: parent
        width: 0
        height: 0
        // Up 3 points over a second and back down, in whole-point steps.
        property real bob: 0
        property int bobStep: 0
        Timer {
            interval: 1000 / 3
            repeat: true
            running: character.idle && character.sprite.presentation !== 0
            onRunningChanged: { parts.bobStep = 0; parts.bob = 0 }
            onTriggered: {
                parts.bobStep = (parts.bobStep + 1) % 6
                parts.bob = -(parts.bobStep <= 3 ? parts.bobStep : 6 - parts.bobStep)
            }
        }

        Rectangle { // the surface under the paws
            x: -70; y: character.sprite.presentation === 2 ? 55 : 71
            width: 140; height: character.sprite.presentation === 2 ? 10 : 8
            radius: character.sprite.presentation === 2 ? 0 : 4
            color: character.sprite.presentation === 2 ? "#555555" : Qt.rgba(0.33, 0.33, 0.33, 0.8)
        }
        Image {
            visible: character.sprite.presentation === 1
            source: character.sprite.bodySource
            smooth: false
            scale: 1.2
            x: -width / 2; y: -10 - height / 2 + parts.bob
        }
        Rectangle {
            visible: character.sprite.presentation === 2
            x: -50; y: -40 + parts.bob
            width: 100; height: 80
            color: character.sprite.bodyColor
            Repeater {
                model: [-20, 20]
                Rectangle { x: 50 + modelData - 8; y: 40 - 15 - 8; width: 16; height: 16; radius: 8; color: "black" }
            }
            Rectangle { x: 40; y: 40 + 10 - 4; width: 20; height: 8; radius: 4; color: "black" }
        }
        Repeater {
            model: [-1, 1]
            Item {
                id: paw
                required property int modelData
                readonly property bool modular: character.sprite.presentation === 1
                property real strike: 0
                x: modelData * (modular ? 35 : 45)
                y: (modular ? 55 : 50) + strike
                Image {
                    visible: paw.modular
                    source: paw.modelData < 0 ? character.sprite.leftPawSource : character.sprite.rightPawSource
                    smooth: false
                    x: -width / 2; y: -height / 2
                }
                Rectangle {
                    visible: !paw.modular
                    x: -15; y: 0
                    width: 30; height: 25
                    color: character.sprite.bodyColor
                }
                SequentialAnimation {
                    id: strikeAnimation
                    NumberAnimation { target: paw; property: "strike"; to: 12; duration: 40 }
                    NumberAnimation { target: paw; property: "strike"; to: 0; duration: 80 }
                }
                Connections {
                    target: character.sprite
                    function onPawStrike(tap) {
                        if (tap === 3 || (tap === 1 && paw.modelData < 0) || (tap === 2 && paw.modelData > 0))
                            strikeAnimation.restart()
                    }
                }
            }
        }
    }

    Image {
        visible: character.sprite.hatSource.toString() !== ""
        source: character.sprite.hatSource
        smooth: false
        z: 10
        x: 90 - width / 2; y: 90 - 47 - height / 2
    }
}
