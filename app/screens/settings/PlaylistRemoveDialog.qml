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
    title: L10n.texts.settingsPlaylistRemoveTitle
    text: L10n.texts.settingsPlaylistRemoveMessage(sourceName)
    actions: [
        AppButton {
            objectName: "playlist-remove-cancel"
            text: L10n.texts.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "playlist-remove-confirm"
            text: L10n.texts.settingsPlaylistRemove
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
