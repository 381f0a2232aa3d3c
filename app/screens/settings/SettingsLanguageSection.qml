import QtQuick
import Vexilo

// The interface language: a choice is stored at once and the whole interface, this dialog
// included, turns to it.
Column {
    id: section
    objectName: "settings-language"

    required property PlayerPreferences preferences
    readonly property real innerWidth: width - leftPadding - rightPadding

    padding: 24
    spacing: 0

    Text {
        width: section.innerWidth
        text: L10n.texts.settingsLanguageTitle
        color: Theme.text
        font.pixelSize: Theme.app.type.titleMedium
        font.weight: 800
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 4 }
    Text {
        width: section.innerWidth
        text: L10n.texts.settingsLanguageDescription
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 12 }
    LanguagePicker {
        width: section.innerWidth
        preferences: section.preferences
        focusSelected: false
    }
}
