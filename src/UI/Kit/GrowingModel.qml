import QtQuick
import Wumpets

// The cells of a long grid as a model that follows a list without remaking what did not change:
// cells already there are updated in place, and new ones are added a chunk per turn of the event
// loop, so no frame waits for a thousand of them.
ListModel {
    id: model
    property var source: []
    property int chunk: 60

    onSourceChanged: {
        if (count > source.length)
            remove(source.length, count - source.length)
        for (let i = 0; i < count; ++i)
            set(i, source[i])
        Qt.callLater(grow)
    }

    function grow() {
        const end = Math.min(source.length, count + chunk)
        for (let i = count; i < end; ++i)
            append(source[i])
        if (count < source.length)
            Qt.callLater(grow)
    }
}
