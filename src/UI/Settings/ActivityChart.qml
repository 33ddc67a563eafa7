import QtQuick
import QtQuick.Templates as T
import Wumpets

// The last 30 days as bars: keystrokes with clicks stacked on them, an outlined empty slot for a
// day without activity, today in orange and a flame under each day of the current
// streak. Hovering or focusing a bar tells that day's figures; each bar describes itself to a
// screen reader. Only the bar whose day changed is redrawn.
Item {
    id: chart
    required property ActivityHistory history
    property real barAreaHeight: 90
    readonly property real slot: width / 30
    readonly property real scale: barAreaHeight / Math.max(1, history.maxPresses)

    implicitHeight: barAreaHeight + 14
    Accessible.role: Accessible.Chart
    Accessible.name: "Last 30 Days"

    Row {
        id: bars
        Repeater {
            model: chart.history
            Item {
                id: bar
                required property string label
                required property string description
                required property int keystrokes
                required property int clicks
                required property int points
                required property bool isToday
                required property bool inStreak
                readonly property bool empty: keystrokes + clicks === 0
                readonly property bool showing: enabled && (hover.hovered || activeFocus) // not under a sheet

                width: chart.slot
                height: chart.implicitHeight
                activeFocusOnTab: true
                Accessible.role: Accessible.StaticText
                Accessible.name: label
                Accessible.description: description

                HoverHandler { id: hover }
                Rectangle { // the empty slot
                    visible: bar.empty
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: chart.barAreaHeight - height
                    width: Math.max(2, chart.slot - 4)
                    height: 6
                    radius: 2
                    color: "transparent"
                    border.width: 1
                    border.color: bar.isToday ? Theme.orange : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
                }
                Rectangle { // keystrokes
                    id: keys
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(2, chart.slot - 4)
                    height: bar.keystrokes * chart.scale
                    y: chart.barAreaHeight - height
                    radius: 1
                    color: bar.isToday ? Theme.orange : Theme.blue
                    opacity: bar.showing ? 1 : 0.85
                }
                Rectangle { // clicks, on top
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: keys.width
                    height: bar.clicks * chart.scale
                    y: keys.y - height
                    radius: 1
                    color: bar.isToday ? Qt.lighter(Theme.orange, 1.35) : Theme.purple
                    opacity: bar.showing ? 1 : 0.85
                }
                Symbol {
                    visible: bar.inStreak
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: chart.barAreaHeight + 2
                    name: "flame.fill"
                    size: 10
                    color: Theme.orange
                }
                Rectangle { // focus ring
                    visible: bar.activeFocus
                    anchors.fill: parent
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.accent
                }
                T.ToolTip {
                    visible: bar.showing
                    Component.onDestruction: visible = false // or it stays after the page goes
                    delay: 200
                    x: (bar.width - width) / 2
                    y: -height - 4
                    margins: 4 // kept inside the window, below the bar when there is no room above
                    padding: 6
                    contentItem: Column {
                        StyledText { text: bar.label; textStyle: "caption"; weight: Font.DemiBold }
                        StyledText {
                            text: bar.empty ? "No activity"
                                            : bar.keystrokes + " keystrokes, " + bar.clicks + " clicks\n" + bar.points + " points earned"
                            textStyle: "caption"
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: Theme.windowBackground
                        border.width: 1
                        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
                    }
                }
            }
        }
    }
}
