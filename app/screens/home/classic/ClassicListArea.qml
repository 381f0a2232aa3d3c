import QtQuick
import Vexilo

// The classic view's list area: the list element of the current view, made anew for each
// source, tab and view (its key): the locked placeholder, the history, the series or movie list,
// the channel panel of a live view, or the empty text. The area's height sets the tall flag.
FocusScope {
    id: area
    objectName: "list-area"

    property HomeController home: null
    // The channel panel's host (fed by the home at every rebuild).
    property ChannelPanelHost panelHost: null
    property ChannelOrganizer organizer: null
    property DownloadsScope downloadsScope: null

    readonly property HomeViewsModel views: home ? home.views : null
    readonly property int position: views ? views.currentIndex : -1
    // The fields of the current view (HomeViewsModel.viewAt), read again on every change.
    property var view: ({})
    readonly property string panel: view.panel !== undefined ? view.panel : ""
    readonly property string listKey: view.listKey !== undefined ? view.listKey : ""
    readonly property bool tall: ClassicLayout.listTall(height)
    // The continue-watching cards show only in a tall area.
    Binding {
        target: area.views
        property: "listTall"
        value: area.tall
        when: area.views !== null
    }

    function refresh() { view = views && position >= 0 ? views.viewAt(position) : ({}) }
    onPositionChanged: refresh()
    onViewsChanged: refresh()
    Component.onCompleted: refresh()
    Connections {
        target: area.views
        function onDataChanged() { area.refresh() }
        function onModelReset() { area.refresh() }
        function onCurrentChanged() { area.refresh() }
    }
    // Another source, tab or view starts a fresh list.
    onListKeyChanged: {
        list.active = false
        list.active = true
    }

    // The list elements load from their files, given their bindings at creation: what the loader
    // made of this file's own components could not reach its names.
    onPanelChanged: area.loadList()
    function loadList() {
        switch (area.panel) {
        case "locked":
            list.setSource("LockedLibrary.qml", { label: Qt.binding(() => area.view.label) })
            break
        case "history":
            list.setSource("HistoryList.qml", {
                focus: true,
                list: Qt.binding(() => area.views.listModel(area.position) as HomeHistoryListModel),
                library: Qt.binding(() => area.home.homeLibrary)
            })
            break
        case "series":
            list.setSource("SeriesList.qml", {
                focus: true,
                list: Qt.binding(() => area.views.listModel(area.position) as HomeSeriesListModel),
                continueRow: Qt.binding(() => area.views.continueRow),
                downloadsScope: Qt.binding(() => area.downloadsScope)
            })
            break
        case "movies":
            list.setSource("MovieList.qml", {
                focus: true,
                list: Qt.binding(() => area.views.listModel(area.position) as HomeChannelListModel),
                continueRow: Qt.binding(() => area.views.continueRow),
                downloadsScope: Qt.binding(() => area.downloadsScope)
            })
            break
        case "channels":
            list.setSource("ChannelPanel.qml", {
                objectName: "home-channel-panel",
                model: Qt.binding(() => area.panelHost ? area.panelHost.model : null),
                organizer: Qt.binding(() => area.organizer)
            })
            break
        case "empty":
            list.setSource("EmptyLibrary.qml", { text: Qt.binding(() => area.view.emptyText) })
            break
        default:
            list.source = ""
        }
    }

    Loader {
        id: list
        objectName: "list-area-loader"
        anchors.fill: parent
        focus: true
        onLoaded: {
            const locked = list.item as LockedLibrary
            if (locked !== null) locked.unlockRequested.connect(() => area.views.requestUnlock(area.position))
        }
    }
}
