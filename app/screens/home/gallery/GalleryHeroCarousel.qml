pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The featured row outside TV mode: up to 6 pages, one per width, changed only by dragging,
// with a dot per page under them. A page passes its row to the open action, which plays it with
// the whole featured row (all 12) as its list.
Column {
    id: carousel
    objectName: "hero-carousel"

    // The carousel's pages (GalleryModel.featuredPages): the first rows of the featured row.
    property GalleryItemListModel pages: null
    property bool phone: false
    property real pageHeight: 150
    readonly property alias currentPage: list.currentIndex
    readonly property int pageCount: list.count

    signal openRequested(int row)
    signal favoriteRequested(int row)
    signal organizeRequested(int row)

    ListView {
        id: list
        objectName: "hero-pages"
        width: carousel.width
        height: carousel.pageHeight
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 250
        // The view's own (invisible) highlight takes a page's width at once: grown at the default
        // speed, it kept the window drawing frames for five seconds after every start.
        highlightResizeDuration: 0
        clip: true
        model: carousel.pages
        delegate: GalleryHeroPage {
            required property int index
            required property var model
            width: list.width
            height: list.height
            title: model.title
            headline: model.headline
            upperLine: model.subtitle
            logo: model.logo
            initial: model.initial
            isVod: model.isVod
            liveProgress: model.liveProgress
            phone: carousel.phone
            liveText: L10n.texts.galleryLiveBadge
            onTapped: carousel.openRequested(index)
            onLongPressed: carousel.favoriteRequested(index)
            onOrganizeRequested: carousel.organizeRequested(index)
        }
    }

    Item {
        width: carousel.width
        height: dots.visible ? 10 + 7 + 6 : 0
        Row {
            id: dots
            objectName: "hero-dots"
            visible: list.count > 1
            y: 10
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: list.count
                Item {
                    required property int index
                    width: dot.width + 8
                    height: 7
                    Rectangle {
                        id: dot
                        objectName: "hero-dot-" + parent.index
                        x: 4
                        width: parent.index === list.currentIndex ? 22 : 7
                        height: 7
                        radius: 4
                        color: "white"
                        opacity: parent.index === list.currentIndex ? 1 : 0.38
                        Behavior on width { NumberAnimation { duration: 180 } }
                    }
                }
            }
        }
    }
}
