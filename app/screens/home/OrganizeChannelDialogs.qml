import QtQuick
import QtQuick.Controls
import Vexilo

// Shows the organize dialog's questions when the home's dialogs ask for them (the channel's
// actions, the move picker, the merge picker, a name) and gives the answers back; a dismissed
// dialog answers nothing. A question still open when this goes is answered nothing.
Item {
    id: host

    property HomeDialogs dialogs: null
    readonly property OrganizeDialogHost questions: dialogs ? dialogs.organize : null

    Connections {
        target: host.questions
        function onActionsRequested(title, sourcesInfo, actions) {
            actionDialog.title = title
            actionDialog.sourcesInfo = sourcesInfo
            actionDialog.rows = actions
            actionDialog.open()
        }
        function onCategoryRequested(rows) {
            moveDialog.rows = rows
            moveDialog.open()
        }
        function onChannelRequested() {
            mergeDialog.query = ""
            mergeDialog.open()
        }
        function onTextRequested(title, fieldLabel, initial) {
            textDialog.title = title
            textDialog.fieldLabel = fieldLabel
            textDialog.initial = initial
            textDialog.open()
        }
    }

    function answer(value) {
        if (host.questions) host.questions.answer(value)
    }


    OrganizeActionDialog {
        id: actionDialog
        onFinished: (value) => host.answer(value)
    }
    OrganizeMoveDialog {
        id: moveDialog
        onFinished: (value) => host.answer(value)
    }
    OrganizeMergeDialog {
        id: mergeDialog
        questions: host.questions
        onFinished: (value) => host.answer(value)
    }

    ReaderAlertDialog {
        id: textDialog
        objectName: "organize-text-dialog"
        property string fieldLabel: ""
        property string initial: ""
        tone: "brand"
        maxWidth: 460
        onFinished: (value) => host.answer(value)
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
            placeholderText: textDialog.fieldLabel
            Accessible.name: textDialog.fieldLabel
            onAccepted: textDialog.submit()
        }
        actions: [
            AppButton {
                kit: true
                kind: "text"
                text: L10n.texts.commonCancel
                onClicked: textDialog.done(undefined)
            },
            AppButton {
                objectName: "organize-text-save"
                kit: true
                kind: "filled"
                text: L10n.texts.organizerSave
                onClicked: textDialog.submit()
            }
        ]
    }

    Component.onDestruction: {
        if (actionDialog.opened || moveDialog.opened || mergeDialog.opened || textDialog.opened) answer(undefined)
    }
}
