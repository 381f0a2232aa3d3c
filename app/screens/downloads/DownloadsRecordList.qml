pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The downloads dialog's list: the format picker as its head, so a short window still reaches
// every row, then one row per download. Until the user scrolls, the list stays at its top while
// the picker and the rows take their heights (texts wrap once the width is known, the
// converter's state arrives later).
ListView {
    id: list
    objectName: "downloads-list"

    property DownloadsDialogState dialogState: null
    property DownloadsListModel records: null

    property bool userMoved: false
    function toTop() {
        if (!userMoved) positionViewAtBeginning()
    }
    // After the pending layout.
    function toTopSoon() { toTopLater.restart() }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: records
    onMovementStarted: userMoved = true
    onCountChanged: list.toTopSoon()
    // Loaded from its file: a list cannot make this file's own components as its header.
    header: Qt.createComponent("DownloadsListHeader.qml")
    delegate: DownloadsRow {
        width: list.width
        list: list.records
    }
    ScrollBar.vertical: ScrollBar {}

    Timer {
        id: toTopLater
        interval: 0
        onTriggered: list.toTop()
    }
}
