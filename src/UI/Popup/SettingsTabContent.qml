import QtQuick
import QtQuick.Window
import Wumpets

// The settings tab: launch at login, hiding the character, reading key presses, the community
// links and the version.
Column {
    id: tab
    required property SettingsTab model

    spacing: 12
    // The autostart entry may have been added or removed from outside since the tab was last seen.
    Component.onCompleted: model.launchAtLogin.refresh()
    Connections {
        target: tab.Window.window
        function onVisibleChanged() { if (tab.Window.window.visible) tab.model.launchAtLogin.refresh() }
    }

    SectionLabel { text: "App Settings"; width: parent.width }
    SettingsRow {
        width: parent.width
        symbol: "power"
        label: "Launch at Login"
        pressable: false
        LaunchAtLoginSwitch {
            scale: 0.8
            manager: tab.model.launchAtLogin
        }
    }
    SettingsRow {
        width: parent.width
        symbol: "eye.slash"
        label: "Hide Wumpets"
        trailingSymbol: "chevron.right"
        onClicked: tab.model.hide()
    }

    Divider { width: parent.width; padding: 4 }
    SectionLabel { text: "Permissions"; width: parent.width }
    SettingsRow {
        width: parent.width
        symbol: "hand.raised.fill"
        iconColour: Theme.blue
        label: "Accessibility"
        detail: tab.model.canReadKeys ? "Required for keyboard detection" : tab.model.permissionExplanation
        trailingSymbol: "arrow.up.right.square"
        onClicked: tab.model.checkKeyAccess()
    }

    Divider { width: parent.width; padding: 4 }
    SectionLabel { text: "Connect"; width: parent.width }
    SettingsRow {
        width: parent.width
        symbol: "envelope.fill"
        iconColour: Theme.orange
        label: "Send Feedback"
        trailingSymbol: "arrow.up.right.square"
        onClicked: tab.model.openInvite()
    }
    SettingsRow {
        width: parent.width
        symbol: "bubble.left.and.bubble.right.fill"
        iconColour: Theme.indigo
        label: "Join Discord"
        trailingSymbol: "arrow.up.right.square"
        onClicked: tab.model.openInvite()
    }

    Item { width: 1; height: 4 }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        Symbol { name: "pawprint.fill"; size: 10; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
        StyledText { text: tab.model.versionText; font.pixelSize: 10; color: Theme.primary }
        StyledText { text: "Made with love"; font.pixelSize: 10; color: Theme.secondary; opacity: 0.6 }
    }
}
