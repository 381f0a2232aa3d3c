import QtQuick
import Vexilo

// The converter's dialogs for every screen: the question whether to download it, then the
// install's progress until the asking routine closes it. A question still open when this goes
// is answered "none".
Item {
    id: host
    objectName: "converter-dialog-host"

    property DownloadController downloads: null

    Connections {
        target: host.downloads
        function onEngineAskRequested(sizeText: string) {
            ask.sizeText = sizeText
            ask.open()
        }
        function onEngineInstallingRequested() { installing.open() }
        function onEngineInstallingEnded() { installing.close() }
    }

    ConverterAskDialog {
        id: ask
        onFinished: (value) => { if (host.downloads) host.downloads.answerEngineAsk(value) }
    }
    ConverterInstallingDialog {
        id: installing
        downloads: host.downloads
    }

    Component.onDestruction: if (ask.opened && downloads) downloads.answerEngineAsk(undefined)
}
