import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wumpets

// The settings window's rewards page: today's progress and the loot box card. A bought box opens
// in a 350 x 500 sheet over the window.
Flickable {
    id: page
    required property SettingsPages pages
    readonly property RewardsTab rewards: pages.rewards
    readonly property TodayProgress progress: pages.progress

    contentHeight: column.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    T.ScrollBar.vertical: KitScrollBar {}
    ScrollFollowsFocus { flickable: page }

    component GroupBox: Column {
        id: group
        required property string title
        required property string icon
        default property alias content: body.data
        width: parent.width
        spacing: 8
        Accessible.role: Accessible.Grouping
        Accessible.name: title
        Row {
            spacing: 6
            Symbol { name: group.icon; size: Theme.size("headline"); color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
            StyledText { text: group.title; textStyle: "headline" }
        }
        Rectangle {
            width: group.width
            height: body.childrenRect.height + 24
            radius: 8
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.04)
            border.width: 1
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
            Item { id: body; x: 12; y: 12; width: parent.width - 24 }
        }
    }

    Column {
        id: column
        x: 20
        y: 20
        width: page.width - 40
        spacing: 20

        GroupBox {
            title: "Today's Progress"
            icon: "chart.bar.fill"
            Column {
                width: parent.width
                spacing: 16
                topPadding: 8
                bottomPadding: 8
                RowLayout {
                    width: parent.width
                    Symbol { name: "pawprint.fill"; size: Theme.size("title"); color: Theme.orange }
                    Column {
                        StyledText { text: "Paw Points"; textStyle: "caption"; color: Theme.secondary }
                        StyledText { text: page.progress.pawPoints; design: "rounded"; weight: Font.Bold; font.pixelSize: 32 }
                    }
                    Item { Layout.fillWidth: true }
                    Column {
                        StyledText { text: "Streak"; textStyle: "caption"; color: Theme.secondary; anchors.right: parent.right }
                        Row {
                            spacing: 4
                            anchors.right: parent.right
                            StyledText {
                                text: page.progress.streak
                                textStyle: "title2"
                                weight: Font.Bold
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            StyledText {
                                visible: page.progress.streakMultiplier !== ""
                                text: page.progress.streakMultiplier
                                textStyle: "caption"
                                color: Theme.orange
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
                Divider { width: parent.width }
                Row {
                    spacing: 20
                    StatItem { icon: "keyboard"; value: page.progress.keystrokes; label: "Keystrokes" }
                    StatItem {
                        visible: page.progress.multiplier !== ""
                        icon: "sparkles"
                        value: page.progress.multiplier
                        label: "Multiplier"
                        tint: Theme.purple
                    }
                }
            }
        }

        GroupBox {
            title: "Last 30 Days"
            icon: "calendar"
            Column {
                width: parent.width
                spacing: 12
                ActivityChart {
                    id: chart
                    width: parent.width
                    history: page.pages.history
                    Component.onCompleted: history.setShown(true)
                    Component.onDestruction: history.setShown(false)
                }
                Row {
                    spacing: 8
                    Row {
                        spacing: 4
                        Rectangle { width: 8; height: 8; radius: 2; color: Theme.blue; anchors.verticalCenter: parent.verticalCenter }
                        StyledText { text: "Keystrokes"; textStyle: "caption2"; color: Theme.secondary }
                    }
                    Row {
                        spacing: 4
                        Rectangle { width: 8; height: 8; radius: 2; color: Theme.purple; anchors.verticalCenter: parent.verticalCenter }
                        StyledText { text: "Clicks"; textStyle: "caption2"; color: Theme.secondary }
                    }
                    Row {
                        spacing: 4
                        Symbol { name: "flame.fill"; size: 9; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
                        StyledText { text: "Streak"; textStyle: "caption2"; color: Theme.secondary }
                    }
                }
                Row {
                    width: parent.width
                    StatItem { width: parent.width / 3; icon: "sum"; value: page.pages.history.total; label: "Presses in 30 days" }
                    StatItem { width: parent.width / 3; icon: "star.fill"; value: page.pages.history.bestDay; label: "Best day" }
                    StatItem {
                        width: parent.width / 3
                        icon: "chart.bar.fill"
                        value: page.pages.history.averagePerActiveDay
                        label: "Average per active day"
                    }
                }
            }
        }

        GroupBox {
            title: "Loot Box"
            icon: "gift.fill"
            Column {
                width: parent.width
                spacing: 16
                Rectangle {
                    width: parent.width
                    height: card.implicitHeight + 32
                    radius: 12
                    color: Theme.controlBackground
                    opacity: page.rewards.isAffordable ? 1 : 0.6
                    Column {
                        id: card
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 12
                        GradientSymbol {
                            name: "gift.fill"
                            size: 48
                            from: Theme.orange
                            to: Theme.yellow
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                        StyledText {
                            text: "Loot Box"
                            textStyle: "title3"
                            weight: Font.Bold
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                        Row {
                            spacing: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            readonly property color tint: page.rewards.isAffordable ? Theme.primary : Theme.secondary
                            Symbol {
                                name: "pawprint.fill"
                                size: Theme.size("subheadline")
                                color: parent.tint
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            StyledText { text: "3000"; textStyle: "headline"; weight: Font.Bold; color: parent.tint }
                        }
                        KitButton {
                            width: parent.width
                            fillWidth: true
                            look: "borderedProminent"
                            tint: Theme.orange
                            text: "Open"
                            textStyle: "headline"
                            labelPadding: 10
                            enabled: page.rewards.isAffordable
                            onClicked: page.pages.purchase.buy()
                        }
                    }
                }
                Row {
                    spacing: 6
                    Symbol {
                        name: "checkmark.seal.fill"
                        size: Theme.size("subheadline")
                        color: Theme.green
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    StyledText { text: page.rewards.ownedCount + " skins owned"; textStyle: "subheadline"; color: Theme.secondary }
                }
            }
        }
    }
}
