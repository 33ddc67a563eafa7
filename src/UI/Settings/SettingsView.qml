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

    Component {
        id: characterPage
        Flickable {
            id: flick
            readonly property SkinCollection skins: view.pages.skins
            readonly property RewardsTab codes: view.pages.rewards
            contentHeight: page.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            T.ScrollBar.vertical: KitScrollBar {}
            ScrollFollowsFocus { flickable: flick }
            Component.onCompleted: skins.reloadSkins()

            component SkinGrid: Grid {
                id: grid
                property var cells: []
                readonly property int columnCount: Math.max(1, Math.floor(width / 80))
                columns: columnCount
                rowSpacing: 12
                Repeater {
                    model: GrowingModel { source: grid.cells }
                    LazyCell {
                        id: cell
                        required property var model
                        flickable: flick
                        columns: grid.columnCount
                        rowSpacing: grid.rowSpacing
                        width: grid.width / grid.columnCount
                        placeholderHeight: 96
                        content: SkinCard {
                            skin: cell.model
                            image: flick.skins.idleImage(cell.model.id)
                            onClicked: flick.skins.select(cell.model.id)
                        }
                    }
                }
            }

            Column {
                id: page
                x: 20
                y: 20
                width: flick.width - 40
                spacing: 20

                SettingsHeader { icon: "pawprint.fill"; title: "Character"; subtitle: "Choose your desktop companion" }
                SettingsSection {
                    width: parent.width
                    title: "Exclusive Skins"
                    Column {
                        width: parent.width
                        spacing: 16
                        Row {
                            spacing: 16
                            anchors.horizontalCenter: parent.horizontalCenter
                            Repeater {
                                model: 3
                                BonkTierSlot {
                                    required property int index
                                    tier: index + 1
                                    isUnlocked: flick.skins.unlockedTiers[index] === true
                                }
                            }
                        }
                        Divider { width: parent.width }
                        Column {
                            width: parent.width
                            spacing: 10
                            RowLayout {
                                anchors.horizontalCenter: parent.horizontalCenter
                                KitTextField {
                                    Layout.preferredWidth: 200
                                    placeholderText: "FLUMB-XXXX-XXXX"
                                    design: "monospaced"
                                    enabled: !flick.codes.isRedeemingCode
                                    text: flick.codes.bonkCode
                                    onTextEdited: flick.codes.bonkCode = text
                                    onAccepted: flick.codes.redeem()
                                }
                                KitButton {
                                    Layout.preferredWidth: 70 + leftPadding + rightPadding
                                    look: "borderedProminent"
                                    tint: Theme.green
                                    text: flick.codes.isRedeemingCode ? "" : "Redeem"
                                    tooltip: "Redeem"
                                    enabled: flick.codes.bonkCode !== "" && !flick.codes.isRedeemingCode
                                    onClicked: flick.codes.redeem()
                                    Spinner { anchors.centerIn: parent; scale: 0.7; color: "white"; visible: flick.codes.isRedeemingCode }
                                }
                            }
                            Row {
                                visible: flick.codes.redemptionMessage !== ""
                                spacing: 6
                                anchors.horizontalCenter: parent.horizontalCenter
                                readonly property color tint: flick.codes.redemptionSuccess ? Theme.green : Theme.red
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: flick.codes.redemptionMessage
                                Symbol {
                                    name: flick.codes.redemptionSuccess ? "checkmark.circle.fill" : "xmark.circle.fill"
                                    size: Theme.size("caption")
                                    color: parent.tint
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                StyledText {
                                    text: flick.codes.redemptionMessage
                                    textStyle: "caption"
                                    color: Theme.legible(parent.tint, Theme.windowBackground)
                                }
                            }
                            StyledText {
                                text: "Earn codes by bonking on " + flick.codes.webSiteDomain
                                textStyle: "caption"
                                color: Theme.secondary
                                anchors.horizontalCenter: parent.horizontalCenter
                            }
                        }
                    }
                }
                SettingsSection {
                    visible: cloudGrid.cells.length > 0
                    width: parent.width
                    title: "Skin Collection"
                    SkinGrid { id: cloudGrid; width: parent.width; cells: flick.skins.cloudCells }
                }
                SettingsSection {
                    visible: builtInGrid.cells.length > 0
                    width: parent.width
                    title: "Default Characters"
                    SkinGrid { id: builtInGrid; width: parent.width; cells: flick.skins.builtInCells }
                }
                SettingsSection {
                    visible: customGrid.cells.length > 0
                    width: parent.width
                    title: "Your Creations"
                    SkinGrid { id: customGrid; width: parent.width; cells: flick.skins.customCells }
                }
                Column {
                    visible: flick.skins.isEmpty
                    width: parent.width
                    topPadding: 40
                    bottomPadding: 40
                    spacing: 12
                    Symbol { name: "pawprint.fill"; size: 40; color: Theme.secondary; anchors.horizontalCenter: parent.horizontalCenter }
                    StyledText { text: "Loading skins..."; color: Theme.secondary; anchors.horizontalCenter: parent.horizontalCenter }
                }
            }
        }
    }

    Component { id: rewardsPage; RewardsView { pages: view.pages } }
    Component { id: multiplayerPage; MultiplayerView { model: view.pages.multiplayer } }

    Component {
        id: generalPage
        Item {
            readonly property GeneralPage general: view.pages.general
            Component.onCompleted: general.appear()
            Connections {
                target: view.Window.window
                function onVisibleChanged() { if (view.Window.window.visible) general.appear() }
            }
            Flickable {
                id: generalFlick
                anchors.fill: parent
                contentHeight: generalColumn.implicitHeight + 40
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                T.ScrollBar.vertical: KitScrollBar {}
                ScrollFollowsFocus { flickable: generalFlick }
                Column {
                    id: generalColumn
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 16
                    SettingsHeader { icon: "gearshape.fill"; title: "General"; subtitle: "App preferences and permissions" }
                    SettingsSection {
                        width: parent.width
                        title: "Startup"
                        RowLayout {
                            width: parent.width
                            spacing: 8
                            Item {
                                Layout.preferredWidth: 20
                                Layout.preferredHeight: 20
                                Symbol { anchors.centerIn: parent; name: "power"; color: Theme.green }
                            }
                            StyledText { text: "Launch at Login"; Layout.fillWidth: true }
                            LaunchAtLoginSwitch { manager: general.launchAtLogin }
                        }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "Permissions"
                        Column {
                            width: parent.width
                            spacing: 12
                            StyledText {
                                width: parent.width
                                text: "Wumpets needs Accessibility permission to detect typing and clicks for animations."
                                textStyle: "caption"
                                color: Theme.secondary
                                wrapMode: Text.Wrap
                            }
                            Row {
                                spacing: 12
                                KitButton {
                                    symbol: "hand.raised.fill"
                                    text: "Check Accessibility Permission"
                                    onClicked: general.checkAndRequestAccessibility()
                                }
                                Row {
                                    visible: general.accessibilityEnabled
                                    spacing: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    Symbol {
                                        name: "checkmark.circle.fill"
                                        size: Theme.size("caption")
                                        color: Theme.green
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    StyledText {
                                        text: "Enabled"
                                        textStyle: "caption"
                                        color: Theme.legible(Theme.green, Theme.windowBackground)
                                    }
                                }
                            }
                        }
                    }
                    // What failed, in the page, above the footer.
                    Row {
                        visible: general.storeProblemText !== ""
                        width: parent.width
                        spacing: 8
                        Symbol { id: storeWarning; name: "exclamationmark.triangle.fill"; size: Theme.size("caption"); color: Theme.orange }
                        StyledText {
                            width: parent.width - storeWarning.width - 8
                            text: general.storeProblemText
                            textStyle: "caption"
                            wrapMode: Text.Wrap
                        }
                    }
                    StyledText {
                        visible: text !== ""
                        width: parent.width
                        text: general.backendText
                        textStyle: "caption"
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                    }
                    RowLayout {
                        width: parent.width
                        spacing: 8
                        Symbol { name: "pawprint.fill"; size: Theme.size("caption"); color: Theme.orange }
                        StyledText { text: general.versionText; textStyle: "caption"; color: Theme.secondary }
                        Item { Layout.fillWidth: true }
                        StyledText { text: "Made with love"; textStyle: "caption"; color: Theme.secondary }
                    }
                }
            }

            // The restart question, over the page.
            Rectangle {
                anchors.fill: parent
                visible: general.showRestartAlert
                color: Qt.rgba(0, 0, 0, 0.3)
                onVisibleChanged: if (visible) restartNow.forceActiveFocus()
                MouseArea { anchors.fill: parent }
                Rectangle {
                    anchors.centerIn: parent
                    width: 300
                    height: alert.implicitHeight + 40
                    radius: 12
                    color: Theme.windowBackground
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: "Restart Required"
                    Keys.onEscapePressed: general.dismissRestartAlert()
                    Column {
                        id: alert
                        anchors.centerIn: parent
                        width: parent.width - 40
                        spacing: 12
                        StyledText { text: "Restart Required"; textStyle: "headline"; anchors.horizontalCenter: parent.horizontalCenter }
                        StyledText {
                            width: parent.width
                            text: "Wumpets needs to restart to apply the accessibility permission. Restart now?"
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                        }
                        Row {
                            spacing: 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            KitButton {
                                text: "Later"
                                onClicked: general.dismissRestartAlert()
                                Keys.onEscapePressed: general.dismissRestartAlert()
                            }
                            KitButton {
                                id: restartNow
                                look: "borderedProminent"
                                text: "Restart Now"
                                onClicked: general.restartApp()
                                Keys.onEscapePressed: general.dismissRestartAlert()
                            }
                        }
                    }
                }
            }
        }
    }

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
