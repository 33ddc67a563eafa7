import QtQuick
import QtQuick.Shapes
import Wumpets

// The first-run screens: the welcome with the title art and the gift button, then the free loot
// box, then the skin won with "EQUIP & START". `onboarding` decides; the looks are here. Return
// presses the main action of each step.
Item {
    id: view
    required property Onboarding onboarding
    readonly property LootBoxOpening box: onboarding.lootBox
    readonly property color yellow: Qt.rgba(1, 0.867, 0, 1)
    readonly property color cyan: Qt.rgba(0, 1, 1, 1)
    readonly property bool welcome: onboarding.phase === 0
    readonly property bool revealed: onboarding.phase >= 2 && box.hasResult
    readonly property color rarityColour: onboarding.rarityColour(box.rarity)

    implicitWidth: 400
    implicitHeight: 500
    focus: true
    Keys.onReturnPressed: mainAction()
    Keys.onEnterPressed: mainAction()

    // When one screen replaces another, the keys go to the new one's main action: the button of
    // the skin won, or the view itself, whose Return opens the gift or taps the box.
    function takeFocus() {
        if (revealed)
            equipButton.forceActiveFocus()
        else
            view.forceActiveFocus()
    }
    onWelcomeChanged: takeFocus()
    onRevealedChanged: takeFocus()

    function mainAction() {
        if (welcome)
            onboarding.openGift()
        else if (box.phase === 0)
            box.tapBox()
        else if (revealed)
            onboarding.equipAndComplete()
    }

    // The backdrop: purple, the catalogue's skins faintly, and a darkening.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.55, 0.45, 0.95, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.45, 0.35, 0.85, 1) }
        }
    }
    SkinGridBackground {
        anchors.fill: parent
        columns: 8
        rows: 6
        Component.onCompleted: view.onboarding.showSkinsIn(this)
    }
    Rectangle { anchors.fill: parent; color: "black"; opacity: view.welcome ? 0.15 : 0.3 }

    component Tag: Rectangle {
        id: tag
        property alias text: label.text
        property int size: 14
        property string symbol: "" // drawn on both sides when set
        width: content.implicitWidth + 48
        height: content.implicitHeight + 24
        radius: height / 2
        color: "black"
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Symbol {
                visible: tag.symbol !== ""
                name: tag.symbol
                size: tag.size + 2
                color: view.yellow
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                id: label
                design: "monospaced"
                weight: Font.Bold
                font.pixelSize: tag.size
                letterSpacing: 1
                color: view.yellow
            }
            Symbol {
                visible: tag.symbol !== ""
                name: tag.symbol
                size: tag.size + 2
                color: view.yellow
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    component Caption: StyledText {
        design: "rounded"
        color: "white"
        style: Text.Raised
        styleColor: Qt.rgba(0, 0, 0, 0.5)
        horizontalAlignment: Text.AlignHCenter
        anchors.horizontalCenter: parent.horizontalCenter
    }

    // The welcome.
    Column {
        visible: view.welcome
        anchors.centerIn: parent
        spacing: 18
        opacity: 0
        Component.onCompleted: opacity = 1
        Behavior on opacity { NumberAnimation { duration: 800; easing.type: Easing.OutCubic } }

        Tag { anchors.horizontalCenter: parent.horizontalCenter; text: "YOUR MENU BAR'S NEW BEST FRIEND" }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: -10
            ChunkyText { anchors.horizontalCenter: parent.horizontalCenter; text: "FLUMBO"; size: 60 }
            ChunkyText { anchors.horizontalCenter: parent.horizontalCenter; text: "ZOMPS"; size: 60 }
        }
        Caption {
            text: "Absolute units. Maximum flumb. Desktop domination."
            weight: Font.Medium
            font.pixelSize: 14
            width: 360
            wrapMode: Text.WordWrap
        }
        Caption {
            text: "// oh lawd, they tappin'"
            design: "monospaced"
            weight: Font.Medium
            font.pixelSize: 14
            font.italic: true
            color: view.cyan
        }
        Item {
            width: 44; height: 44
            anchors.horizontalCenter: parent.horizontalCenter
            Symbol { x: 2; y: 2; name: "gift.fill"; size: 40; color: "black" }
            Symbol { name: "gift.fill"; size: 40; color: view.yellow }
        }
        Caption { text: "Here's a free skin to get you started!"; weight: Font.DemiBold; font.pixelSize: 15 }
        CapsuleButton {
            id: giftButton
            anchors.horizontalCenter: parent.horizontalCenter
            text: "OPEN YOUR GIFT"
            symbol: "sparkles"
            trailingSymbol: "sparkles"
            property real pulse: 0.9
            SequentialAnimation on pulse {
                running: view.welcome
                loops: Animation.Infinite
                NumberAnimation { to: 1.0; duration: 1500; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 0.9; duration: 1500; easing.type: Easing.InOutQuad }
            }
            scale: pulse
            onClicked: view.onboarding.openGift()
        }
    }

    // The free box.
    Column {
        visible: !view.welcome && !view.revealed
        anchors.centerIn: parent
        spacing: 24
        Tag { visible: view.box.phase === 0; anchors.horizontalCenter: parent.horizontalCenter; text: "YOUR FREE LOOT BOX" }
        Item {
            id: boxArea
            width: 200; height: 180
            anchors.horizontalCenter: parent.horizontalCenter
            property real pulse: 1.0
            SequentialAnimation on pulse {
                running: view.box.phase === 0 && !view.welcome
                loops: Animation.Infinite
                NumberAnimation { to: 1.08; duration: 1200; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1.0; duration: 1200; easing.type: Easing.InOutQuad }
            }
            property real shake: view.box.shakeOffset
            Behavior on shake { enabled: view.box.phase === 1; NumberAnimation { duration: 75 } }
            property real grow: view.box.boxScale
            Behavior on grow { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
            property real fade: view.box.boxOpacity
            Behavior on fade { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }

            Shape {
                x: -40; y: -50; width: 280; height: 280
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: RadialGradient {
                        centerX: 140; centerY: 140; centerRadius: 140; focalX: 140; focalY: 140; focalRadius: 30
                        GradientStop { position: 0; color: Qt.rgba(1, 0.867, 0, 0.5) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                    PathAngleArc { centerX: 140; centerY: 140; radiusX: 140; radiusY: 140; startAngle: 0; sweepAngle: 360 }
                }
            }
            Loader { active: view.box.showParticles; anchors.centerIn: parent; sourceComponent: ParticleView { colour: view.yellow } }
            Item {
                id: gift
                width: 130; height: 130
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: boxArea.shake
                scale: boxArea.grow * boxArea.pulse
                opacity: boxArea.fade
                Symbol { x: 5; y: 5; name: "gift.fill"; size: 120; color: "black" }
                Symbol { name: "gift.fill"; size: 120; color: view.yellow }
            }
            MouseArea { anchors.fill: gift; onClicked: view.box.tapBox() }
            Accessible.role: Accessible.Button
            Accessible.name: "Open the loot box"
            Accessible.onPressAction: view.box.tapBox()
        }
        Caption {
            visible: view.box.phase === 0 && view.box.errorMessage === ""
            topPadding: 16
            text: "TAP TO OPEN"
            weight: Font.Bold
            font.pixelSize: 18
            letterSpacing: 2
        }
        // An empty draw brings the box back: the free box stays unclaimed for another try.
        Caption {
            visible: view.box.phase === 0 && view.box.errorMessage !== ""
            width: 320
            wrapMode: Text.WordWrap
            text: view.box.errorMessage
            font.pixelSize: 14
        }
        CapsuleButton {
            visible: view.box.phase === 0 && view.box.errorMessage !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: "TRY AGAIN"
            symbol: "arrow.clockwise"
            onClicked: view.box.tapBox()
        }
    }

    // The skin won.
    Column {
        visible: view.revealed
        anchors.centerIn: parent
        spacing: 16
        property real grow: view.box.revealScale
        Behavior on grow { NumberAnimation { duration: 500; easing.type: Easing.OutBack; easing.overshoot: 1.2 } }
        property real shown: view.box.revealOpacity
        Behavior on shown { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
        scale: grow
        opacity: shown

        Tag { anchors.horizontalCenter: parent.horizontalCenter; text: "NEW SKIN UNLOCKED!"; symbol: "sparkles"; size: 15 }
        Item {
            width: 200; height: 180
            anchors.horizontalCenter: parent.horizontalCenter
            Shape {
                x: -40; y: -50; width: 280; height: 280
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: RadialGradient {
                        centerX: 140; centerY: 140; centerRadius: 140; focalX: 140; focalY: 140; focalRadius: 50
                        GradientStop { position: 0; color: Qt.rgba(view.rarityColour.r, view.rarityColour.g, view.rarityColour.b, 0.6) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                    PathAngleArc { centerX: 140; centerY: 140; radiusX: 140; radiusY: 140; startAngle: 0; sweepAngle: 360 }
                }
            }
            Rectangle { width: 174; height: 174; radius: 20; color: "black"; anchors.centerIn: parent }
            Rectangle {
                width: 170; height: 170; radius: 20
                anchors.centerIn: parent
                gradient: Gradient {
                    orientation: Gradient.Vertical
                    GradientStop { position: 0; color: view.rarityColour }
                    GradientStop { position: 1; color: Qt.rgba(view.rarityColour.r, view.rarityColour.g, view.rarityColour.b, 0.7) }
                }
            }
            PixelImage { visible: view.box.hasSkinImage; image: view.box.skinImage; width: 140; height: 140; anchors.centerIn: parent }
            Symbol { visible: !view.box.hasSkinImage; name: "pawprint.fill"; size: 60; color: "white"; anchors.centerIn: parent }
        }
        ChunkyText {
            objectName: "skinName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.box.displayName.toUpperCase()
            size: 30
            maxWidth: view.width - 40
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: badge.implicitWidth + 40
            height: badge.implicitHeight + 20
            radius: height / 2
            color: view.rarityColour
            border.color: "black"
            border.width: 3
            Row {
                id: badge
                anchors.centerIn: parent
                spacing: 8
                Symbol {
                    name: view.box.rarityLook(view.box.rarity).symbol
                    size: 16
                    color: "black"
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    objectName: "rarityBadge"
                    text: view.box.rarityLook(view.box.rarity).label.toUpperCase()
                    design: "rounded"; weight: Font.Black; font.pixelSize: 16; letterSpacing: 1; color: "black"
                }
            }
        }
        CapsuleButton {
            id: equipButton
            objectName: "equipAndStart"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "EQUIP & START"
            symbol: "checkmark.circle.fill"
            enabled: !view.onboarding.isEquipping
            onClicked: view.onboarding.equipAndComplete()
        }
    }
}
