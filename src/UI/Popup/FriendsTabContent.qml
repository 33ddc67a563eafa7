import QtQuick
import QtQuick.Layouts
import Wumpets

// The friends tab: the display name and its editor, then joining, creating or leaving a room.
Column {
    id: tab
    required property FriendsTab model

    spacing: 12
    Component.onCompleted: model.reloadName()

    SectionLabel { text: "Your Name"; width: parent.width }

    Rectangle {
        visible: !tab.model.isEditingName
        width: parent.width
        height: nameRow.implicitHeight + 24
        radius: 12
        color: Theme.controlBackground
        RowLayout {
            id: nameRow
            anchors.fill: parent
            anchors.margins: 12
            StyledText {
                Layout.fillWidth: true
                text: tab.model.currentPlayerName
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.primary
                elide: Text.ElideRight
            }
            KitButton {
                look: "plain"
                symbol: "pencil.circle.fill"
                tint: Theme.orange
                tooltip: "Edit name"
                onClicked: {
                    tab.model.startEditingName()
                    nameField.forceActiveFocus()
                }
            }
        }
    }
    RowLayout {
        visible: tab.model.isEditingName
        width: parent.width
        spacing: 8
        KitTextField {
            id: nameField
            Layout.fillWidth: true
            placeholderText: "Name"
            textSize: 12
            maximumLength: 32
            text: tab.model.newName
            onTextEdited: tab.model.newName = text
            onAccepted: tab.model.saveName()
        }
        KitButton {
            look: "borderedProminent"
            tint: Theme.orange
            text: "Save"
            onClicked: tab.model.saveName()
        }
    }

    Divider { width: parent.width; padding: 4 }
    SectionLabel { text: "Multiplayer Room"; width: parent.width }

    // An invitation to another room while in one: leaving is the player's choice.
    Rectangle {
        visible: tab.model.room.invitedRoomCode !== ""
        width: parent.width
        height: invite.implicitHeight + 20
        radius: 12
        color: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.5)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: inviteText.text
        Column {
            id: invite
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8
            StyledText {
                id: inviteText
                width: parent.width
                text: "Invited to room " + tab.model.room.invitedRoomCode + ". Leave room " + tab.model.room.currentRoomCode
                      + " to join it?"
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 8
                KitButton {
                    look: "borderedProminent"
                    tint: Theme.orange
                    text: "Join " + tab.model.room.invitedRoomCode
                    textStyle: "caption"
                    onClicked: tab.model.room.acceptInvite()
                }
                KitButton {
                    text: "Stay in " + tab.model.room.currentRoomCode
                    textStyle: "caption"
                    onClicked: tab.model.room.declineInvite()
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        height: roomBox.implicitHeight + 24
        radius: 12
        color: Theme.controlBackground
        Column {
            id: roomBox
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            // Not in a room: the code, Join and Create.
            KitTextField {
                visible: !tab.model.room.isInRoom
                width: parent.width
                placeholderText: "Room code"
                design: "monospaced"
                textSize: 13
                maximumLength: 32
                text: tab.model.room.codeInput
                onTextEdited: tab.model.room.codeInput = text
                onAccepted: tab.model.room.join()
            }
            RowLayout {
                visible: !tab.model.room.isInRoom
                width: parent.width
                spacing: 8
                KitButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    fillWidth: true
                    look: "borderedProminent"
                    tint: Theme.orange
                    symbol: tab.model.room.isBusy ? "" : "person.2.fill"
                    text: tab.model.room.isBusy ? "Joining..." : "Join Room"
                    textStyle: "caption"
                    weight: Font.DemiBold
                    labelPadding: 8
                    enabled: tab.model.room.codeInput !== "" && !tab.model.room.isBusy
                    onClicked: tab.model.room.join()
                }
                KitButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    fillWidth: true
                    symbol: "plus.circle.fill"
                    text: "Create"
                    textStyle: "caption"
                    weight: Font.DemiBold
                    labelPadding: 8
                    enabled: !tab.model.room.isBusy
                    onClicked: tab.model.room.create()
                }
            }
            StyledText {
                visible: !tab.model.room.isInRoom && tab.model.errorMessage !== ""
                text: tab.model.errorMessage
                font.pixelSize: 10
                color: Theme.legible(Theme.red, Theme.windowBackground)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            // In a room: where, and Leave.
            Row {
                visible: tab.model.room.isInRoom
                spacing: 8
                Rectangle { width: 10; height: 10; radius: 5; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                StyledText {
                    text: "Connected"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.legible(Theme.green, Theme.windowBackground)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    visible: tab.model.room.currentRoomCode !== ""
                    width: codeText.implicitWidth + 20
                    height: codeText.implicitHeight + 8
                    radius: 6
                    color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.15)
                    anchors.verticalCenter: parent.verticalCenter
                    StyledText {
                        id: codeText
                        anchors.centerIn: parent
                        text: tab.model.room.currentRoomCode
                        design: "monospaced"
                        weight: Font.Bold
                        font.pixelSize: 12
                        Accessible.name: "Room code " + text
                    }
                }
            }
            KitButton {
                visible: tab.model.room.canInvite
                width: parent.width
                fillWidth: true
                symbol: "link"
                text: "Copy Invite Link"
                textStyle: "caption"
                weight: Font.Medium
                labelPadding: 8
                onClicked: tab.model.room.copyInviteLink()
            }
            KitButton {
                visible: tab.model.room.isInRoom
                width: parent.width
                fillWidth: true
                symbol: "rectangle.portrait.and.arrow.right"
                text: "Leave Room"
                foreground: Theme.legible(Theme.red, Theme.windowBackground)
                textStyle: "caption"
                weight: Font.Medium
                labelPadding: 8
                onClicked: tab.model.room.leave()
            }
        }
    }
}
