import QtQuick
import Wumpets

// A cell of a grid in a scrolling page whose content is made only once it comes near the view, so
// a long catalogue costs what is on screen, not what it holds. Until then it keeps its place with
// placeholderHeight. Its place is worked out from its index, not read from the grid, which has
// not yet laid the cells out when they are made.
Item {
    id: cell
    required property int index
    required property Flickable flickable
    property int columns: 1
    property real rowSpacing: 0
    property Component content
    property real placeholderHeight: 50
    property real margin: 200

    readonly property bool near: {
        // Read so that scrolling and any move of the grid asks again.
        flickable.contentY; flickable.height; parent ? parent.y : 0
        const gridTop = parent ? parent.mapToItem(flickable.contentItem, 0, 0).y : 0
        const top = gridTop + Math.floor(index / Math.max(1, columns)) * (placeholderHeight + rowSpacing)
        return top + placeholderHeight >= flickable.contentY - margin && top <= flickable.contentY + flickable.height + margin
    }
    // Once made, a cell stays: scrolling back finds it as it was.
    property bool made: near
    onNearChanged: if (near) made = true

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : placeholderHeight
    Loader {
        id: loader
        active: cell.made
        sourceComponent: cell.content
        width: cell.width
    }
}
