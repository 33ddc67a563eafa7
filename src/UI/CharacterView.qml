import QtQuick
import QtQuick.Window

// Draws the character scene. The scene's coordinates have their origin at the bottom left and
// y upwards; here they are turned upside down once, through flipY().
Item {
    id: root

    required property QtObject scene
    required property QtObject grip
    readonly property QtObject sprite: scene.characterSprite
    readonly property bool idle: sprite.currentState === 0
    readonly property color orange: Qt.rgba(1.0, 0.584, 0.0, 1.0)

    function flipY(y) { return root.height - y }

    // Everything not on the pill or the grip drags the window.
    // A right press anywhere on it offers the application's commands.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => {
            if (mouse.button === Qt.RightButton)
                root.scene.rightMouseDown()
            else if (!root.scene.mouseDown(Qt.point(mouse.x, root.flipY(mouse.y))))
                root.Window.window.startSystemMove()
        }
    }

    Item {
        id: character
        width: 180
        height: 180
        x: root.scene.spritePosition.x - width / 2
        y: root.flipY(root.scene.spritePosition.y) - height / 2
        scale: root.sprite.baseScale * breath

        // A slow breath in frame mode while idle (up 2 % over a second and back); the other looks
        // bob their body instead. Sampled eight times a second: a 2 % swing needs no more, and
        // nothing is drawn between samples.
        property real breath: 1.0
        property real breathPhase: 0
        Timer {
            interval: 125
            repeat: true
            running: root.idle && root.sprite.presentation === 0
            onRunningChanged: { character.breathPhase = 0; character.breath = 1.0 }
            onTriggered: {
                character.breathPhase = (character.breathPhase + interval / 2000) % 1
                character.breath = 1.0 + 0.01 * (1 - Math.cos(2 * Math.PI * character.breathPhase))
            }
        }

        // Frame mode: pixel art at the largest whole multiple of its size that fits, unsmoothed.
        Image {
            id: frame
            visible: root.sprite.presentation === 0
            source: root.sprite.frameSource
            smooth: false
            mipmap: false
            cache: true
            readonly property real side: root.sprite.pixelArtSide(implicitWidth, Screen.devicePixelRatio)
            width: side
            height: implicitWidth > 0 ? side * implicitHeight / implicitWidth : 0
            anchors.centerIn: parent
        }

        // Body and paws: the modular look and the coloured placeholder share the layout.
        Item {
            id: parts
            visible: root.sprite.presentation !== 0
            anchors.centerIn: parent
            width: 0
            height: 0
            // Up 3 points over a second and back down, in whole-point steps.
            property real bob: 0
            property int bobStep: 0
            Timer {
                interval: 1000 / 3
                repeat: true
                running: root.idle && root.sprite.presentation !== 0
                onRunningChanged: { parts.bobStep = 0; parts.bob = 0 }
                onTriggered: {
                    parts.bobStep = (parts.bobStep + 1) % 6
                    parts.bob = -(parts.bobStep <= 3 ? parts.bobStep : 6 - parts.bobStep)
                }
            }

            Rectangle { // the surface under the paws
                x: -70; y: root.sprite.presentation === 2 ? 55 : 71
                width: 140; height: root.sprite.presentation === 2 ? 10 : 8
                radius: root.sprite.presentation === 2 ? 0 : 4
                color: root.sprite.presentation === 2 ? "#555555" : Qt.rgba(0.33, 0.33, 0.33, 0.8)
            }
            Image {
                visible: root.sprite.presentation === 1
                source: root.sprite.bodySource
                smooth: false
                scale: 1.2
                x: -width / 2; y: -10 - height / 2 + parts.bob
            }
            Rectangle {
                visible: root.sprite.presentation === 2
                x: -50; y: -40 + parts.bob
                width: 100; height: 80
                color: root.sprite.bodyColor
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
                    readonly property bool modular: root.sprite.presentation === 1
                    property real strike: 0
                    x: modelData * (modular ? 35 : 45)
                    y: (modular ? 55 : 50) + strike
                    Image {
                        visible: paw.modular
                        source: paw.modelData < 0 ? root.sprite.leftPawSource : root.sprite.rightPawSource
                        smooth: false
                        x: -width / 2; y: -height / 2
                    }
                    Rectangle {
                        visible: !paw.modular
                        x: -15; y: 0
                        width: 30; height: 25
                        color: root.sprite.bodyColor
                    }
                    SequentialAnimation {
                        id: strikeAnimation
                        NumberAnimation { target: paw; property: "strike"; to: 12; duration: 40 }
                        NumberAnimation { target: paw; property: "strike"; to: 0; duration: 80 }
                    }
                    Connections {
                        target: root.sprite
                        function onPawStrike(tap) {
                            if (tap === 3 || (tap === 1 && paw.modelData < 0) || (tap === 2 && paw.modelData > 0))
                                strikeAnimation.restart()
                        }
                    }
                }
            }
        }

        Image {
            visible: root.sprite.hatSource.toString() !== ""
            source: root.sprite.hatSource
            smooth: false
            z: 10
            x: 90 - width / 2; y: 90 - 47 - height / 2
        }
    }

    // The points pill: a menu mark and the player's points. The capsule and the mark are one
    // drawing made at the pill's real size: a scaled rounded rectangle is drawn in pieces that
    // leave seams between them at most scales.
    Item {
        id: pill
        readonly property real s: root.scene.pillScale
        x: root.scene.pillPosition.x
        y: root.flipY(root.scene.pillPosition.y)
        Canvas {
            // On whole pixels of the window, so the drawing is never resampled.
            x: Math.floor(pill.x - 45 * pill.s) - 1 - pill.x
            y: Math.floor(pill.y - 12 * pill.s) - 1 - pill.y
            width: Math.ceil(90 * pill.s) + 3
            height: Math.ceil(24 * pill.s) + 3
            onXChanged: requestPaint()
            onYChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                // The pill's own coordinates: its centre at the origin, scale 1.
                ctx.translate(-x, -y)
                ctx.scale(pill.s, pill.s)
                // The outline lies inside the 90 x 24 capsule, as a bordered rectangle's would.
                const inset = 0.75
                ctx.beginPath()
                ctx.roundedRect(-45 + inset, -12 + inset, 90 - 2 * inset, 24 - 2 * inset, 12 - inset, 12 - inset)
                ctx.fillStyle = Qt.rgba(1.0, 0.95, 0.9, 0.95)
                ctx.fill()
                ctx.lineWidth = 1.5
                ctx.strokeStyle = Qt.rgba(1.0, 0.8, 0.6, 0.8)
                ctx.stroke()
                ctx.fillStyle = Qt.rgba(1.0, 0.6, 0.4, 1.0)
                for (const y of [-4, 0, 4]) {
                    ctx.beginPath()
                    ctx.roundedRect(-28 - 7, y - 1, 14, 2, 1, 1)
                    ctx.fill()
                }
            }
        }
        Text {
            x: -8 * pill.s
            y: -height * pill.s / 2
            scale: pill.s
            transformOrigin: Item.TopLeft
            text: root.scene.pointsText
            font.family: "Helvetica"
            font.bold: true
            font.pixelSize: 11
            color: Qt.rgba(1.0, 0.5, 0.3, 1.0)
        }
    }

    // The resize grip in the bottom-right corner: a diagonal double-headed arrow.
    Canvas {
        id: gripDrawing
        width: root.grip.handleSize
        height: root.grip.handleSize
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = Qt.rgba(1.0, 0.6, 0.4, 0.7)
            ctx.lineWidth = 2
            ctx.lineCap = "round"
            ctx.lineJoin = "round"
            const w = width - 4, h = height - 4
            // The drawing's own coordinates have y upwards from the bottom.
            const p = (x, y) => [x, height - y]
            const line = (a, b) => { ctx.moveTo(...p(...a)); ctx.lineTo(...p(...b)) }
            ctx.beginPath()
            line([w, 4], [4, h])
            line([w, 4], [w - 5, 4]); line([w, 4], [w, 9])
            line([4, h], [9, h]); line([4, h], [4, h - 5])
            ctx.stroke()
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.CrossCursor
            onPressed: (mouse) => root.grip.press(mapToGlobal(mouse.x, mouse.y))
            onPositionChanged: (mouse) => root.grip.drag(mapToGlobal(mouse.x, mouse.y))
            onReleased: root.grip.release()
        }
    }
}
