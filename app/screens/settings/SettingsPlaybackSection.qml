import QtQuick
import QtQuick.Controls
import Vexilo

// Playback: the home view (where a choice is allowed), whether the next episode or movie starts
// by itself and, where the platform offers it, picture-in-picture with a hint when the system
// denied its permission. Every switch stores its setting at once.
Column {
    id: section
    objectName: "settings-playback"

    required property AppController controller
    required property PlayerPreferences preferences
    // The process's coordinator; tests give one of their own.
    property PipCoordinator pip: PipCoordinator
    readonly property real innerWidth: width - leftPadding - rightPadding

    padding: 24
    spacing: 16

    Text {
        width: section.innerWidth
        text: L10n.texts.settingsPlaybackTitle
        color: Theme.text
        font.pixelSize: Theme.app.type.titleMedium
        font.weight: 800
        wrapMode: Text.Wrap
    }
    // Hides itself on a television and in lite mode.
    HomeViewPicker {
        width: section.innerWidth
        controller: section.controller
    }
    SettingsSwitchCard {
        width: section.innerWidth
        key: "autoplay-switch"
        title: L10n.texts.settingsAutoplayTitle
        subtitle: L10n.texts.settingsAutoplayDescription(30)
        checked: section.preferences !== null && section.preferences.autoplayNext
        onToggled: (on) => section.preferences.requestSetAutoplayNext(on)
    }
    Loader {
        id: pipBlock
        objectName: "pip-block"
        width: section.innerWidth
        active: section.pip !== null && section.pip.supported
        visible: active
        // Loaded from its file with its bindings: what the loader made of a component of this
        // file could not reach its names.
        Component.onCompleted: pipBlock.setSource("SettingsPipBlock.qml", {
            preferences: Qt.binding(() => section.preferences),
            pip: Qt.binding(() => section.pip)
        })
        // Made after the column laid out: it lays out again at once.
        onLoaded: section.forceLayout()
    }
}
