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

    // Makes the dialog kept in the property `name` on its first question, then gives it
    // `values` and opens it.
    function openDialog(name: string, component: Component, values: var) {
        if (!host[name]) host[name] = component.createObject(host)
        const dialog = host[name]
        for (const key in values) dialog[key] = values[key]
        dialog.open()
    }

    Connections {
        target: host.questions
        function onActionsRequested(title, sourcesInfo, actions) {
            host.openDialog("actionDialog", actionComponent,
                            { title: title, sourcesInfo: sourcesInfo, rows: actions })
        }
        function onCategoryRequested(rows) { host.openDialog("moveDialog", moveComponent, { rows: rows }) }
        function onChannelRequested() {
            host.openDialog("mergeDialog", mergeComponent, { questions: Qt.binding(() => host.questions), query: "" })
        }
        function onTextRequested(title, fieldLabel, initial) {
            host.openDialog("textDialog", textComponent,
                            { title: title, fieldLabel: fieldLabel, initial: initial })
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
