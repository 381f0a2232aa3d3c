import QtQuick
import QtQuick.Controls
import Vexilo

// The gallery view: the rail from 720 wide (else the bottom bar and a compact header), the
// header, the home's notices and the page the page state picks (load error, loading, title
// detail, history, guide, full category or front page). Back closes one level of those pages;
// on the front page it goes on to the home's own back handling.
FocusScope {
    id: body
    objectName: "gallery-body"

    property HomeController home: null
    property AppController controller: null
    property ParentalController parental: null
    readonly property ChannelOrganizer organizer: controller ? controller.organizer : null
    // Downloads are on: the header shows the downloads button.
    property DownloadController downloads: null
    // The scope that offers the detail page's download buttons, or null.
    property DownloadsScope downloadsScope: null
    // The platform's text scale, for the header and the bottom bar's labels.
    property real textScale: 1

    readonly property GalleryPageState pageState: home ? home.galleryPage : null
    readonly property GalleryModel gallery: home ? home.views.gallery : null
    readonly property bool wide: width >= 720
    readonly property string page: pageState ? pageState.page : "loading"

    Binding { target: body.pageState; property: "availableWidth"; value: body.width; when: body.pageState !== null }
    Binding { target: body.pageState; property: "windowWidth"; value: body.Window.width; when: body.pageState !== null }
    Binding { target: body.pageState; property: "windowHeight"; value: body.Window.height; when: body.pageState !== null }
    Binding { target: body.pageState; property: "television"; value: TelevisionScope.active; when: body.pageState !== null }

    Keys.onBackPressed: function (event) { event.accepted = body.pageState !== null && body.pageState.back() }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    GalleryRail {
        id: rail
        visible: body.wide
        width: visible ? implicitWidth : 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        pageState: body.pageState
        TvFocusGroup.enabled: true
        TvFocusGroup.selectedFirst: true
        TvFocusGroup.up: header
    }

    Item {
        id: column
        anchors.top: parent.top
        anchors.bottom: bar.top
        anchors.left: rail.right
        anchors.right: parent.right
        anchors.leftMargin: TelevisionScope.active ? 32 : 0
        anchors.rightMargin: TelevisionScope.active ? 32 : 0
        anchors.topMargin: TelevisionScope.active ? 12 : 0

        GalleryHeader {
            id: header
            width: parent.width
            home: body.home
            controller: body.controller
            parental: body.parental
            downloads: body.downloads
            pageState: body.pageState
            compact: !body.wide
            textScale: body.textScale
            TvFocusGroup.enabled: true
        }

        HomeNoticeBanners {
            id: notices
            anchors.top: header.bottom
            width: parent.width
            notices: body.home ? body.home.notices : null
            TvFocusGroup.enabled: true
            TvFocusGroup.up: header
        }

        Loader {
            id: pageLoader
            objectName: "gallery-page-loader"
            anchors.top: notices.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            focus: true
            TvFocusGroup.enabled: true
            TvFocusGroup.up: notices
            readonly property string kind: body.page === "grid" && body.pageState.gridLocked ? "locked" : body.page
            property string loadedKind: ""
            onKindChanged: body.loadPage()
            Component.onCompleted: body.loadPage()
            onLoaded: body.connectPage()
        }
    }

    GalleryBottomBar {
        id: bar
        visible: !body.wide
        height: visible ? implicitHeight : 0
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TelevisionScope.active && visible ? 12 : 0
        width: parent.width
        pageState: body.pageState
        textScale: body.textScale
    }

    // The pages load from their files, given their bindings at creation: what the loader made of
    // a component of this file could not reach its names.
    function loadPage() {
        if (pageLoader.loadedKind === pageLoader.kind) return
        pageLoader.loadedKind = pageLoader.kind
        switch (pageLoader.kind) {
        case "error":
            pageLoader.setSource("LoadError.qml", {
                focus: true,
                controller: Qt.binding(() => body.controller),
                home: Qt.binding(() => body.home)
            })
            break
        case "loading":
            pageLoader.setSource("ListLoading.qml", {
                progress: Qt.binding(() => body.controller ? body.controller.loadProgress : null)
            })
            break
        case "detail":
            pageLoader.setSource("GalleryDetailPage.qml", {
                focus: true,
                gallery: Qt.binding(() => body.gallery),
                downloadsScope: Qt.binding(() => body.downloadsScope)
            })
            break
        case "history":
            pageLoader.setSource("GalleryPage.qml", {
                objectName: Qt.binding(() => body.pageState.historyKey),
                focus: true,
                gallery: Qt.binding(() => body.gallery),
                rows: Qt.binding(() => body.pageState.historyRows),
                opensViews: false,
                emptyText: Qt.binding(() => body.pageState.historyEmptyText),
                scrollMemory: Qt.binding(() => body.home ? body.home.scrollMemory : null),
                memoryKey: Qt.binding(() => body.pageState.historyKey),
                windowWidth: Qt.binding(() => body.Window.width),
                windowHeight: Qt.binding(() => body.Window.height)
            })
            break
        case "guide":
            pageLoader.setSource("GalleryGuidePage.qml", {
                objectName: Qt.binding(() => body.pageState.guideKey),
                home: Qt.binding(() => body.home),
                organizer: Qt.binding(() => body.organizer),
                windowWidth: Qt.binding(() => body.Window.width),
                windowHeight: Qt.binding(() => body.Window.height)
            })
            break
        case "locked":
            pageLoader.setSource("GalleryLockedPage.qml", {
                objectName: Qt.binding(() => body.pageState.lockedListKey),
                label: Qt.binding(() => body.pageState.gridViewLabel)
            })
            break
        case "grid":
            pageLoader.setSource("GalleryCategoryGrid.qml", {
                focus: true,
                home: Qt.binding(() => body.home),
                view: Qt.binding(() => body.pageState ? body.pageState.gridView : 0),
                startSearching: Qt.binding(() => body.pageState ? body.pageState.gridStartsSearching : false)
            })
            break
        default:
            pageLoader.setSource("GalleryPage.qml", {
                objectName: Qt.binding(() => body.pageState.frontKey),
                focus: true,
                gallery: Qt.binding(() => body.gallery),
                rows: Qt.binding(() => body.gallery ? body.gallery.rows : null),
                featuredPages: Qt.binding(() => body.gallery ? body.gallery.featuredPages : null),
                featured: Qt.binding(() => body.gallery ? body.gallery.featured : null),
                hasFeatured: Qt.binding(() => body.gallery ? body.gallery.hasFeatured : false),
                chips: Qt.binding(() => body.gallery ? body.gallery.chips : []),
                allView: Qt.binding(() => body.gallery ? body.gallery.allView : -1),
                emptyText: Qt.binding(() => body.pageState.frontEmptyText),
                scrollMemory: Qt.binding(() => body.home ? body.home.scrollMemory : null),
                memoryKey: Qt.binding(() => body.pageState.frontKey),
                windowWidth: Qt.binding(() => body.Window.width),
                windowHeight: Qt.binding(() => body.Window.height)
            })
        }
    }
    // The actions of the page just loaded.
    function connectPage() {
        const loading = pageLoader.item as ListLoading
        if (loading !== null)
            loading.cancelRequested.connect(() => { if (body.controller) body.controller.cancelListLoad() })
        const detail = pageLoader.item as GalleryDetailPage
        if (detail !== null) detail.closeRequested.connect(() => body.pageState.back())
        const locked = pageLoader.item as GalleryLockedPage
        if (locked !== null)
            locked.unlockRequested.connect(() => body.home.views.requestUnlock(body.pageState.gridView))
        const front = pageLoader.item as GalleryPage
        if (front !== null && pageLoader.kind !== "history")
            front.openView.connect(view => body.pageState.requestOpenFullView(view, false))
    }
}
