pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The full page of one view of the gallery: every item as cards in a grid or as rows in a list,
// a search field over the titles, a sort menu and, on wide windows, an information panel about
// the focused item. Search, order and list mode live as long as the page: the gallery makes a
// new page for every source, tab and view ("grid-" + source id + "-" + tab name + "-" + view
// index), which starts unsearched (unless opened for searching), in list order and as a grid.
//
// The gallery gives `home` (the home's state) and `view` (the view's index in the tab). Tapping
// a movie or a series opens its detail page (and emits detailOpened); any other item plays at
// once through the home's selection routine, the shown live channels becoming the zap list.
// Holding OK in TV mode, a long press and a right click act as on the front page's cards: the
// favorite, or the organize dialog of a live channel while the organizer is on.
FocusScope {
    id: page
    objectName: "gallery-category-grid"

    property HomeController home: null
    property int view: 0
    property bool startSearching: false
    // The search and sort over the view's items: by default the page's own over the home's
    // gallery; the developer page gives one over sample items.
    property GalleryGridProxy proxy: ownProxy
    // The on-screen keyboard's cover of the window's bottom: none on a desktop.
    property real keyboardInset: 0
    property real windowWidth: Window.width > 0 ? Window.width : width
    property real windowHeight: Window.height > 0 ? Window.height : height
    property real textScale: 1

    signal detailOpened()

    property bool searching: startSearching
    property bool listMode: false
    readonly property bool television: TelevisionScope.active
    readonly property var flags: proxy.layout(television, height, windowWidth, keyboardInset, searching,
                                              proxy.infoRow >= 0)
    readonly property bool phoneGrid: GallerySizes.phoneGrid(windowWidth, windowHeight, television)
    readonly property ScrollMemory scrollMemory: home ? home.scrollMemory : null
    readonly property string scrollKey: home && proxy.viewId.length > 0
                                        ? "grid-" + home.sourceId + "-" + home.tabName + "-" + proxy.viewId : ""
    readonly property Item body: bodyLoader.item as Item

    GalleryGridProxy {
        id: ownProxy
        gallery: page.home ? page.home.views.gallery : null
        view: page.view
    }

    function toggleSearch() {
        if (searching) leaveSearch()
        else searching = true
        focusSearchSoon()
    }
    function leaveSearch() {
        searching = false
        searchField.text = ""
        proxy.query = ""
    }
    // After the next frame, while the page still searches, the field takes the focus.
    function focusSearchSoon() {
        if (!searching || television) return
        const window = page.Window.window
        if (!window) return
        const once = function () {
            window.frameSwapped.disconnect(once)
            if (page && page.searching) searchField.forceActiveFocus()
        }
        window.frameSwapped.connect(once)
        window.requestUpdate()
    }
    function openRow(row) {
        if (!television && searchField.activeFocus && page.body) page.body.forceActiveFocus()
        if (proxy.open(row)) page.detailOpened()
    }
    function sortLabel(order) {
        switch (order) {
        case 1: return L10n.texts.gallerySortNameAsc
        case 2: return L10n.texts.gallerySortNameDesc
        case 3: return L10n.texts.gallerySortRecent
        case 4: return L10n.texts.gallerySortRating
        default: return L10n.texts.gallerySortDefault
        }
    }

    Component.onCompleted: focusSearchSoon()

    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    // In a compact height the whole page scrolls as one column.
    Flickable {
        id: outer
        anchors.fill: parent
        interactive: page.flags.compact
        contentWidth: width
        contentHeight: page.flags.compact ? column.height : height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: outer.width

            Item {
                objectName: "grid-title-pad"
                visible: page.flags.titleRow
                width: parent.width
                height: visible ? 52 : 0

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 4
                    Text {
                        objectName: "grid-title"
                        horizontalAlignment: Text.AlignLeft
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 3 * (36 + 4)
                        text: page.proxy.title
                        color: Theme.text
                        font.pixelSize: Theme.app.type.titleLarge
                        font.weight: Font.Bold
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    ChannelPanelIconButton {
                        objectName: "grid-view"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: page.listMode ? "grid" : "list"
                        tooltip: page.listMode ? L10n.texts.galleryViewGrid : L10n.texts.galleryViewList
                        onClicked: page.listMode = !page.listMode
                    }
                    ChannelPanelIconButton {
                        id: sortButton
                        objectName: "grid-sort"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "sort"
                        tooltip: L10n.texts.gallerySort
                        selected: page.proxy.sort !== 0
                        onClicked: sortMenu.popup(sortButton, 0, sortButton.height)
                        Menu {
                            id: sortMenu
                            objectName: "grid-sort-menu"
                            Repeater {
                                model: page.proxy.sortOrders
                                MenuItem {
                                    required property int modelData
                                    objectName: "grid-sort-" + modelData
                                    text: page.sortLabel(modelData)
                                    checkable: true
                                    checked: page.proxy.sort === modelData
                                    onTriggered: page.proxy.sort = modelData
                                }
                            }
                        }
                    }
                    ChannelPanelIconButton {
                        objectName: "grid-search"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: page.searching ? "close" : "search"
                        tooltip: L10n.texts.gallerySearch
                        onClicked: page.toggleSearch()
                    }
                }
            }

            Item {
                objectName: "grid-search-pad"
                visible: page.searching
                width: parent.width
                height: visible ? searchField.height + 12 : 0

                AppTextField {
                    id: searchField
                    objectName: "grid-search-field"
                    x: 16
                    y: 4
                    width: parent.width - 32
                    topPadding: 8
                    bottomPadding: 8
                    leftPadding: 40
                    rightPadding: closeSearch.visible ? 44 : 12
                    placeholderText: L10n.texts.gallerySearch
                    onTextChanged: page.proxy.query = text
                    Keys.onEscapePressed: function (event) {
                        page.leaveSearch()
                        event.accepted = true
                    }

                    AppIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        name: "search"
                        color: Theme.secondaryText
                    }
                    ChannelPanelIconButton {
                        id: closeSearch
                        objectName: "grid-search-close"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        visible: page.flags.closeButton
                        iconName: "close"
                        tooltip: L10n.texts.commonClose
                        onClicked: page.leaveSearch()
                    }
                }
            }

            Item {
                width: parent.width
                height: capped.visible ? capped.implicitHeight + 8 : 0
                Text {
                    id: capped
                    objectName: "grid-search-capped"
                    horizontalAlignment: Text.AlignLeft
                    visible: page.searching && page.proxy.capped
                    x: 16
                    width: parent.width - 32
                    text: L10n.texts.gallerySearchRefine(960)
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                    elide: Text.ElideRight
                }
            }

            Item {
                objectName: "grid-info-pad"
                visible: page.flags.info
                width: parent.width
                height: visible ? 250 + 20 : 0
                GalleryGridInfo {
                    x: 16
                    y: 12
                    width: parent.width - 32
                    height: 250
                    proxy: page.proxy
                }
            }

            Item {
                id: bodyArea
                width: parent.width
                height: page.flags.compact ? 240 : Math.max(0, outer.height - y)

                Loader {
                    id: bodyLoader
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    focus: true
                    readonly property string kind: page.proxy.count === 0 ? "empty"
                                                 : page.listMode ? "list"
                                                 : page.television ? "tv" : "grid"
                    property string loadedKind: ""
                    onKindChanged: page.loadBody()
                    Component.onCompleted: page.loadBody()
                    onLoaded: {
                        const rows = bodyLoader.item as GalleryGridListBody
                        if (rows !== null) rows.openRequested.connect(row => page.openRow(row))
                        const grid = bodyLoader.item as GalleryGridDesktopBody
                        if (grid !== null) grid.openRequested.connect(row => page.openRow(row))
                        const tvGrid = bodyLoader.item as GalleryGridTvBody
                        if (tvGrid !== null) tvGrid.openRequested.connect(row => page.openRow(row))
                    }
                }
            }
        }
    }

    // The bodies load from their files, given their bindings at creation: a loader cannot make
    // this file's own components.
    function loadBody() {
        if (bodyLoader.loadedKind === bodyLoader.kind) return
        bodyLoader.loadedKind = bodyLoader.kind
        const shown = {
            proxy: Qt.binding(() => page.proxy),
            scrollMemory: Qt.binding(() => page.scrollMemory),
            scrollKey: Qt.binding(() => page.scrollKey)
        }
        switch (bodyLoader.kind) {
        case "empty":
            bodyLoader.setSource("GalleryGridEmptyBody.qml", { proxy: Qt.binding(() => page.proxy) })
            break
        case "list":
            shown.television = Qt.binding(() => page.television)
            bodyLoader.setSource("GalleryGridListBody.qml", shown)
            break
        case "tv":
            bodyLoader.setSource("GalleryGridTvBody.qml", shown)
            break
        default:
            shown.windowWidth = Qt.binding(() => page.windowWidth)
            shown.windowHeight = Qt.binding(() => page.windowHeight)
            shown.phoneGrid = Qt.binding(() => page.phoneGrid)
            shown.textScale = Qt.binding(() => page.textScale)
            bodyLoader.setSource("GalleryGridDesktopBody.qml", shown)
        }
    }
}
