pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// Opens the settings dialog and the add-source dialog for any screen. Both belong to the window,
// not to the screen that asked: removing the last playlist replaces the home screen while the
// settings dialog still waits for the removal.
Item {
    id: host
    objectName: "settings-dialog-host"

    property AppController controller: null
    property ParentalController parental: null
    property PlayerPreferences preferences: null

    // `section` by name; empty or unknown opens the first section.
    function showSettingsDialog(section: string) {
        const dialog = settingsDialog.createObject(host, { initialSection: section }) as SettingsDialog
        dialog.open()
        return dialog
    }

    // Without `sourceId` the form adds a playlist, with it the form edits that source.
    function showAddSourceDialog(sourceId: string) {
        const dialog = addSourceDialog.createObject(host, { sourceId: sourceId }) as AddSourceDialog
        dialog.open()
        return dialog
    }

    Component {
        id: settingsDialog
        SettingsDialog {
            controller: host.controller
            parental: host.parental
            preferences: host.preferences
            onAddSourceRequested: (sourceId) => host.showAddSourceDialog(sourceId)
            onClosed: destroy()
        }
    }
    Component {
        id: addSourceDialog
        AddSourceDialog {
            controller: host.controller
            onClosed: destroy()
        }
    }
}
