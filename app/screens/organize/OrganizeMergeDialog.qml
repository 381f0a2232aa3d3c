pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The merge picker: a search over the organization's entries, 60 at most; closes with an entry's key.
ReaderAlertDialog {
    id: dialog
    objectName: "organize-merge-dialog"
    property OrganizeDialogHost questions: null
    property string query: ""
    readonly property var matches: dialog.questions && dialog.visible ? dialog.questions.mergeMatches(query) : []
    tone: "brand"
    maxWidth: 460
    title: L10n.texts.organizerMergePick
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
            text: dialog.query
            leftPadding: 40
            onTextEdited: dialog.query = text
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
            model: dialog.matches
            boundsBehavior: Flickable.StopAtBounds
            delegate: OrganizeOptionRow {
                required property var modelData
                objectName: "organize-merge-" + modelData.key
                width: ListView.view ? ListView.view.width : 0
                label: modelData.name
                onChosen: dialog.done(modelData.key)
            }
        }
    }
    actions: [
        AppButton {
            kit: true
            kind: "text"
            text: L10n.texts.commonCancel
            onClicked: dialog.done(undefined)
        }
    ]
}
