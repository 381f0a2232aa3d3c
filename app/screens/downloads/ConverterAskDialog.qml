import QtQuick
import QtQuick.Controls
import Vexilo

// Whether to download the conversion component of `sizeText`: "Download component" (focused
// first) closes with true, Cancel with false; Escape or a click outside without an answer.
ReaderAlertDialog {
    id: dialog
    objectName: "engine-ask"

    property string sizeText: ""

    icon: "download"
    tone: "info"
    maxWidth: 460
    title: L10n.texts.downloadEngineLabel
    text: L10n.texts.downloadEngineAsk(sizeText)
    actions: [
        AppButton {
            objectName: "engine-ask-cancel"
            text: L10n.texts.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            id: yes
            objectName: "engine-ask-yes"
            text: L10n.texts.downloadEngineAskYes
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
    onOpened: if (!television) yes.forceActiveFocus()
}
