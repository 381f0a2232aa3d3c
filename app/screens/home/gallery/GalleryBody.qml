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
    // The pages built elsewhere plug in here: the full-category page and the title detail page,
    // each given `home`, `pageState` and `gallery`. None: a plain stand-in.
    property Component gridPage: null
    property Component detailPage: null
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
        }

        HomeNoticeBanners {
            id: notices
            anchors.top: header.bottom
            width: parent.width
            notices: body.home ? body.home.notices : null
        }

        Loader {
            id: pageLoader
            objectName: "gallery-page-loader"
            anchors.top: notices.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            focus: true
            sourceComponent: {
                switch (body.page) {
                case "error": return errorPage
                case "loading": return loadingPage
                case "detail": return body.detailPage ? body.detailPage : detailStandIn
                case "history": return historyPage
                case "guide": return guidePage
                case "grid":
                    if (body.pageState.gridLocked) return lockedPage
                    return body.gridPage ? body.gridPage : gridStandIn
                default: return frontPage
                }
            }
            // A page plugged in from outside gets the home, the page state and the gallery model
            // when it declares them.
            onLoaded: {
                for (const name of ["home", "pageState", "gallery"])
                    if (name in item && item[name] === null) item[name] = Qt.binding(function () { return body[name] })
            }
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

    Component {
        id: frontPage
        GalleryPage {
            objectName: body.pageState.frontKey
            focus: true
            gallery: body.gallery
            rows: body.gallery ? body.gallery.rows : null
            featuredPages: body.gallery ? body.gallery.featuredPages : null
            featured: body.gallery ? body.gallery.featured : null
            hasFeatured: body.gallery ? body.gallery.hasFeatured : false
            chips: body.gallery ? body.gallery.chips : []
            allView: body.gallery ? body.gallery.allView : -1
            emptyText: body.pageState.frontEmptyText
            scrollMemory: body.home ? body.home.scrollMemory : null
            memoryKey: body.pageState.frontKey
            windowWidth: body.Window.width
            windowHeight: body.Window.height
            onOpenView: function (view) { body.pageState.requestOpenFullView(view, false) }
        }
    }

    Component {
        id: historyPage
        GalleryPage {
            objectName: body.pageState.historyKey
            focus: true
            gallery: body.gallery
            rows: body.pageState.historyRows
            opensViews: false
            emptyText: body.pageState.historyEmptyText
            scrollMemory: body.home ? body.home.scrollMemory : null
            memoryKey: body.pageState.historyKey
            windowWidth: body.Window.width
            windowHeight: body.Window.height
        }
    }

    Component {
        id: guidePage
        Item {
            objectName: body.pageState.guideKey
            ChannelPanelHost {
                id: guideHost
                home: body.home
                guidePage: true
                windowWidth: body.Window.width
                windowHeight: body.Window.height
            }
            ChannelPanel {
                objectName: "gallery-guide-panel"
                anchors.fill: parent
                anchors.margins: 12
                focus: true
                organizer: body.organizer
                model: guideHost.model
            }
        }
    }

    // Until the full-category page exists: its title and how many entries it holds.
    Component {
        id: gridStandIn
        Item {
            objectName: body.pageState.gridKey
            Column {
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 48)
                spacing: 8
                Text {
                    objectName: "gallery-grid-title"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: body.pageState.gridViewLabel
                    color: Theme.text
                    font.pixelSize: Theme.app.type.headlineSmall
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // A locked adult view: the home's locked placeholder, whose PIN opens it.
    Component {
        id: lockedPage
        FocusScope {
            objectName: body.pageState.lockedListKey
            LockedLibrary {
                anchors.fill: parent
                focus: true
                label: body.pageState.gridViewLabel
                onUnlockRequested: body.home.views.requestUnlock(body.pageState.gridView)
            }
        }
    }

    // Until the title detail page exists: the title, and back.
    Component {
        id: detailStandIn
        Item {
            objectName: body.pageState.detailKey
            Text {
                objectName: "gallery-detail-title"
                anchors.centerIn: parent
                text: body.pageState.title
                color: Theme.text
                font.pixelSize: Theme.app.type.headlineSmall
            }
        }
    }

    // The home's own loading block and load error.
    Component {
        id: loadingPage
        ListLoading {
            progress: body.controller ? body.controller.loadProgress : null
            onCancelRequested: if (body.controller) body.controller.cancelListLoad()
        }
    }

    Component {
        id: errorPage
        LoadError {
            focus: true
            controller: body.controller
            home: body.home
        }
    }
}
