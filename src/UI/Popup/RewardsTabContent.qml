import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wumpets

// The rewards tab: the compact loot box card, the skins owned and the bonk code entry.
Column {
    id: tab
    required property RewardsTab model
    signal openLootBox()

    spacing: 12

    SectionLabel { text: "Loot Box"; width: parent.width }

    // The compact card is one button; dimmed and disabled below the price.
    T.Button {
        id: card
        width: parent.width
        enabled: tab.model.isAffordable
        opacity: enabled ? 1 : 0.6
        focusPolicy: Qt.StrongFocus
        padding: 16
        leftPadding: 12
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.role: Accessible.Button
        Accessible.name: "Open Loot Box for 3000 paw points"
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onReturnPressed: if (enabled) clicked()
        Keys.onEnterPressed: if (enabled) clicked()
        onClicked: tab.openLootBox()
        background: Rectangle {
            radius: 12
            color: card.down ? Qt.darker(Theme.controlBackground, 1.1) : Theme.controlBackground
            border.width: card.visualFocus ? 2 : 0
            border.color: Theme.accent
        }
        contentItem: Row {
            spacing: 8
            GradientSymbol {
                name: "gift.fill"
                size: 32
                from: Theme.orange
                to: Theme.yellow
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                StyledText { text: "Loot Box"; font.pixelSize: 12; font.weight: Font.DemiBold; color: Theme.primary }
                Row {
                    spacing: 4
                    readonly property color tint: tab.model.isAffordable ? Theme.orange : Theme.secondary
                    Symbol { name: "pawprint.fill"; size: 10; color: parent.tint; anchors.verticalCenter: parent.verticalCenter }
                    StyledText {
                        text: "3000"
                        font.pixelSize: 12
                        weight: Font.Bold
                        color: Theme.legible(parent.tint, Theme.controlBackground)
                    }
                }
            }
        }
    }

    Row {
        spacing: 4
        Symbol { name: "checkmark.seal.fill"; size: 10; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
        StyledText { text: tab.model.ownedCount + " skins owned"; font.pixelSize: 11; color: Theme.secondary }
    }

    Divider { width: parent.width; padding: 4 }
    SectionLabel { text: "Redeem Code"; width: parent.width }

    RowLayout {
        width: parent.width
        spacing: 8
        KitTextField {
            id: codeField
            Layout.fillWidth: true
            placeholderText: "FLUMB-XXXX-XXXX"
            design: "monospaced"
            textSize: 11
            enabled: !tab.model.isRedeemingCode
            text: tab.model.bonkCode
            onTextEdited: tab.model.bonkCode = text
            onAccepted: tab.model.redeem()
        }
        KitButton {
            id: redeemButton
            Layout.preferredWidth: 50 + leftPadding + rightPadding
            look: "borderedProminent"
            tint: Theme.green
            text: tab.model.isRedeemingCode ? "" : "Redeem"
            tooltip: "Redeem"
            textStyle: "caption"
            weight: Font.Medium
            enabled: tab.model.bonkCode !== "" && !tab.model.isRedeemingCode
            onClicked: tab.model.redeem()
            Spinner { anchors.centerIn: parent; scale: 0.5; color: "white"; visible: tab.model.isRedeemingCode }
        }
    }

    Row {
        visible: tab.model.redemptionMessage !== ""
        width: parent.width
        spacing: 4
        readonly property color tint: tab.model.redemptionSuccess ? Theme.green : Theme.red
        Accessible.role: Accessible.AlertMessage
        Accessible.name: tab.model.redemptionMessage
        Symbol {
            name: tab.model.redemptionSuccess ? "checkmark.circle.fill" : "xmark.circle.fill"
            size: 10
            color: parent.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        StyledText {
            width: parent.width - 14
            text: tab.model.redemptionMessage
            font.pixelSize: 10
            color: Theme.legible(parent.tint, Theme.windowBackground)
            wrapMode: Text.Wrap
        }
    }

    StyledText { text: tab.model.webSiteLine; font.pixelSize: 9; color: Theme.secondary }
}
