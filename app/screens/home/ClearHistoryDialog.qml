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
    title: l10n.libraryClearHistoryTitle
    text: l10n.libraryClearHistoryBody
    actions: [
        AppButton {
            objectName: "clear-history-cancel"
            text: l10n.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "clear-history-confirm"
            text: l10n.libraryClearHistoryConfirm
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
