import QtQuick
import Vexilo

// Asks before every correction of the list goes: the reset button closes with true, Cancel with
// false; dismissed, it closes with nothing.
ReaderAlertDialog {
    id: dialog
    objectName: "organizer-reset-dialog"

    tone: "warning"
    maxWidth: 460
    title: L10n.texts.organizerResetEdits
    text: L10n.texts.organizerResetConfirm
    actions: [
        AppButton {
            objectName: "organizer-reset-cancel"
            text: L10n.texts.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "organizer-reset-confirm"
            text: L10n.texts.organizerResetEdits
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
