import QtQuick
import QtQuick.Controls
import Vexilo

// The playback section's picture-in-picture block: its switch and, when the system denied the
// permission, a hint with the way to the system's settings.
Column {
    id: block

    required property PlayerPreferences preferences
    required property PipCoordinator pip

    spacing: 12
    SettingsSwitchCard {
        width: parent.width
        key: "pip-switch"
        title: L10n.texts.settingsPipTitle
        subtitle: L10n.texts.settingsPipDescription
        checked: block.preferences !== null && block.preferences.pipEnabled
        onToggled: (on) => block.preferences.requestSetPipEnabled(on)
    }
    // What the system says about the permission, read again on every return to the
    // foreground.
    Column {
        width: parent.width
        spacing: 8
        PipSystemInfo {
            id: info
            coordinator: block.pip
        }
        Text {
            objectName: "pip-permission-off"
            visible: info.permissionOff
            width: parent.width
            text: L10n.texts.settingsPipPermissionOff
            color: Theme.warning
            font.pixelSize: Theme.app.type.bodySmall
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "pip-open-settings"
            visible: info.permissionOff
            kind: "outlined"
            text: L10n.texts.settingsPipOpenSystemSettings
            onClicked: info.openSystemSettings()
        }
    }
}
