import QtQuick
import QtQuick.Controls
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
    Connections {
        target: L10n
        function onTextsChanged() { buttonState.retranslate() }
    }

    // Each face is a file of its own, given the state as it loads.
    Loader {
        id: face
        anchors.verticalCenter: parent.verticalCenter
        readonly property string file: !button.available ? ""
                                     : buttonState.hasRecord ? "DownloadButtonStatus.qml"
                                     : button.compact ? "DownloadButtonCompactStart.qml" : "DownloadButtonFullStart.qml"
        readonly property string wanted: file === "" ? "" : file + (button.compact ? ":compact" : ":full")
        function load() {
            if (file === "")
                source = ""
            else if (file === "DownloadButtonStatus.qml")
                setSource(Qt.resolvedUrl(file), { buttonState: buttonState, compact: button.compact })
            else
                setSource(Qt.resolvedUrl(file), { buttonState: buttonState })
        }
        onWantedChanged: load()
        Component.onCompleted: load()
    }
}
