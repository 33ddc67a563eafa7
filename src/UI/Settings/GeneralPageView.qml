import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Window
import Wumpets

// The settings window's General page: launch at login, reading key presses (and the restart once
// they can be read), which backend is in use and whether progress can be saved, the version.
Item {
    id: root
    required property GeneralPage general
    Component.onCompleted: general.appear()
    Connections {
        target: root.Window.window
        function onVisibleChanged() { if (root.Window.window.visible) root.general.appear() }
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
