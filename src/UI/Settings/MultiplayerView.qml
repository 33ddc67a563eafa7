import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wumpets

// The settings window's room page: the name, then creating or joining a room by its code; in a
// room, its code with a copy button, its players and leaving.
Item {
    id: page
    required property MultiplayerPage model

    Component.onCompleted: model.appear()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        StyledText { text: "Vurivorevoro"; textStyle: "headline" }

        // Not in a room.
        ColumnLayout {
            visible: !page.model.room.isInRoom
            Layout.fillWidth: true
            spacing: 16
            StyledText {
                text: "Join a room to see other players' Wumpets on your screen!"
                textStyle: "subheadline"
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: nameBox.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.1)
                ColumnLayout {
                    id: nameBox
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    StyledText { text: "Your Name"; textStyle: "subheadline"; weight: Font.Medium }
                    RowLayout {
                        visible: !page.model.isEditingName
                        StyledText {
                            text: page.model.displayName
                            design: "monospaced"
                            weight: Font.Medium
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                        }
                        KitButton { text: "Edit"; onClicked: { page.model.startEditingName(); nameField.forceActiveFocus() } }
                        KitButton { symbol: "dice"; tooltip: "Generate random name"; onClicked: page.model.rollName() }
                    }
                    RowLayout {
                        visible: page.model.isEditingName
                        KitTextField {
                            id: nameField
                            Layout.preferredWidth: 200
                            placeholderText: "Enter your name"
                            maximumLength: 32
                            text: page.model.playerName
                            onTextEdited: page.model.playerName = text
                            onAccepted: page.model.stopEditingName()
                        }
                        KitButton { text: "Done"; onClicked: page.model.stopEditingName() }
                    }
                }
            }
            Divider { Layout.fillWidth: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 24
                ColumnLayout {
                    spacing: 8
                    StyledText { text: "Create a Room"; textStyle: "subheadline"; weight: Font.Medium }
                    KitButton {
                        look: "borderedProminent"
                        text: "Create New Room"
                        enabled: !page.model.room.isBusy
                        onClicked: page.model.room.create()
                    }
                }
                ColumnLayout {
                    spacing: 8
                    StyledText { text: "Join a Room"; textStyle: "subheadline"; weight: Font.Medium }
                    RowLayout {
                        KitTextField {
                            Layout.preferredWidth: 150
                            placeholderText: "Enter room code"
                            design: "monospaced"
                            maximumLength: 16
                            text: page.model.room.codeInput
                            onTextEdited: page.model.room.codeInput = text.toUpperCase()
                            onAccepted: if (page.model.canJoin) page.model.room.join()
                        }
                        KitButton { text: "Join"; enabled: page.model.canJoin; onClicked: page.model.room.join() }
                    }
                }
            }
            Row {
                visible: page.model.room.isBusy
                spacing: 6
                Spinner { anchors.verticalCenter: parent.verticalCenter }
                StyledText { text: "Connecting..."; textStyle: "caption"; color: Theme.secondary }
            }
            StyledText {
                visible: page.model.errorMessage !== ""
                text: page.model.errorMessage
                textStyle: "caption"
                color: Theme.legible(Theme.red, Theme.windowBackground)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        // In a room. However many players, the list scrolls and Leave Room stays on the page.
        ColumnLayout {
            visible: page.model.room.isInRoom
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: codeRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.1)
                RowLayout {
                    id: codeRow
                    anchors.fill: parent
                    anchors.margins: 12
                    Column {
                        StyledText { text: "Room Code"; textStyle: "caption"; color: Theme.secondary }
                        StyledText {
                            text: page.model.room.currentRoomCode
                            design: "monospaced"
                            weight: Font.Bold
                            font.pixelSize: 32
                            color: Theme.accent
                            Accessible.name: "Room code " + text
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Column {
                        spacing: 6
                        KitButton { text: "Copy"; onClicked: page.model.room.copyCode() }
                        KitButton {
                            visible: page.model.room.canInvite
                            text: "Copy Invite Link"
                            symbol: "link"
                            onClicked: page.model.room.copyInviteLink()
                        }
                    }
                }
            }
            StyledText { text: "Players in Room (" + page.model.players.length + ")"; textStyle: "subheadline"; color: Theme.secondary }
            ListView {
                id: playerList
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 40
                Layout.maximumHeight: contentHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: KitScrollBar {}
                spacing: 8
                model: page.model.players
                delegate: PlayerRow { required property var modelData; player: modelData; width: ListView.view.width }
            }
            KitButton {
                text: "Leave Room"
                foreground: Theme.legible(Theme.red, Theme.windowBackground)
                onClicked: page.model.room.leave()
            }
            Item { Layout.fillHeight: true }
        }
        Item { visible: !page.model.room.isInRoom; Layout.fillHeight: true }
    }
}
