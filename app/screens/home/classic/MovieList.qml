import QtQuick
import QtQuick.Controls
import Vexilo

// The movies of a view: a search over their names with the count of the shown ones, and lazy
// rows (poster, name, group, star); a tap plays the movie through the home's selection.
FocusScope {
    id: movies
    objectName: "movie-list"

    // The view's HomeChannelListModel.
    property var list: null

    LibrarySearchFilter {
        id: filter
        sourceModel: movies.list
        roleName: "name"
        search: header.text
    }

    LibrarySearchHeader {
        id: header
        width: parent.width
        focus: true
        hint: L10n.texts.libraryMovieSearchHint
        countText: L10n.texts.libraryMovieCount(filter.count)
    }

    ListView {
        objectName: "movie-rows"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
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
            readonly property int sourceRow: filter.sourceRow(index)
            objectName: "movie-" + key
            width: ListView.view.width
            mainText: name
            subText: detached ? L10n.texts.libraryDetached : group
            selectedEntry: selected
            greyed: detached
            barProgress: detached ? -1 : progress
            onClicked: movies.list.select(sourceRow)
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
            FavoriteButton {
                objectName: "fav-" + rowItem.key
                visible: !rowItem.detached
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 22
                favorite: rowItem.favorite
                toggle: function () { movies.list.toggleFavorite(rowItem.sourceRow) }
            }
        }
    }

    Text {
        objectName: "movie-no-matches"
        visible: filter.count === 0 && header.text.trim() !== ""
        anchors.centerIn: parent
        text: L10n.texts.libraryNoMovieMatches
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyMedium
    }
}
