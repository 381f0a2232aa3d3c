pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The interface language: "Automatic" (the system's language, else English) or one of the
// eleven, ordered by their own names. A choice is stored in the player preferences, which
// rebuild the whole interface in that language; `selectedAction` runs once it is stored.
Rectangle {
    id: picker
    objectName: "language-picker"

    property PlayerPreferences preferences: null
    property bool focusSelected: false
    property var selectedAction: null

    // Follows the preferences' change notice.
    readonly property string current: preferences ? preferences.appLanguage : ""
    readonly property bool television: TelevisionScope.active

    implicitHeight: list.implicitHeight
    radius: 16
    color: Theme.app.card.color
    border.color: Theme.app.card.borderColor
    border.width: Theme.app.card.borderWidth

    function choose(code) {
        LanguageChoices.choose(picker.preferences, code).then(function () {
            if (picker.selectedAction) picker.selectedAction()
        })
    }

    Flow {
        id: list
        width: parent.width
        // One column on desktop, three in TV mode.
        readonly property real cell: picker.television ? width / 3 : width

        LanguageRow {
            width: list.cell
            key: "language-system"
            title: L10n.texts.settingsLanguageAutomatic
            subtitle: L10n.texts.settingsLanguageAutomaticDetail(LanguageChoices.systemLanguageName())
            selected: picker.current.length === 0
            dense: picker.television
            takeFocus: picker.focusSelected
            onChosen: picker.choose("")
        }
        Repeater {
            model: LanguageChoices.options()
            delegate: Column {
                id: languageCell
                required property var modelData
                width: list.cell
                Rectangle {
                    visible: !picker.television
                    width: parent.width
                    height: 1
                    color: Theme.app.divider.color
                }
                LanguageRow {
                    width: parent.width
                    key: "language-" + languageCell.modelData.code
                    title: languageCell.modelData.name
                    rightToLeft: languageCell.modelData.rightToLeft
                    selected: picker.current === languageCell.modelData.code
                    dense: picker.television
                    takeFocus: picker.focusSelected
                    onChosen: picker.choose(languageCell.modelData.code)
                }
            }
        }
    }
}
