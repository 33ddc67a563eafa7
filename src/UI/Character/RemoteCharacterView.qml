import QtQuick
import QtQuick.Window
import Wumpets

// A remote member's character in its own window: the character and, under it, the member's name in
// white over a soft shadow. Scene coordinates are turned upside down once, through flipY().
Item {
    id: root
    required property QtObject scene

    function flipY(y) { return root.height - y }

    Accessible.role: Accessible.Graphic
    Accessible.name: scene.name

    // The window moves with a drag on the character or its name (the rest lets presses through).
    MouseArea {
        anchors.fill: parent
        onPressed: root.Window.window.startSystemMove()
    }

    CharacterSpriteView {
        sprite: root.scene.characterSprite
        x: root.scene.spritePosition.x - width / 2
        y: root.flipY(root.scene.spritePosition.y) - height / 2
    }

    StyledText {
        id: label
        readonly property real size: Math.max(1, root.scene.labelSize)
        x: root.scene.labelPosition.x - width / 2
        y: root.flipY(root.scene.labelPosition.y) - height / 2
        text: root.scene.name
        font.family: Theme.font("body", "rounded").family
        font.pixelSize: size
        color: "white"
        elide: Text.ElideRight
        width: Math.min(implicitWidth, root.width)
        horizontalAlignment: Text.AlignHCenter
        StyledText {
            z: -1
            x: 1
            y: 1
            width: parent.width
            text: parent.text
            font: parent.font
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            color: "black"
            opacity: 0.5
        }
    }
}
