import QtQuick
import QtQuick.Controls
import Vexilo

// Asks before a playlist goes: "Delete" closes with true, "Cancel" with false.
ReaderAlertDialog {
    id: dialog
    objectName: "playlist-remove-dialog"

    property string sourceName: ""

    icon: "delete"
    tone: "danger"
    maxWidth: 460
    title: l10n.settingsPlaylistRemoveTitle
    text: l10n.settingsPlaylistRemoveMessage(sourceName)
    actions: [
        AppButton {
            objectName: "playlist-remove-cancel"
            text: l10n.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "playlist-remove-confirm"
            text: l10n.settingsPlaylistRemove
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
