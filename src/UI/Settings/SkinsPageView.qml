import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wumpets

// The settings window's Character page: the skins (the catalogue's, the built-in ones and the
// player's own), the bonk tiers and the code that unlocks one.
Flickable {
    id: flick
    required property SkinCollection skins
    required property RewardsTab codes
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
