import QtQuick
import QtQuick.Window
import Wumpets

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

    CharacterSpriteView {
        sprite: root.sprite
        x: root.scene.spritePosition.x - width / 2
        y: root.flipY(root.scene.spritePosition.y) - height / 2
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
        StyledText {
            x: -8 * pill.s
            y: -height * pill.s / 2
            scale: pill.s
            transformOrigin: Item.TopLeft
            text: root.scene.pointsText
            font.family: "Helvetica"
            weight: Font.Bold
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
