import QtQuick
import QtQuick.Window
import Wumpets

// Keeps the control that takes the keyboard focus inside a scrolling page in view: Tab to a
// control below the edge scrolls it up into sight.
Item {
    id: follower
    required property Flickable flickable
    property real margin: 8

    Connections {
        target: follower.flickable.Window.window
        function onActiveFocusItemChanged() { follower.reveal(follower.flickable.Window.window.activeFocusItem) }
    }

    function isInside(item) {
        for (let p = item ? item.parent : null; p; p = p.parent) {
            if (p === flickable.contentItem)
                return true
        }
        return false
    }
    function reveal(item) {
        if (!isInside(item))
            return
        const r = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        const bottom = Math.max(0, flickable.contentHeight - flickable.height)
        if (r.y < flickable.contentY)
            flickable.contentY = Math.max(0, r.y - margin)
        else if (r.y + r.height > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(bottom, r.y + r.height - flickable.height + margin)
    }
}
