import QtQuick
import Wumpets

// The anchor of the remote players' cost: their characters side by side in one window.
Grid {
    id: grid
    required property var scenes
    required property real side
    columns: 4
    Repeater {
        model: grid.scenes
        RemoteCharacterView {
            required property var modelData
            width: grid.side
            height: grid.side
            scene: modelData
        }
    }
}
