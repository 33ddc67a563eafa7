import QtQuick
import QtQuick.Window
import Wumpets

// The loot box opening screen over its host: a gift box that pulses until tapped, shakes, bursts
// and vanishes, then the drawn skin's card with "Equip Now" (for a new skin) and "Close". What
// happens when is decided by `opening`; the curves live here. Return presses the main action.
Rectangle {
    id: screen
    required property LootBoxOpening opening
    // The phases as LootBoxOpening numbers them.
    readonly property bool idle: opening.phase === 0
    readonly property bool revealed: opening.phase === 3 && opening.hasResult
    readonly property color tint: Theme[opening.rarityLook(opening.rarity).colour]

    color: Qt.rgba(0, 0, 0, 0.85)
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "Loot Box"
    Keys.onReturnPressed: mainAction()
    Keys.onEnterPressed: mainAction()
    Keys.onEscapePressed: if (opening.canClose) opening.close()

    // The keys go to what the screen now offers: the result's main action once it is shown, the
    // screen itself (Return taps the box) before. Also when the window comes back.
    function takeFocus() {
        if (revealed)
            (opening.isDuplicate ? closeButton : equipButton).forceActiveFocus()
        else
            screen.forceActiveFocus()
    }
    onRevealedChanged: takeFocus()
    Connections {
        target: screen.Window.window
        function onVisibleChanged() { if (screen.Window.window.visible) screen.takeFocus() }
    }
    // Presses anywhere on the screen stay here, never reaching what lies under it.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }

    function mainAction() {
        if (idle)
            opening.tapBox()
        else if (revealed && !opening.isDuplicate)
            opening.equip()
        else if (revealed)
            opening.close()
    }

    // The box, its title and the hint.
    Column {
        visible: !screen.revealed
        anchors.centerIn: parent
        spacing: 24

        Item {
            id: box
            width: 200
            height: 160
            anchors.horizontalCenter: parent.horizontalCenter

            property real pulse: 1.0
            SequentialAnimation on pulse {
                running: screen.idle
                loops: Animation.Infinite
                NumberAnimation { to: 1.05; duration: 1200; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1.0; duration: 1200; easing.type: Easing.InOutQuad }
            }
            property real shake: screen.opening.shakeOffset
            Behavior on shake { enabled: screen.opening.phase === 1; NumberAnimation { duration: 75 } }
            property real grow: screen.opening.boxScale
            Behavior on grow { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
            property real fade: screen.opening.boxOpacity
            Behavior on fade { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }

            Loader {
                active: screen.opening.showParticles
                anchors.centerIn: parent
                sourceComponent: ParticleView { colour: Theme.orange }
            }
            GradientSymbol {
                id: gift
                name: "gift.fill"
                size: 100
                from: Theme.orange
                to: Theme.yellow
                width: 120
                height: 120
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: box.shake
                scale: box.grow * box.pulse
                opacity: box.fade
            }
            MouseArea {
                anchors.fill: gift
                cursorShape: screen.idle ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: screen.opening.tapBox()
            }
            Accessible.role: Accessible.Button
            Accessible.name: "Open the loot box"
            Accessible.onPressAction: screen.opening.tapBox()
        }

        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Loot Box"
            textStyle: "title2"
            weight: Font.DemiBold
            color: "white"
            opacity: screen.idle ? 1 : 0
        }
        StyledText {
            visible: screen.idle && screen.opening.errorMessage === ""
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 8
            text: "Tap to Open"
            textStyle: "headline"
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        // An empty draw brings the box back; tapping it, or Try Again, draws again; Close gives up.
        Column {
            visible: screen.idle && screen.opening.errorMessage !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            StyledText {
                width: 260
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: screen.opening.errorMessage
                textStyle: "subheadline"
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                KitButton {
                    text: "Close"
                    onClicked: screen.opening.close()
                }
                KitButton {
                    text: "Try Again"
                    symbol: "arrow.clockwise"
                    look: "borderedProminent"
                    tint: Theme.orange
                    onClicked: screen.opening.tapBox()
                }
            }
        }
    }

    // The drawn skin and what to do with it.
    Column {
        visible: screen.revealed
        anchors.centerIn: parent
        width: parent.width
        spacing: 24

        RevealedSkinView {
            opening: screen.opening
            maxNameWidth: screen.width - 80
            anchors.horizontalCenter: parent.horizontalCenter
            property real grow: screen.opening.revealScale
            Behavior on grow { NumberAnimation { duration: 500; easing.type: Easing.OutBack; easing.overshoot: 1.2 } }
            property real shown: screen.opening.revealOpacity
            Behavior on shown { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
            scale: grow
            opacity: shown
        }
        Column {
            x: 40
            width: parent.width - 80
            spacing: 12
            bottomPadding: 20
            KitButton {
                id: equipButton
                objectName: "equip"
                visible: !screen.opening.isDuplicate
                text: "Equip Now"
                symbol: "checkmark.circle.fill"
                weight: Font.DemiBold
                look: "borderedProminent"
                tint: screen.tint
                fillWidth: true
                width: parent.width
                labelPadding: 12
                onClicked: screen.opening.equip()
            }
            KitButton {
                id: closeButton
                objectName: "close"
                text: "Close"
                fillWidth: true
                width: parent.width
                labelPadding: 12
                onClicked: screen.opening.close()
            }
        }
    }
}
