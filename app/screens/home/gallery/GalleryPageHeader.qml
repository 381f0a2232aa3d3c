import QtQuick
import Vexilo

// The head of a gallery page's list: outside TV mode the chip row and the featured carousel, in
// TV mode the featured row as a shelf of large cards.
Column {
    id: head

    // {label, view} of every row that opens a view; none: no chip row.
    property var chips: []
    property int allView: -1
    property GalleryItemListModel featuredPages: null
    property GalleryItemListModel featured: null
    property string featuredLabel: ""
    property bool hasFeatured: false
    property bool television: false
    property bool phone: false
    property real windowWidth: 1280
    property real windowHeight: 800

    signal openView(int view)
    // A featured card's actions, by its row in `featured`.
    signal openFeatured(int row)
    signal favoriteFeatured(int row)
    signal organizeFeatured(int row)

    GalleryCategoryChips {
        objectName: "gallery-chips"
        visible: !head.television && head.chips.length > 0
        width: parent.width
        entries: head.chips
        allView: head.allView
        windowWidth: head.windowWidth
        windowHeight: head.windowHeight
        onOpenView: function (view) { head.openView(view) }
    }
    GalleryHeroCarousel {
        objectName: "gallery-hero"
        visible: !head.television && head.hasFeatured
        width: parent.width
        pages: head.featuredPages
        phone: head.phone
        pageHeight: GallerySizes.heroHeight(head.windowWidth, head.windowHeight, parent.width)
        onOpenRequested: function (row) { head.openFeatured(row) }
        onFavoriteRequested: function (row) { head.favoriteFeatured(row) }
        onOrganizeRequested: function (row) { head.organizeFeatured(row) }
    }
    Loader {
        id: tvShelf
        active: head.television && head.hasFeatured
        visible: active
        width: parent.width
        // Loaded from its file with its bindings: what the loader made of a component of this
        // file could not reach its names.
        Component.onCompleted: tvShelf.setSource("GalleryShelf.qml", {
            objectName: "gallery-hero",
            width: Qt.binding(() => head.width),
            label: Qt.binding(() => head.featuredLabel),
            large: true,
            focusFirst: true,
            items: Qt.binding(() => head.featured),
            windowWidth: Qt.binding(() => head.windowWidth),
            windowHeight: Qt.binding(() => head.windowHeight)
        })
        onLoaded: {
            const shelf = tvShelf.item as GalleryShelf
            shelf.openItem.connect(row => head.openFeatured(row))
            shelf.favoriteItem.connect(row => head.favoriteFeatured(row))
            shelf.organizeItem.connect(row => head.organizeFeatured(row))
            // Made after the column laid out: it lays out again at once.
            head.forceLayout()
        }
    }
}
