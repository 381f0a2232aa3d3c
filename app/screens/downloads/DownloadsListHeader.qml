import QtQuick
import Vexilo

// The head of the downloads list: the format picker, a divider and, with no download, the
// empty text.
Column {
    id: head

    readonly property DownloadsRecordList list: head.ListView.view as DownloadsRecordList

    width: head.list ? head.list.width : 0
    spacing: 8
    onHeightChanged: if (head.list) head.list.toTopSoon()
    DownloadsFormatPicker {
        width: parent.width
        dialogState: head.list ? head.list.dialogState : null
    }
    Rectangle {
        width: parent.width
        height: 1
        color: Theme.outline
    }
    Text {
        objectName: "downloads-empty"
        visible: head.list !== null && head.list.records !== null && head.list.records.count === 0
        width: parent.width
        topPadding: 12
        bottomPadding: 12
        text: L10n.texts.downloadsEmpty
        wrapMode: Text.Wrap
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyMedium
    }
}
