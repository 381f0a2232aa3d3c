import QtQuick
import QtQuick.Controls
import Vexilo

// Asks before the playlist's whole history goes: "Clear" closes with true, "Cancel" with false.
ReaderAlertDialog {
    id: dialog
    objectName: "clear-history-dialog"
    icon: "delete"
    tone: "danger"
    maxWidth: 460
    title: L10n.texts.libraryClearHistoryTitle
    text: L10n.texts.libraryClearHistoryBody
    actions: [
        AppButton {
            objectName: "clear-history-cancel"
            text: L10n.texts.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "clear-history-confirm"
            text: L10n.texts.libraryClearHistoryConfirm
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
