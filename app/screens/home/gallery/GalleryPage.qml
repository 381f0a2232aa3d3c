pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// A page of rows: outside TV mode the chip row, then the featured carousel (a shelf of large
// cards in TV mode), then one shelf per row, in one lazily built vertical list whose position
// the home's scroll memory keeps under `memoryKey`. With nothing to show, its empty text.
Item {
    id: page

    // The gallery's cards and actions.
    property GalleryModel gallery: null
    // The shelves.
    property GalleryRowsModel rows: null
    // The featured row's pages and cards; none on the history page.
    property GalleryItemListModel featuredPages: null
    property GalleryItemListModel featured: null
    property bool hasFeatured: false
    // {label, view} of every row that opens a view; none: no chip row.
    property var chips: []
    property int allView: -1
    property bool opensViews: true
    property string emptyText: ""
    property ScrollMemory scrollMemory: null
    property string memoryKey: ""
    property real windowWidth: 1280
    property real windowHeight: 800

    signal openView(int view)

    readonly property bool television: TelevisionScope.active
    readonly property bool phone: !television && GallerySizes.isPhone(windowWidth, windowHeight)
    readonly property int rowCount: rows ? rows.count : 0
    readonly property bool empty: rowCount === 0 && !hasFeatured

    function openFrom(list, row) { if (gallery) gallery.open(list, row) }
    function favoriteFrom(list, row) { if (gallery) gallery.toggleFavorite(list, row) }
    function organizeFrom(list, row) { if (gallery) gallery.organize(list, row) }

    Text {
        objectName: "gallery-empty"
        visible: page.empty
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 48)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: page.emptyText
        color: "#9EA2D0"
        font.pixelSize: Theme.app.type.bodyLarge
    }

    // The list's head: made with the page, with its bindings, and placed in the list's top
    // margin above the first shelf, so it scrolls with the shelves. (A list cannot make this
    // file's own components as its header; one from another file gets its bindings only once
    // the list has made it.)
    Column {
        id: head
        parent: list.contentItem
        y: -height
        width: list.width
        GalleryCategoryChips {
            objectName: "gallery-chips"
            visible: !page.television && page.chips.length > 0
            width: head.width
            entries: page.chips
            allView: page.allView
            windowWidth: page.windowWidth
            windowHeight: page.windowHeight
            onOpenView: function (view) { page.openView(view) }
        }
        GalleryHeroCarousel {
            objectName: "gallery-hero"
            visible: !page.television && page.hasFeatured
            width: head.width
            pages: page.featuredPages
            phone: page.phone
            pageHeight: GallerySizes.heroHeight(page.windowWidth, page.windowHeight, head.width)
            onOpenRequested: function (row) { page.openFrom(page.featured, row) }
            onFavoriteRequested: function (row) { page.favoriteFrom(page.featured, row) }
            onOrganizeRequested: function (row) { page.organizeFrom(page.featured, row) }
        }
        // Made only in TV mode, from its file with its bindings: a loader cannot make this
        // file's own components.
        Loader {
            active: page.television && page.hasFeatured
            visible: active
            width: head.width
            Component.onCompleted: setSource("GalleryShelf.qml", {
                width: Qt.binding(() => head.width),
                label: Qt.binding(() => page.gallery ? page.gallery.featuredLabel : ""),
                large: true,
                focusFirst: true,
                items: Qt.binding(() => page.featured),
                windowWidth: Qt.binding(() => page.windowWidth),
                windowHeight: Qt.binding(() => page.windowHeight)
            })
            onLoaded: {
                const shelf = item as GalleryShelf
                shelf.objectName = "gallery-hero"
                shelf.openItem.connect(row => page.openFrom(page.featured, row))
                shelf.favoriteItem.connect(row => page.favoriteFrom(page.featured, row))
                shelf.organizeItem.connect(row => page.organizeFrom(page.featured, row))
            }
        }
    }

    // Once the shelves are laid out: which of them are in sight.
    Timer {
        id: shownLater
        interval: 0
        onTriggered: list.tellShown()
    }

    ListView {
        id: list
        objectName: "gallery-list"
        anchors.fill: parent
        visible: !page.empty
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollMemory.memory: page.scrollMemory
        ScrollMemory.key: page.memoryKey
        model: page.rows
        cacheBuffer: 600
        // The view's own (invisible) highlight takes the current shelf's size at once: grown at
        // the default speed, it kept the window drawing frames for a second after every start.
        highlightResizeDuration: 0
        topMargin: head.height
        bottomMargin: 32

        // The chips and the carousel grow once laid out, which moves the list's start but not its
        // position: a list at its start stays there.
        readonly property real start: originY - topMargin
        property bool atStart: true
        onContentYChanged: {
            atStart = contentY - start < 1
            tellShown()
        }
        onStartChanged: if (atStart) contentY = start
        // The shelves in sight, told to the shelves' model: a change of the shelves reaches them at
        // once, the others after. Told as the list scrolls and as its shelves are laid out.
        function tellShown() {
            if (!page.rows) return
            let first = -1
            let last = -1
            const shelves = contentItem.children
            for (let i = 0; i < shelves.length; ++i) {
                const child = shelves[i]
                if (!child.visible || !child.objectName.startsWith("gallery-shelf-")) continue
                if (child.y + child.height <= contentY || child.y >= contentY + height) continue
                const row = indexAt(child.x + child.width / 2, child.y + child.height / 2)
                if (row < 0) continue
                if (first < 0 || row < first) first = row
                last = Math.max(last, row)
            }
            if (first >= 0) page.rows.setShownRows(first, last)
        }
        onHeightChanged: tellShown()

        // Whether the shelf of `row` lies past what the list shows now (made ahead of a scroll).
        function shelfAhead(row: int): bool {
            const last = indexAt(width / 2, contentY + height - 1)
            const first = indexAt(width / 2, contentY + 1)
            return (last >= 0 && row > last) || (first >= 0 && row < first)
        }

        delegate: GalleryShelf {
            id: shelf
            required property var model
            required property int index
            width: list.width
            madeAhead: list.shelfAhead(shelf.index)
            label: model.label
            view: page.opensViews ? model.view : -1
            items: model.items
            windowWidth: page.windowWidth
            windowHeight: page.windowHeight
            onOpenItem: function (row) { page.openFrom(shelf.items, row) }
            onFavoriteItem: function (row) { page.favoriteFrom(shelf.items, row) }
            onOrganizeItem: function (row) { page.organizeFrom(shelf.items, row) }
            onOpenView: function (view) { page.openView(view) }
            onYChanged: shownLater.restart()
            onHeightChanged: shownLater.restart()
        }
    }
}
