import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wumpets

// The character popup's card: the statistics row, the tab bar, the selected tab's screen, the
// close button, and a bought loot box opening over all of it. Escape closes the popup.
Rectangle {
    id: card
    required property CharacterPopup popup
    readonly property var tabs: [
        { title: "Character", icon: "pawprint.fill" },
        { title: "Rewards", icon: "gift.fill" },
        { title: "Friends", icon: "person.2.fill" },
        { title: "Settings", icon: "gearshape.fill" }
    ]

    implicitWidth: 300
    implicitHeight: 420
    radius: 20
    color: Theme.windowBackground
    border.width: 1
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
    clip: true
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "Flumbo Zomps"
    Keys.onEscapePressed: popup.close()

    // While a box covers the card, the card is not drawn and takes no press or key.
    readonly property bool covered: popup.isOpeningLootBox
    // The control the keyboard was on before a box covered the card gets it back after.
    property Item focusBeforeBox: null
    function restoreFocus() {
        const target = focusBeforeBox && focusBeforeBox.visible ? focusBeforeBox : card
        target.forceActiveFocus()
        focusBeforeBox = null
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !card.covered

        // The statistics row.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: stats.implicitHeight + 24
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.05) }
                GradientStop { position: 1; color: "transparent" }
            }
            RowLayout {
                id: stats
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20 + 24 // clear of the close button
                StatPill { icon: "pawprint.fill"; value: card.popup.pawPoints; color: Theme.orange; label: "Paw points" }
                Item { Layout.fillWidth: true }
                StatPill { icon: "flame.fill"; value: card.popup.streak; color: Theme.red; label: "Day streak" }
                Item { Layout.fillWidth: true }
                StatPill { icon: "keyboard"; value: card.popup.keystrokes; color: Theme.blue; label: "Keystrokes" }
            }
        }

        // The tab bar.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: bar.implicitHeight + 8
            color: Qt.rgba(Theme.controlBackground.r, Theme.controlBackground.g, Theme.controlBackground.b, 0.5)
            RowLayout {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.topMargin: 4
                anchors.bottomMargin: 4
                spacing: 0
                Accessible.role: Accessible.PageTabList
                Repeater {
                    model: card.tabs
                    NavIconButton {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        symbol: modelData.icon
                        title: modelData.title
                        isSelected: card.popup.selectedTab === index
                        onClicked: card.popup.selectedTab = index
                        Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus()
                        Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus()
                    }
                }
            }
        }

        // The selected tab's screen, scrolling.
        Flickable {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: page.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            T.ScrollBar.vertical: KitScrollBar {}
            ScrollFollowsFocus { flickable: content }
            Loader {
                id: page
                x: 16
                y: 16
                width: content.width - 32
                sourceComponent: [characterTab, rewardsTab, friendsTab, settingsTab][card.popup.selectedTab]
                onLoaded: {
                    content.contentY = 0
                    fadeIn.restart()
                }
                NumberAnimation {
                    id: fadeIn
                    target: page
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 200
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    Component { id: characterTab; CharacterTabContent { model: card.popup.characterTab; flickable: content } }
    Component { id: rewardsTab; RewardsTabContent { model: card.popup.rewardsTab; onOpenLootBox: {
            card.focusBeforeBox = card.Window.activeFocusItem || card
            card.popup.openLootBox()
        } } }
    Component { id: friendsTab; FriendsTabContent { model: card.popup.friendsTab } }
    Component { id: settingsTab; SettingsTabContent { model: card.popup.settingsTab } }

    KitButton {
        visible: !card.covered
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        look: "plain"
        tint: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.6)
        symbol: "xmark.circle.fill"
        symbolSize: 18
        tooltip: "Close"
        onClicked: card.popup.close()
    }

    // A bought box opens over the card.
    Loader {
        anchors.fill: parent
        active: card.popup.isOpeningLootBox
        focus: active
        sourceComponent: FittedLootBoxOpening { opening: card.popup.lootBox }
        // Once the card shows again (its bindings settle after this).
        onActiveChanged: if (!active && card.focusBeforeBox) Qt.callLater(card.restoreFocus)
    }
}
