import QtQuick
import QtQuick.Controls
import Vexilo

// Shows the guide's dialogs when the home's dialogs ask for them: a programme's details, the
// reminders and the alert of a reminder that fell due. Each dialog is made for its request and
// goes when it closes; an alert still open when this goes is answered no.
Item {
    id: host

    property HomeDialogs dialogs: null
    property ReminderAlert openAlert: null

    Connections {
        target: host.dialogs
        function onProgrammeDialogRequested(programme) {
            const dialog = programmeDialog.createObject(host, { programme: programme }) as ProgrammeDialog
            dialog.finished.connect(function (result) { if (result === "watch") programme.watch() })
            // Its model goes only after the dialog: bindings of a closing dialog still read it.
            dialog.gone.connect(function () { if (host.dialogs) host.dialogs.releaseDialog(programme) })
            dialog.open()
        }
        function onRemindersDialogRequested(reminders) {
            const dialog = remindersDialog.createObject(host, { reminders: reminders }) as RemindersDialog
            dialog.gone.connect(function () { if (host.dialogs) host.dialogs.releaseDialog(reminders) })
            dialog.open()
        }
        function onReminderAlertRequested(title, text) {
            const dialog = reminderAlert.createObject(host, { title: title, text: text }) as ReminderAlert
            host.openAlert = dialog
            dialog.finished.connect(function (result) {
                if (host.openAlert === dialog) host.openAlert = null
                if (host.dialogs) host.dialogs.answerReminderAlert(result === true)
            })
            dialog.open()
        }
    }

    Component {
        id: programmeDialog
        ProgrammeDialog { destroyOnClose: true }
    }
    Component {
        id: remindersDialog
        RemindersDialog { destroyOnClose: true }
    }
    Component {
        id: reminderAlert
        ReminderAlert { destroyOnClose: true }
    }

    Component.onDestruction: if (openAlert && dialogs) dialogs.answerReminderAlert(false)
}
