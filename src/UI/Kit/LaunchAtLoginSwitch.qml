import QtQuick
import Wumpets

// The switch that starts the application at login, as the autostart folder says it is.
KitSwitch {
    id: control
    required property LaunchAtLoginManager manager

    name: "Launch at Login"
    checked: manager.isEnabled
    // A refused change snaps back to what the folder says.
    onToggled: if (!manager.setLaunchAtLogin(checked)) checked = manager.isEnabled
    Connections {
        target: control.manager
        function onIsEnabledChanged() { control.checked = control.manager.isEnabled }
    }
}
