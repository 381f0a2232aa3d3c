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

    Connections {
        target: host.downloads
        function onEngineAskRequested(sizeText: string) {
            if (!host.ask) host.ask = askDialog.createObject(host) as ConverterAskDialog
            host.ask.sizeText = sizeText
            host.ask.open()
        }
        function onEngineInstallingRequested() {
            if (!host.installing) {
                host.installing = installingDialog.createObject(host) as ConverterInstallingDialog
                host.installing.downloads = Qt.binding(() => host.downloads)
            }
            host.installing.open()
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
