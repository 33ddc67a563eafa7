import QtQuick
import QtQuick.Window
import Wumpets

// A remote member's character in its own window: the character and, under it, the member's name in
// white on a dark box. Scene coordinates are turned upside down once, through flipY().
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

    // A dark box under the name keeps it readable over any window, light or dark.
    Rectangle {
        anchors.centerIn: label
        width: Math.min(label.width + label.size, root.width)
        height: label.size * 1.5
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.6)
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
        width: Math.min(implicitWidth, root.width - size)
        horizontalAlignment: Text.AlignHCenter
    }
}
