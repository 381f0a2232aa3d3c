import QtQuick
import QtQuick.Controls
import Vexilo

// The playlist while it loads, centred: a spinner and "Loading playlist…" until the first
// progress value, then the progress block (at most 420 wide) whose Cancel stops the load.
Item {
    id: loading
    objectName: "list-loading"

    // The application controller's throttled load progress.
    property ThrottledProgress progress: null
    signal cancelRequested()

    readonly property bool hasProgress: progress !== null && progress.active

    Column {
        objectName: "list-loading-spinner"
        visible: !loading.hasProgress
        anchors.centerIn: parent
        spacing: 16
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.texts.homeLoadingList
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyLarge
        }
    }

    Loader {
        id: blockLoader
        objectName: "list-loading-block"
        active: loading.hasProgress
        anchors.centerIn: parent
        width: Math.min(420, loading.width - 32)
        sourceComponent: PlaylistProgressBlock {}
        onLoaded: {
            const block = blockLoader.item as PlaylistProgressBlock
            block.progress = Qt.binding(() => loading.progress)
            block.cancelRequested.connect(loading.cancelRequested)
        }
    }
}
