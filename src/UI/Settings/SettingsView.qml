import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Window
import Wumpets

// The settings window: Character (skins and bonk codes), Rewards, Multiplayer and General, each a
// tab of the bar at the top. A bought loot box opens in a sheet over the window.
Rectangle {
    id: view
    required property SettingsPages pages
    property int selectedTab: 0
    readonly property var tabs: [
        { title: "Character", icon: "pawprint" },
        { title: "Rewards", icon: "gift.fill" },
        { title: "Multiplayer", icon: "person.2" },
        { title: "General", icon: "gear" }
    ]

    implicitWidth: 480
    implicitHeight: 420
    color: Theme.windowBackground
    Accessible.role: Accessible.Window
    Accessible.name: "Wumpets Settings"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        enabled: !view.pages.purchase.isOpening // under the box's sheet nothing takes a press or a key
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            spacing: 0
            Accessible.role: Accessible.PageTabList
            Repeater {
                model: view.tabs
                NavIconButton {
                    required property var modelData
                    required property int index
                    Layout.preferredWidth: 90
                    symbol: modelData.icon
                    title: modelData.title
                    isSelected: view.selectedTab === index
                    onClicked: view.selectedTab = index
                    Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus()
                    Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus()
                }
            }
        }
        Divider { Layout.fillWidth: true }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: [characterPage, rewardsPage, multiplayerPage, generalPage][view.selectedTab]
        }
    }

    Component { id: characterPage; SkinsPageView { skins: view.pages.skins; codes: view.pages.rewards } }
    Component { id: rewardsPage; RewardsView { pages: view.pages } }
    Component { id: multiplayerPage; MultiplayerView { model: view.pages.multiplayer } }

    Component { id: generalPage; GeneralPageView { general: view.pages.general } }

    // A bought box opens in a sheet over the window.
    Rectangle {
        anchors.fill: parent
        visible: view.pages.purchase.isOpening
        color: Qt.rgba(0, 0, 0, 0.3)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
        Loader {
            anchors.centerIn: parent
            width: 350
            height: Math.min(500, parent.height)
            active: view.pages.purchase.isOpening
            sourceComponent: FittedLootBoxOpening { opening: view.pages.purchase.lootBox }
        }
    }
}
