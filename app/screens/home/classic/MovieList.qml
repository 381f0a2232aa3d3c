pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The movies of a view: a search over their names with the count of the shown ones, the
// "Continue watching" cards while not searching, and lazy rows (poster, name, group, watched
// badge, download, star, progress bar); a tap plays the movie through the home's selection. On a
// remote the rows take the first focus, the last stops Down, the stars are skipped and holding
// OK on a row toggles its favorite.
FocusScope {
    id: movies
    objectName: "movie-list"

    // The view's HomeChannelListModel and the home's continue cards.
    property HomeChannelListModel list: null
    property ContinueRowModel continueRow: null
    property DownloadsScope downloadsScope: null

    readonly property bool searching: header.text.trim() !== ""

    LibrarySearchFilter {
        id: filter
        sourceModel: movies.list
        roleName: "name"
        search: header.text
    }

    LibrarySearchHeader {
        id: header
        width: parent.width
        focus: !TelevisionScope.active
        hint: L10n.texts.libraryMovieSearchHint
        countText: L10n.texts.libraryMovieCount(filter.count)
    }

    Item {
        id: continueSlot
        anchors.top: header.bottom
        anchors.topMargin: visible ? 8 : 0
        width: parent.width
        visible: movies.continueRow !== null && movies.continueRow.count > 0 && !movies.searching
        height: visible ? 150 : 0
        ContinueWatchingRow {
            anchors.fill: parent
            model: movies.continueRow
        }
    }

    TvInitialFocus {
        anchors.top: continueSlot.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width

        ListView {
            id: rows
            objectName: "movie-rows"
            anchors.fill: parent
            clip: true
            focus: true
            keyNavigationEnabled: true
            model: filter
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: LibraryRow {
                id: rowItem
                required property int index
                required property string name
                required property string logo
                required property string group
                required property string key
                required property bool favorite
                required property bool detached
                required property bool selected
                required property real progress
                required property string badge
                required property string badgeText
                required property string badgeTooltip
                required property var entry
                readonly property int sourceRow: filter.sourceRow(index)
                objectName: "movie-" + key
                width: ListView.view.width
                last: index === rows.count - 1
                mainText: name
                subText: detached ? L10n.texts.libraryDetached : group
                selectedEntry: selected
                greyed: detached
                barProgress: progress
                onClicked: movies.list.select(sourceRow)
                holdsFavorite: true
                onFavoriteHeld: movies.list.toggleFavorite(rowItem.sourceRow)
                leading: PosterImage {
                    width: 44
                    height: 62
                    source: rowItem.logo
                    fallbackIcon: "movie"
                }
                AppIcon {
                    visible: rowItem.detached
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: "open-in-new"
                    color: Theme.secondaryText
                }
                WatchedBadge {
                    visible: !rowItem.detached && kind !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    kind: rowItem.badge
                    positionText: rowItem.badgeText
                    tooltip: rowItem.badgeTooltip
                }
                DownloadButton {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: available && !rowItem.detached
                    scope: movies.downloadsScope
                    entry: rowItem.detached ? null : rowItem.entry
                }
                FavoriteButton {
                    id: star
                    objectName: "fav-" + rowItem.key
                    visible: !rowItem.detached
                    anchors.verticalCenter: parent.verticalCenter
                    iconSize: 22
                    favorite: rowItem.favorite
                    onToggleRequested: movies.list.toggleFavorite(rowItem.sourceRow)
                    Component.onCompleted: TvFocus.skipFocus(star)
                }
            }
        }
    }

    Text {
        objectName: "movie-no-matches"
        visible: filter.count === 0 && movies.searching
        anchors.centerIn: parent
        text: L10n.texts.libraryNoMovieMatches
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyMedium
    }
}
