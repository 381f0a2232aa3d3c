pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The category page's grid in TV mode: cells of a fixed shape, as many as fit the width.
GridView {
    id: tvGrid
    objectName: "grid-grid"

    property GalleryGridProxy proxy: null
    property ScrollMemory scrollMemory: null
    property string scrollKey: ""

    signal openRequested(int row)

    readonly property var cells: GallerySizes.tvGridLayout(width)
    clip: true
    focus: true
    cellWidth: cells.cellWidth
    cellHeight: cells.cellHeight
    model: proxy ? proxy.shown : null
    ScrollMemory.memory: tvGrid.scrollMemory
    ScrollMemory.key: tvGrid.scrollKey
    delegate: GalleryModelCard {
        id: card
        cardWidth: tvGrid.cells.cardWidth
        cardHeight: tvGrid.cells.cardHeight
        poster: tvGrid.proxy.poster
        initialFocus: card.index === 0
        onFocusRequested: tvGrid.proxy.focusRow(card.index)
        onTapped: tvGrid.openRequested(card.index)
        onFavoriteRequested: tvGrid.proxy.toggleFavorite(card.index)
        onOrganizeRequested: tvGrid.proxy.organize(card.index)
    }
}
