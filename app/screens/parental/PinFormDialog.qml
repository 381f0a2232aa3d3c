pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// One of the settings' PIN operations (`flow`: "enable", "change" or "disable") in a form of one
// to three PIN fields. Errors stay in the form with the fields as they were; success closes it.
// Confirming the last field submits, confirming another does not.
ReaderAlertDialog {
    id: dialog
    objectName: "pin-form-dialog"

    property ParentalController parental: null
    property string flow: "enable"

    icon: "lock"
    tone: "brand"
    maxWidth: 460
    title: formState.title
    text: formState.message

    function values() {
        const result = []
        for (let i = 0; i < fields.count; ++i) result.push(fields.itemAt(i).text)
        return result
    }
    function submit() {
        formState.startSubmit(dialog.values())
    }

    PinFormState {
        id: formState
        parental: dialog.parental
        flow: dialog.flow
        onSucceeded: dialog.done(true)
    }

    content: Column {
        spacing: 12
        Repeater {
            id: fields
            model: formState.fieldLabels
            PinField {
                required property int index
                required property string modelData
                width: Math.min(parent.width, 380)
                key: "pin-form-field-" + index
                label: modelData
                onAccepted: if (index === fields.count - 1) dialog.submit()
            }
        }
        Text {
            objectName: "pin-form-error"
            visible: formState.error.length > 0
            width: Math.min(parent.width, 380)
            text: formState.error
            color: Theme.error
            font.pixelSize: Theme.app.type.bodySmall
            wrapMode: Text.Wrap
        }
    }
    actions: [
        AppButton {
            objectName: "pin-form-cancel"
            text: L10n.texts.commonCancel
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "pin-form-submit"
            text: formState.submitLabel
            kind: "filled"
            enabled: !formState.busy
            onClicked: dialog.submit()
        }
    ]

    onOpened: if (fields.count > 0) (fields.itemAt(0) as PinField).input.forceActiveFocus()
}
