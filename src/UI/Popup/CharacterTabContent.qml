import QtQuick
import QtQuick.Layouts
import Wumpets

// The character tab: the skins to choose from, the refresh of the cloud catalogue, the download
// of a picked skin, and the three exclusive bonk tiers.
Column {
    id: tab
    required property CharacterTab model
    // The page it scrolls in: cards are made as they come into its view.
    required property Flickable flickable

    spacing: 12
    Component.onCompleted: model.reloadSkins()

    RowLayout {
        width: parent.width
        SectionLabel { text: "Choose Character"; Layout.fillWidth: true }
        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Spinner { anchors.centerIn: parent; scale: 0.6; visible: tab.model.isRefreshingCloudSkins }
            KitButton {
                anchors.centerIn: parent
                visible: !tab.model.isRefreshingCloudSkins
                enabled: !tab.model.isRefreshingCloudSkins
                look: "borderless"
                symbol: "arrow.clockwise"
                symbolSize: 10
                tint: Theme.secondary
                tooltip: "Refresh cloud skins"
                onClicked: tab.model.refreshCloudSkins()
            }
        }
    }

    Row {
        visible: tab.model.isDownloadingSkin
        spacing: 6
        Spinner { scale: 0.6; anchors.verticalCenter: parent.verticalCenter }
        StyledText {
            text: "Downloading skin..."
            font.pixelSize: 10
            color: Theme.secondary
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // Adaptive columns of at least 50 points, the cells centred in them.
    Grid {
        id: grid
        readonly property int columnCount: Math.max(1, Math.floor((tab.width + 8) / (50 + 8)))
        width: parent.width
        columns: columnCount
        rowSpacing: 8
        columnSpacing: (width - columnCount * 50) / Math.max(1, columnCount - 1)
        Repeater {
            model: GrowingModel { source: tab.model.cells }
            LazyCell {
                id: cell
                required property var model
                flickable: tab.flickable
                columns: grid.columnCount
                rowSpacing: grid.rowSpacing
                width: 50
                content: CharacterGridItem {
                    skin: cell.model
                    image: tab.model.idleImage(cell.model.id)
                    onClicked: tab.model.selectSkin(cell.model.id)
                }
            }
        }
    }

    Divider { width: parent.width; padding: 4 }
    SectionLabel { text: "Exclusive"; width: parent.width }
    Row {
        spacing: 12
        Repeater {
            model: 3
            BonkTierSlotMini {
                required property int index
                tier: index + 1
                isUnlocked: tab.model.unlockedTiers[index] === true
            }
        }
    }
}
