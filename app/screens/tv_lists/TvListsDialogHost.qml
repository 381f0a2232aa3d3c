import QtQuick
import Vexilo

// Opens the phone-to-TV dialog for any screen. The dialog belongs to the window: a playlist added
// from the phone replaces the welcome screen that opened it.
Item {
    id: host
    objectName: "tv-lists-dialog-host"

    property TvListsDialog openDialog: null
    property TvListsPairings pairings: null

    Connections {
        target: TvListsService
        function onDialogRequested(controller: AppController) {
            if (host.openDialog || !controller) return
            const dialog = dialogComponent.createObject(host, { controller: controller, pairings: host.pairings })
            host.openDialog = dialog
            // Also closed while the window goes, the host perhaps gone first.
            dialog.closed.connect(function () { if (host) host.openDialog = null })
            dialog.open()
        }
    }

    Component {
        id: dialogComponent
        TvListsDialog { destroyOnClose: true }
    }
}
