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

    Loader {
        id: list
        objectName: "list-area-loader"
        anchors.fill: parent
        focus: true
        sourceComponent: {
            switch (area.panel) {
            case "locked": return lockedList
            case "history": return historyList
            case "series": return seriesList
            case "movies": return movieList
            case "channels": return channelList
            case "empty": return emptyList
            }
            return null
        }
    }

    Component {
        id: lockedList
        LockedLibrary {
            label: area.view.label
            onUnlockRequested: area.views.requestUnlock(area.position)
        }
    }
    Component {
        id: historyList
        HistoryList {
            focus: true
            list: area.views.listModel(area.position) as HomeHistoryListModel
            library: area.home.homeLibrary
        }
    }
    Component {
        id: seriesList
        SeriesList {
            focus: true
            list: area.views.listModel(area.position) as HomeSeriesListModel
            continueRow: area.views.continueRow
            downloadsScope: area.downloadsScope
        }
    }
    Component {
        id: movieList
        MovieList {
            focus: true
            list: area.views.listModel(area.position) as HomeChannelListModel
            continueRow: area.views.continueRow
            downloadsScope: area.downloadsScope
        }
    }
    Component {
        id: channelList
        ChannelPanel {
            objectName: "home-channel-panel"
            model: area.panelHost ? area.panelHost.model : null
            organizer: area.organizer
        }
    }
    Component {
        id: emptyList
        EmptyLibrary { text: area.view.emptyText }
    }
}
