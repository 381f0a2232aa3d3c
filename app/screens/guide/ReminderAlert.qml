import QtQuick
import QtQuick.Controls
import Vexilo

// A reminded programme is starting (or has started): "Watch now" closes with true; Close,
// Escape or a click outside close with anything else.
ReaderAlertDialog {
    id: dialog
    objectName: "reminder-alert"

    tone: "brand"
    maxWidth: 460
    titleIcon: "bell-ringing"
    titleLines: 2
    actions: [
        AppButton {
            objectName: "reminder-watch"
            kind: "filled"
            text: L10n.texts.guideReminderWatch
            focus: true
            onClicked: dialog.done(true)
        },
        AppButton {
            objectName: "reminder-close"
            kind: "text"
            text: L10n.texts.commonClose
            onClicked: dialog.done(false)
        }
    ]
}
