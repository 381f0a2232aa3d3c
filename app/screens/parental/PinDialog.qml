import QtQuick
import QtQuick.Controls
import Vexilo

// The one PIN dialog: the message, the PIN field (focused; Enter submits) and the refusal's
// text. Closes with true after a right PIN unlocked, anything else gives false.
ReaderAlertDialog {
    id: dialog
    objectName: "pin-dialog"

    property ParentalController parental: null
    property string message: ""

    icon: "lock"
    tone: "brand"
    maxWidth: 460
    title: L10n.texts.pinAdultContentTitle
    text: dialog.message

    PinDialogState {
        id: pinState
        parental: dialog.parental
        onUnlocked: dialog.done(true)
        onRefused: {
            pinField.text = ""
            pinField.input.forceActiveFocus()
        }
    }

    content: Column {
        spacing: 0
        Item { width: 1; height: dialog.television ? 10 : 16 }
        PinField {
            id: pinField
            key: "pin-field"
            width: Math.min(parent.width, 360)
            label: L10n.texts.pinFieldLabel
            onAccepted: pinState.startSubmit(pinField.text)
        }
        Text {
            objectName: "pin-error"
            visible: pinState.error.length > 0
            width: Math.min(parent.width, 360)
            topPadding: 8
            text: pinState.error
            color: Theme.error
            font.pixelSize: Theme.app.type.bodySmall
            wrapMode: Text.Wrap
        }
    }
    actions: [
        AppButton {
            objectName: "pin-cancel"
            text: L10n.texts.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "pin-submit"
            text: L10n.texts.pinUnlock
            kind: "filled"
            enabled: !pinState.busy
            onClicked: pinState.startSubmit(pinField.text)
        }
    ]

    onOpened: pinField.input.forceActiveFocus()
}
