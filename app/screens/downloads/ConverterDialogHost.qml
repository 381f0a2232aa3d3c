import QtQuick
import Vexilo

// The converter's dialogs for every screen: the question whether to download it, then the
// install's progress until the asking routine closes it. A question still open when this goes
// is answered "none".
Item {
    id: host
    objectName: "converter-dialog-host"

    property DownloadController downloads: null

    // Made on their first use and kept: most runs never install the converter.
    property ConverterAskDialog ask: null
    property ConverterInstallingDialog installing: null

    // Makes the dialog kept in the property `name` on its first use, then gives it `values` and
    // opens it.
    function openDialog(name: string, component: Component, values: var) {
        if (!host[name]) host[name] = component.createObject(host)
        const dialog = host[name]
        for (const key in values) dialog[key] = values[key]
        dialog.open()
    }

    Connections {
        target: host.downloads
        function onEngineAskRequested(sizeText: string) {
            host.openDialog("ask", askDialog, { sizeText: sizeText })
        }
        function onEngineInstallingRequested() {
            host.openDialog("installing", installingDialog, { downloads: Qt.binding(() => host.downloads) })
        }
        function onEngineInstallingEnded() { if (host.installing) host.installing.close() }
    }

    Component {
        id: askDialog
        ConverterAskDialog {
            onFinished: (value) => { if (host.downloads) host.downloads.answerEngineAsk(value) }
        }
    }
    Component {
        id: installingDialog
        ConverterInstallingDialog {}
    }

    Component.onDestruction: if (ask && ask.opened && downloads) downloads.answerEngineAsk(undefined)
}
