pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The category page's desktop grid: columns as wide as fit under the maximum card extent, 4
// apart.
GridView {
    id: grid
    objectName: "grid-grid"

    property GalleryGridProxy proxy: null
    property ScrollMemory scrollMemory: null
    property string scrollKey: ""
    property real windowWidth: 1280
    property real windowHeight: 800
    property bool phoneGrid: false
    property real textScale: 1

    signal openRequested(int row)

    readonly property bool poster: proxy ? proxy.poster : false
    readonly property var cells: GallerySizes.gridLayout(
        poster, GallerySizes.gridMaxExtent(poster, windowWidth, windowHeight),
        GallerySizes.textHeight(phoneGrid, textScale), width)
    clip: true
    focus: true
    // On a desktop no card takes the focus (and scrolls the grid to it) by itself.
    currentIndex: -1
    // Each cell holds its card and its share of the 4 between columns.
    cellWidth: width / cells.columns
    cellHeight: cells.rowStride
    boundsBehavior: Flickable.StopAtBounds
    model: proxy ? proxy.shown : null
    ScrollMemory.memory: grid.scrollMemory
    ScrollMemory.key: grid.scrollKey
    ScrollBar.vertical: ScrollBar {}
    delegate: GalleryModelCard {
        id: card
        cardWidth: grid.cells.cellWidth - 14
        poster: grid.poster
        phone: grid.phoneGrid
        textScale: grid.textScale
        onFocusRequested: grid.proxy.focusRow(card.index)
        onTapped: grid.openRequested(card.index)
        onFavoriteRequested: grid.proxy.toggleFavorite(card.index)
        onOrganizeRequested: grid.proxy.organize(card.index)
    }
}
