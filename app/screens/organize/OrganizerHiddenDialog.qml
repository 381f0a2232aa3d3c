pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The hidden channels of the organized list, one row each with its show-again button, and the
// button that shows them all. Follows the organizer while open: a row goes once the list has
// been organized again without it. Without the organizer's source nothing can be shown again.
ReaderAlertDialog {
    id: dialog
    objectName: "organizer-hidden-dialog"

    required property OrganizerSettingsState organizerState
    readonly property var entries: organizerState ? organizerState.hiddenEntries : []
    readonly property bool canEdit: organizerState !== null && organizerState.hasInput

    tone: "brand"
    maxWidth: 460
    title: L10n.texts.organizerShowHidden
    content: Item {
        width: Math.min(380, parent ? parent.width : 380)
        height: 380
        // Popups sit outside the window's mirrored tree: the rows read from the start edge.
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        Text {
            objectName: "organizer-no-hidden"
            visible: dialog.entries.length === 0
            anchors.fill: parent
            text: L10n.texts.organizerNoHidden
            color: Theme.secondaryText
            font.pixelSize: Theme.reader.type.bodyMedium
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
        ListView {
            objectName: "organizer-hidden-list"
            visible: dialog.entries.length > 0
            anchors.fill: parent
            clip: true
            model: dialog.entries
            boundsBehavior: Flickable.StopAtBounds
            delegate: Item {
                id: row
                required property var modelData
                objectName: "organizer-hidden-" + modelData.key
                width: ListView.view ? ListView.view.width : 0
                height: Math.max(48, showButton.implicitHeight + 8)

                Text {
                    anchors { left: parent.left; right: showButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: row.modelData.name
                    horizontalAlignment: Text.AlignLeft
                    color: Theme.text
                    font.pixelSize: Theme.reader.type.bodyMedium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppButton {
                    id: showButton
                    objectName: "organizer-hidden-show"
                    kit: true
                    kind: "text"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    enabled: dialog.canEdit
                    text: L10n.texts.organizerShowAgain
                    onClicked: dialog.organizerState.showAgain(row.modelData.key)
                }
            }
        }
    }
    actions: [
        AppButton {
            objectName: "organizer-hidden-all"
            kit: true
            kind: "text"
            visible: dialog.entries.length > 0 && dialog.canEdit
            text: L10n.texts.organizerShowAll
            onClicked: dialog.organizerState.showAll()
        },
        AppButton {
            objectName: "organizer-hidden-close"
            kit: true
            kind: "filled"
            text: L10n.texts.commonClose
            onClicked: dialog.done(undefined)
        }
    ]
}
