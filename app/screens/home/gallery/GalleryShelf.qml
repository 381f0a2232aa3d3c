pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// One shelf of the gallery: its title and a lazily built horizontal list of cards, all of the
// first card's shape. Outside TV mode paging arrows float over the edges while the list can
// scroll; in TV mode a category shelf ends with a see-all card. Holding OK on a card in TV mode
// favours it, or organizes a live channel while the organizer is on.
Column {
    id: shelf
    objectName: "gallery-shelf-" + label

    property string label: ""
    property int view: -1
    property GalleryItemListModel items: null
    property bool large: false
    property bool focusFirst: false
    // Made out of sight, ahead of a scroll: the cards' faces are made in the window's idle time,
    // a little at a time, and at once when the shelf comes into sight.
    property bool madeAhead: false
    property real windowWidth: 1280
    property real windowHeight: 800
    property real textScale: 1

    signal openItem(int row)
    signal openView(int view)
    signal favoriteItem(int row)
    signal organizeItem(int row)

    readonly property bool television: TelevisionScope.active
    readonly property bool phone: !television && GallerySizes.isPhone(windowWidth, windowHeight)
    readonly property bool poster: items ? items.poster : false
    readonly property var metrics: GallerySizes.cardMetrics(large, false, poster, windowWidth, windowHeight,
                                                            textScale)
    readonly property real cardWidth: television ? (large ? 200 : 130) : metrics.cardWidth
    readonly property real cardHeight: television ? (large ? 300 : 195) : metrics.imageHeight
    readonly property real listHeight: television ? cardHeight + 14 : metrics.imageHeight + metrics.textHeight + 14
    readonly property bool seeAllCard: television && view >= 0 && !large
    // Room above and below the cards for the focused one's zoom, which the list's clip would
    // otherwise cut (its own ring with it).
    readonly property real zoomRoom: television ? Math.ceil(listHeight * 0.02) + 1 : 0

    // The list's position from its start, whatever the text direction.
    readonly property bool rightToLeft: list.effectiveLayoutDirection === Qt.RightToLeft
    readonly property real maxExtent: Math.max(0, list.contentWidth + list.leftMargin + list.rightMargin - list.width)
    readonly property real startX: rightToLeft ? list.originX + list.contentWidth + list.rightMargin - list.width
                                               : list.originX - list.leftMargin
    readonly property real offset: rightToLeft ? startX - list.contentX : list.contentX - startX
    // Set after the first frame: no arrows before the list has been laid out.
    property bool laidOut: false
    readonly property var arrows: GallerySizes.shelfArrows(laidOut && !television, offset, maxExtent)

    function pageBy(direction) {
        if (!laidOut) return
        const target = GallerySizes.shelfPageTarget(offset, direction, list.width, maxExtent)
        paging.to = rightToLeft ? startX - target : startX + target
        paging.restart()
    }

    topPadding: phone ? 2 : 12

    Item {
        width: shelf.width
        height: shelf.television ? tvTitle.implicitHeight + 6 : title.implicitHeight + (shelf.phone ? 0 : 6)

        Text {
            id: tvTitle
            objectName: "shelf-title"
            visible: shelf.television
            x: shelf.rightToLeft ? 12 : 4
            width: shelf.width - 16
            horizontalAlignment: Text.AlignLeft
            text: shelf.label
            color: shelf.large ? Theme.text : Theme.secondaryText
            font.pixelSize: 20
            font.weight: Font.Bold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        GalleryShelfTitle {
            id: title
            visible: !shelf.television
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: shelf.phone ? 16 : 4
            anchors.rightMargin: 12
            label: shelf.label
            phone: shelf.phone
            tooltip: L10n.texts.gallerySeeAll
            opens: shelf.view >= 0
            onActivated: shelf.openView(shelf.view)
        }
    }

    Item {
        width: shelf.width
        height: shelf.listHeight + 2 * shelf.zoomRoom

        ListView {
            id: list
            objectName: "shelf-list-" + shelf.label
            anchors.fill: parent
            orientation: ListView.Horizontal
            spacing: shelf.phone ? 8 : 12
            leftMargin: shelf.rightToLeft ? 4 : (shelf.phone ? 10 : 4)
            rightMargin: shelf.rightToLeft ? (shelf.phone ? 10 : 4) : 4
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: shelf.items
            delegate: GalleryModelCard {
                id: card
                y: shelf.zoomRoom
                cardWidth: shelf.cardWidth
                cardHeight: shelf.cardHeight
                poster: shelf.poster
                large: shelf.large
                phone: shelf.phone
                textScale: shelf.textScale
                faceLater: shelf.madeAhead
                initialFocus: shelf.focusFirst && shelf.television && card.index === 0
                onTapped: shelf.openItem(card.index)
                onFavoriteRequested: shelf.favoriteItem(card.index)
                onOrganizeRequested: shelf.organizeItem(card.index)
            }
            // Loaded from its file: a list cannot make this file's own components as its footer.
            footer: Qt.createComponent("GalleryShelfFooter.qml")
            onFooterItemChanged: {
                const footer = list.footerItem as GalleryShelfFooter
                if (footer === null) return
                footer.shown = Qt.binding(() => shelf.seeAllCard)
                footer.y = Qt.binding(() => shelf.zoomRoom)
                footer.gap = Qt.binding(() => list.spacing)
                footer.height = Qt.binding(() => shelf.listHeight)
                footer.cardWidth = Qt.binding(() => shelf.cardWidth)
                footer.cardHeight = Qt.binding(() => shelf.cardHeight)
                footer.tapped.connect(() => shelf.openView(shelf.view))
            }

            NumberAnimation {
                id: paging
                target: list
                property: "contentX"
                duration: 260
                easing.type: Easing.OutCubic
            }
        }

        GalleryShelfArrow {
            objectName: "shelf-left-" + shelf.label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: shelf.arrows.back
            icon: shelf.rightToLeft ? "chevron-right" : "chevron-left"
            onActivated: shelf.pageBy(-1)
        }
        GalleryShelfArrow {
            objectName: "shelf-right-" + shelf.label
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: shelf.arrows.forward
            icon: shelf.rightToLeft ? "chevron-left" : "chevron-right"
            onActivated: shelf.pageBy(1)
        }
    }

    // The start margin changes with the phone breakpoint: a list at its start stays there.
    onPhoneChanged: startKeeper.restart()
    // The place shows another shelf (the gallery's shelves changed where they stand): its start.
    onLabelChanged: list.positionViewAtBeginning()
    Timer {
        id: startKeeper
        interval: 0
        onTriggered: if (shelf.offset >= 0 && shelf.offset < 16) list.contentX = shelf.startX
    }

    Connections {
        target: shelf.Window.window
        enabled: !shelf.laidOut
        // A window being destroyed is for a moment a plain window, without the signal.
        ignoreUnknownSignals: true
        function onFrameSwapped() { shelf.laidOut = true }
    }
}
