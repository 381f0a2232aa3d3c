import QtQuick
import QtQuick.Controls
import Vexilo

// One programme of the guide: its line, category and description; watching the channel live
// and the reminder of a programme still to come. Closes with "watch" when the user chose to
// watch, so the channel plays once the dialog is gone.
ReaderAlertDialog {
    id: dialog
    objectName: "programme-dialog"

    required property ProgrammeDialogModel programme

    tone: "brand"
    maxWidth: 460
    title: programme.title
    titleLines: 2
    content: Column {
        spacing: 6
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        Text {
            objectName: "programme-line"
            width: parent.width
            text: dialog.programme.line
            wrapMode: Text.Wrap
            color: Theme.text
            font.pixelSize: Theme.reader.type.bodyMedium
            font.weight: 600
        }
        Text {
            objectName: "programme-category"
            visible: dialog.programme.category !== ""
            width: parent.width
            text: dialog.programme.category
            elide: Text.ElideRight
            color: Theme.primary
            font.pixelSize: Theme.reader.type.bodyMedium
        }
        Text {
            objectName: "programme-description"
            visible: dialog.programme.description !== ""
            width: parent.width
            text: dialog.programme.description
            wrapMode: Text.Wrap
            maximumLineCount: dialog.programme.descriptionLines
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: Theme.reader.type.bodyMedium
            lineHeight: 1.15
        }
    }
    actions: [
        AppButton {
            objectName: "programme-watch-live"
            visible: dialog.programme.canWatch
            kind: "filled"
            text: L10n.texts.guideWatchLive
            focus: dialog.programme.canWatch && !dialog.programme.upcoming
            onClicked: dialog.done("watch")
        },
        AppButton {
            id: reminderButton
            objectName: "programme-reminder"
            visible: dialog.programme.upcoming
            kind: "text"
            text: dialog.programme.reminderLabel
            focus: dialog.programme.upcoming && !dialog.programme.canWatch
            onClicked: dialog.programme.toggleReminder()
            contentItem: Row {
                spacing: 8
                AppIcon {
                    objectName: "programme-reminder-icon"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: dialog.programme.reminderIcon
                    color: reminderButton.labelColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: reminderButton.text
                    font: reminderButton.font
                    color: reminderButton.labelColor
                }
            }
        },
        AppButton {
            objectName: "programme-close"
            kind: "text"
            text: L10n.texts.commonClose
            onClicked: dialog.close()
        }
    ]
}
