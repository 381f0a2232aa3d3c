pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The history of a view, newest first: the number of items and "Clear history" (asked first),
// then rows (poster, name, kind, time and progress, remove, progress bar); a tap plays the entry
// through the home's selection. On a remote the rows take the first focus and the last stops Down.
FocusScope {
    id: history
    objectName: "history-list"

    // The view's HomeHistoryListModel and the home's library (it asks before clearing).
    property HomeHistoryListModel list: null
    property HomeLibrary library: null

    Item {
        id: head
        width: parent.width
        height: 40
        Text {
            objectName: "history-count"
            x: LayoutMirroring.enabled ? parent.width - width : 0
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.texts.libraryItemCount(history.list ? history.list.count : 0)
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        AppButton {
            objectName: "history-clear"
            kind: "text"
            x: LayoutMirroring.enabled ? 0 : parent.width - width
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.texts.libraryClearHistory
            onClicked: if (history.library) history.library.requestClearHistory()
        }
    }

    TvInitialFocus {
        anchors.top: head.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        width: parent.width

        ListView {
            id: rows
            objectName: "history-rows"
            anchors.fill: parent
            clip: true
            focus: true
            keyNavigationEnabled: true
            model: history.list
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: LibraryRow {
                id: rowItem
                required property int index
                required property string name
                required property string logo
                required property int kind
                required property string key
                required property string line
                required property bool detached
                required property bool selected
                required property real progress
                objectName: "history-" + key
                width: ListView.view.width
                last: index === rows.count - 1
                height: 68
                titleLines: 1
                mainText: name
                subText: detached ? L10n.texts.libraryDetached : line
                selectedEntry: selected
                greyed: detached
                barProgress: progress
                onClicked: history.list.select(index)
                leading: PosterImage {
                    width: 44
                    height: 52
                    source: rowItem.logo
                    fallbackIcon: rowItem.kind === 0 ? "tv" : "movie"
                }
                AppIcon {
                    visible: rowItem.detached
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: "open-in-new"
                    color: Theme.secondaryText
                }
                ChannelPanelIconButton {
                    objectName: "history-remove-" + rowItem.key
                    visible: !rowItem.detached
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    tooltip: L10n.texts.libraryRemoveFromHistory
                    onClicked: history.list.remove(rowItem.index)
                }
            }
        }
    }
}
