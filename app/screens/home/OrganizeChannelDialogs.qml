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

    // Made on their first question and kept: most starts organize nothing.
    property OrganizeActionDialog actionDialog: null
    property OrganizeMoveDialog moveDialog: null
    property OrganizeMergeDialog mergeDialog: null
    property OrganizeTextDialog textDialog: null

    Connections {
        target: host.questions
        function onActionsRequested(title, sourcesInfo, actions) {
            if (!host.actionDialog) host.actionDialog = actionComponent.createObject(host) as OrganizeActionDialog
            host.actionDialog.title = title
            host.actionDialog.sourcesInfo = sourcesInfo
            host.actionDialog.rows = actions
            host.actionDialog.open()
        }
        function onCategoryRequested(rows) {
            if (!host.moveDialog) host.moveDialog = moveComponent.createObject(host) as OrganizeMoveDialog
            host.moveDialog.rows = rows
            host.moveDialog.open()
        }
        function onChannelRequested() {
            if (!host.mergeDialog) {
                host.mergeDialog = mergeComponent.createObject(host) as OrganizeMergeDialog
                host.mergeDialog.questions = Qt.binding(() => host.questions)
            }
            host.mergeDialog.query = ""
            host.mergeDialog.open()
        }
        function onTextRequested(title, fieldLabel, initial) {
            if (!host.textDialog) host.textDialog = textComponent.createObject(host) as OrganizeTextDialog
            host.textDialog.title = title
            host.textDialog.fieldLabel = fieldLabel
            host.textDialog.initial = initial
            host.textDialog.open()
        }
    }

    function answer(value) {
        if (host.questions) host.questions.answer(value)
    }

    Component {
        id: actionComponent
        OrganizeActionDialog {
            onFinished: (value) => host.answer(value)
        }
    }
    Component {
        id: moveComponent
        OrganizeMoveDialog {
            onFinished: (value) => host.answer(value)
        }
    }
    Component {
        id: mergeComponent
        OrganizeMergeDialog {
            onFinished: (value) => host.answer(value)
        }
    }
    Component {
        id: textComponent
        OrganizeTextDialog {
            onFinished: (value) => host.answer(value)
        }
    }

    Component.onDestruction: {
        if ((actionDialog && actionDialog.opened) || (moveDialog && moveDialog.opened)
                || (mergeDialog && mergeDialog.opened) || (textDialog && textDialog.opened))
            answer(undefined)
    }
}
