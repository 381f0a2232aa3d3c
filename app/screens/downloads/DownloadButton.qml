import QtQuick
import Vexilo

// The download control of one movie or episode for the selected source: the start control
// while the entry has no download (compact: one icon; full: "Download" and the format menu),
// then the download's status with its menu. Nothing without a downloads scope, a controller in
// it or a selected source, and nothing compact for an entry that cannot be downloaded.
Item {
    id: button
    objectName: "download-button"

    property DownloadsScope scope: null
    // The entry (a channelRef).
    property var entry: null
    property bool compact: true

    readonly property bool available: buttonState.shown

    implicitWidth: available ? face.implicitWidth : 0
    implicitHeight: available ? face.implicitHeight : 0

    DownloadButtonState {
        id: buttonState
        controller: button.scope ? button.scope.downloads : null
        sourceId: button.scope ? button.scope.sourceId : ""
        entry: button.entry
        compact: button.compact
    }
    onCompactChanged: if (buttonState.hasRecord) face.load()
    Connections {
        target: L10n
        function onTextsChanged() { buttonState.retranslate() }
    }

    // The face for the entry's state, from its file with its values at creation.
    Loader {
        id: face
        anchors.verticalCenter: parent.verticalCenter
        readonly property string file: !button.available ? ""
                                     : buttonState.hasRecord ? "DownloadButtonStatus.qml"
                                     : button.compact ? "DownloadButtonCompactStart.qml" : "DownloadButtonFullStart.qml"

        function load() {
            if (face.file.length === 0) face.source = ""
            else if (buttonState.hasRecord)
                face.setSource(face.file, { buttonState: buttonState, compact: button.compact })
            else
                face.setSource(face.file, { buttonState: buttonState })
        }
        onFileChanged: face.load()
        Component.onCompleted: face.load()
    }
}
