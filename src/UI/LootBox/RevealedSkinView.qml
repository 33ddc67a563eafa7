import QtQuick
import QtQuick.Shapes
import Wumpets

// The card of a drawn skin: a badge (new or duplicate), the skin on circles of its rarity's
// colours, its name, its rarity, and for a duplicate the points refunded.
Column {
    id: card
    required property LootBoxOpening opening
    readonly property var look: opening.rarityLook(opening.rarity)
    readonly property color tint: Theme[look.colour]
    // The name's pill fits in this width (the screen's, less its margins).
    property real maxNameWidth: 270
    spacing: 16

    function faded(colour, alpha) { return Qt.rgba(colour.r, colour.g, colour.b, alpha) }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        readonly property color colour: card.opening.isDuplicate ? Theme.orange : Theme.yellow
        Symbol {
            name: card.opening.isDuplicate ? "arrow.2.squarepath" : "sparkles"
            size: 15
            color: parent.colour
            anchors.verticalCenter: parent.verticalCenter
        }
        StyledText {
            objectName: "badge"
            text: card.opening.isDuplicate ? "DUPLICATE" : "NEW!"
            textStyle: "headline"
            color: parent.colour
        }
        Symbol {
            visible: !card.opening.isDuplicate
            name: "sparkles"
            size: 15
            color: parent.colour
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Item {
        width: 200
        height: 200
        anchors.horizontalCenter: parent.horizontalCenter
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: 100; centerY: 100; centerRadius: 100
                    focalX: 100; focalY: 100; focalRadius: 30
                    GradientStop { position: 0; color: card.faded(card.tint, 0.4) }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathAngleArc { centerX: 100; centerY: 100; radiusX: 100; radiusY: 100; startAngle: 0; sweepAngle: 360 }
            }
        }
        Shape {
            x: 30; y: 30; width: 140; height: 140
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 140; y2: 140
                    GradientStop { position: 0; color: Theme[card.look.gradientFrom] }
                    GradientStop { position: 1; color: card.faded(Theme[card.look.gradientTo], card.look.gradientToOpacity) }
                }
                PathAngleArc { centerX: 70; centerY: 70; radiusX: 70; radiusY: 70; startAngle: 0; sweepAngle: 360 }
            }
        }
        PixelImage {
            visible: card.opening.hasSkinImage
            image: card.opening.skinImage
            width: 120; height: 120
            anchors.centerIn: parent
        }
        Symbol {
            visible: !card.opening.hasSkinImage
            name: "pawprint.fill"; size: 50; color: "white"
            anchors.centerIn: parent
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: name.width + 40
        height: name.implicitHeight + 16
        radius: 12
        color: card.faded(card.tint, 0.3)
        // A long name gets smaller, down to 13 points, then is cut at its end: it stays on the card.
        StyledText {
            id: name
            objectName: "name"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, card.maxNameWidth)
            text: card.opening.displayName
            textStyle: "title"
            weight: Font.Bold
            color: "white"
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 13
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: rarity.implicitWidth + 24
        height: rarity.implicitHeight + 12
        radius: height / 2
        color: "transparent"
        border.color: card.tint
        border.width: 2
        Row {
            id: rarity
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                name: card.look.symbol
                size: Theme.size("caption") + 2
                color: card.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText { objectName: "rarity"; text: card.look.label; textStyle: "subheadline"; weight: Font.DemiBold; color: card.tint }
        }
    }

    Rectangle {
        visible: card.opening.isDuplicate && card.opening.refundAmount > 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: refund.implicitWidth + 32
        height: refund.implicitHeight + 16
        radius: 8
        color: card.faded(Theme.green, 0.2)
        Row {
            id: refund
            anchors.centerIn: parent
            spacing: 4
            Symbol {
                name: "pawprint.fill"
                size: Theme.size("caption") + 2
                color: Theme.green
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                objectName: "refund"
                text: "+" + card.opening.refundAmount + " points refunded"
                textStyle: "subheadline"
                color: Theme.green
            }
        }
    }
}
