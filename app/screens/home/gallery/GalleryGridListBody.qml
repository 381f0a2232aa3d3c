pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The category page's items as rows, in the list mode.
ListView {
    id: body
    objectName: "grid-list"

    property GalleryGridProxy proxy: null
    property bool television: false
    property ScrollMemory scrollMemory: null
    property string scrollKey: ""

    signal openRequested(int row)

    clip: true
    focus: true
    currentIndex: television ? 0 : -1
    boundsBehavior: Flickable.StopAtBounds
    model: proxy ? proxy.shown : null
    ScrollMemory.memory: body.scrollMemory
    ScrollMemory.key: body.scrollKey
    ScrollBar.vertical: ScrollBar {}
    delegate: GalleryGridRow {
        id: row
        required property int index
        required property var model
        holdOk: true
        width: body.width
        initialFocus: body.television && index === 0
        title: model.title
        logo: model.logo
        isVod: model.isVod
        watched: model.watched
        watchedEpisodes: model.watchedEpisodes
        episodeCount: model.episodeCount
        hasRating: model.rating >= 0
        ratingText: model.ratingText
        ratingColor: model.rating >= 0 ? model.ratingColor : "transparent"
        onFocusRequested: body.proxy.focusRow(row.index)
        onTapped: body.openRequested(row.index)
        onFavoriteRequested: body.proxy.toggleFavorite(row.index)
        onOrganizeRequested: body.proxy.organize(row.index)
    }
}
