import QtQuick
import QtQuick.Controls
import Vexilo

// Offers lite mode on a device that keeps freezing. "Turn on" closes with true and has the
// focus from the start, "Not now" closes with false.
ReaderAlertDialog {
    id: dialog
    objectName: "lite-suggestion"
    icon: "speed"
    tone: "info"
    maxWidth: 460
    title: L10n.texts.liteSuggestTitle
    text: L10n.texts.liteSuggestBody
    actions: [
        AppButton {
            objectName: "lite-suggestion-no"
            text: L10n.texts.liteSuggestNo
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            id: yes
            objectName: "lite-suggestion-yes"
            text: L10n.texts.liteSuggestYes
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
    onOpened: yes.forceActiveFocus()
}
