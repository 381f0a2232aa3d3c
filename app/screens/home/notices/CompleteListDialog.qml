import QtQuick
import QtQuick.Controls
import Vexilo

// Offers the complete playlist in place of the basic one the source's link returns: "Get full
// playlist" closes with true, "Keep as is" with false; Escape closes without an answer and a
// click outside does nothing.
ReaderAlertDialog {
    id: dialog
    objectName: "complete-list-dialog"

    property string sourceName: ""

    icon: "playlist-check"
    tone: "info"
    maxWidth: 460
    closePolicy: Popup.CloseOnEscape
    title: L10n.texts.homeCompleteListTitle
    text: L10n.texts.homeCompleteListBody(sourceName)
    actions: [
        AppButton {
            objectName: "complete-list-keep"
            text: L10n.texts.homeCompleteListKeep
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "complete-list-accept"
            text: L10n.texts.homeCompleteListAccept
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
