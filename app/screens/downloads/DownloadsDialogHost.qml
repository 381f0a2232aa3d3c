import QtQuick
import Vexilo

// Opens the downloads dialog when the home's dialogs ask for it and tells them when it closed.
// One dialog at a time; a dialog still open when this goes counts as closed.
Item {
    id: host

    property HomeDialogs dialogs: null
    property DownloadController downloads: null
    property DownloadsDialog openDialog: null

    function closed() {
        // A dialog open when the window goes closes after this host's names were cleared.
        if (!host) return
        host.openDialog = null
        if (host.dialogs) host.dialogs.downloadsDialogClosed()
    }

    Connections {
        target: host.dialogs
        function onDownloadsDialogRequested() {
            if (host.openDialog) return
            if (!host.downloads) {
                host.closed()
                return
            }
            const dialog = dialogComponent.createObject(host, { downloads: host.downloads })
            host.openDialog = dialog
            dialog.closed.connect(host.closed)
            dialog.open()
        }
    }

    Component {
        id: dialogComponent
        DownloadsDialog { destroyOnClose: true }
    }

    Component.onDestruction: if (openDialog && dialogs) dialogs.downloadsDialogClosed()
}
