import QtQuick
import Vexilo

// The organize dialog's question for a name: a field with the current name selected; a blank
// name cannot be submitted.
ReaderAlertDialog {
    id: dialog
    objectName: "organize-text-dialog"
    property string fieldLabel: ""
    property string initial: ""
    tone: "brand"
    maxWidth: 460
    onAboutToShow: textField.text = initial
    onOpened: { textField.forceActiveFocus(); textField.selectAll() }
    // A blank name cannot be submitted: the dialog stays open.
    function submit() {
        const text = textField.text.trim()
        if (text.length > 0) done(text)
    }
    content: AppTextField {
        id: textField
        objectName: "organize-text-field"
        kit: true
        width: parent ? parent.width : 0
        placeholderText: dialog.fieldLabel
        Accessible.name: dialog.fieldLabel
        onAccepted: dialog.submit()
    }
    actions: [
        AppButton {
            kit: true
            kind: "text"
            text: L10n.texts.commonCancel
            onClicked: dialog.done(undefined)
        },
        AppButton {
            objectName: "organize-text-save"
            kit: true
            kind: "filled"
            text: L10n.texts.organizerSave
            onClicked: dialog.submit()
        }
    ]
}
