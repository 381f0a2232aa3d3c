pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The reminders set, the earliest first, each removable; the text on how to add one when none
// is set.
ReaderAlertDialog {
    id: dialog
    objectName: "reminders-dialog"

    required property RemindersDialogModel reminders

    tone: "brand"
    maxWidth: 460
    title: L10n.texts.guideRemindersTitle
    text: reminders.empty ? L10n.texts.guideRemindersEmpty : ""
    content: Column {
        id: rows
        spacing: 2
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        Repeater {
            model: dialog.reminders
            delegate: Item {
                id: row
                required property string reminderId
                required property string title
                required property string line

                objectName: "reminder-" + reminderId
                width: rows.width
                implicitHeight: Math.max(texts.implicitHeight, remove.implicitHeight) + 12

                Column {
                    id: texts
                    anchors.left: parent.left
                    anchors.right: remove.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "reminder-title"
                        width: parent.width
                        text: row.title
                        elide: Text.ElideRight
                        color: Theme.text
                        font.pixelSize: Theme.reader.type.bodyMedium
                        font.weight: 700
                    }
                    Text {
                        objectName: "reminder-line"
                        width: parent.width
                        text: row.line
                        elide: Text.ElideRight
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                    }
                }
                ChannelPanelIconButton {
                    id: remove
                    objectName: "reminder-remove"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "bell-off"
                    tooltip: L10n.texts.guideRemoveReminder
                    onClicked: dialog.reminders.remove(row.reminderId)
                }
            }
        }
    }
    actions: [
        AppButton {
            objectName: "reminders-close"
            kind: "text"
            text: L10n.texts.commonClose
            focus: true
            onClicked: dialog.close()
        }
    ]
}
