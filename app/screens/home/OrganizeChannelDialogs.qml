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

    ReaderAlertDialog {
        id: actionDialog
        objectName: "organize-channel-dialog"
        property string sourcesInfo: ""
        property var rows: []
        tone: "brand"
        maxWidth: 460
        titleLines: 2
        onFinished: (value) => host.answer(value)
        content: Column {
            width: parent ? parent.width : 0
            spacing: 2
            Text {
                objectName: "organize-sources-info"
                visible: actionDialog.sourcesInfo.length > 0
                width: parent.width
                text: actionDialog.sourcesInfo
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyMedium
                wrapMode: Text.Wrap
                bottomPadding: 6
            }
            Repeater {
                model: actionDialog.rows
                OrganizeOptionRow {
                    required property var modelData
                    objectName: "organize-action-" + modelData.name
                    width: parent ? parent.width : 0
                    iconName: modelData.icon
                    label: modelData.label
                    onChosen: actionDialog.done(modelData.name)
                }
            }
        }
    }

    ReaderAlertDialog {
        id: moveDialog
        objectName: "organize-move-dialog"
        property var rows: []
        tone: "brand"
        maxWidth: 460
        title: L10n.texts.organizerActionMove
        onFinished: (value) => host.answer(value)
        content: ListView {
            width: Math.min(360, parent ? parent.width : 360)
            height: 360
            clip: true
            model: moveDialog.rows
            boundsBehavior: Flickable.StopAtBounds
            delegate: OrganizeOptionRow {
                required property var modelData
                required property int index
                objectName: index === 0 ? "organize-target-new" : "organize-target-" + modelData.key
                width: ListView.view ? ListView.view.width : 0
                iconName: index === 0 ? "add" : ""
                label: modelData.label
                checked: modelData.checked
                onChosen: moveDialog.done(index === 0 ? { isNew: true } : modelData.key)
            }
        }
    }

    ReaderAlertDialog {
        id: mergeDialog
        objectName: "organize-merge-dialog"
        property string query: ""
        readonly property var matches: host.questions && mergeDialog.visible ? host.questions.mergeMatches(query) : []
        tone: "brand"
        maxWidth: 460
        title: L10n.texts.organizerMergePick
        onFinished: (value) => host.answer(value)
        onOpened: mergeSearch.forceActiveFocus()
        content: Column {
            width: Math.min(380, parent ? parent.width : 380)
            height: 420
            spacing: 8
            AppTextField {
                id: mergeSearch
                objectName: "organize-merge-search"
                kit: true
                width: parent.width
                placeholderText: L10n.texts.homeChannelSearchHint
                text: mergeDialog.query
                leftPadding: 40
                onTextEdited: mergeDialog.query = text
                AppIcon {
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    width: 20
                    height: 20
                    name: "search"
                    color: Theme.secondaryText
                }
            }
            ListView {
                width: parent.width
                height: parent.height - mergeSearch.height - parent.spacing
                clip: true
                model: mergeDialog.matches
                boundsBehavior: Flickable.StopAtBounds
                delegate: OrganizeOptionRow {
                    required property var modelData
                    objectName: "organize-merge-" + modelData.key
                    width: ListView.view ? ListView.view.width : 0
                    label: modelData.name
                    onChosen: mergeDialog.done(modelData.key)
                }
            }
        }
        actions: [
            AppButton {
                kit: true
                kind: "text"
                text: L10n.texts.commonCancel
                onClicked: mergeDialog.done(undefined)
            }
        ]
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
