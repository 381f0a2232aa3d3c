import QtQuick
import QtQuick.Controls
import Vexilo

// The welcome screen's buttons: the language and, where there is one, the settings.
Row {
    id: buttons

    property SettingsDialogHost settingsDialogs: null

    signal languageRequested()

    spacing: 4
    AppButton {
        objectName: "welcome-language"
        kind: "text"
        text: LanguageChoices.autonym(L10n.texts.localeName)
        leftPadding: 40
        onClicked: buttons.languageRequested()
        AppIcon {
            width: 20
            height: 20
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "language"
            color: Theme.text
        }
    }
    AppButton {
        id: settingsButton
        objectName: "welcome-settings"
        visible: buttons.settingsDialogs !== null
        kind: "text"
        width: 44
        onClicked: buttons.settingsDialogs.showSettingsDialog(SettingsSections.first())
        AppToolTip {
            text: L10n.texts.homeSettingsTooltip
            wanted: settingsButton.hovered
        }
        AppIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            name: "settings"
            color: Theme.text
        }
    }
}
