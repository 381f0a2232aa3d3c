import QtQuick
import QtQuick.Controls
import Vexilo

// The info pane of a movie or an episode: kind, title, group, meta row and download button
// beside the poster, then genres, plot and credits. From a width of 380 the poster is large and
// everything else stands in one column beside it; narrower, a small poster heads the pane and
// the body runs below. The whole pane scrolls vertically.
Flickable {
    id: pane
    objectName: "vod-info"

    // The entry (a channelRef).
    property var entry: null
    property MediaInfoController mediaInfo: null
    property HomeController home: null
    property bool detached: false
    // The entry's favourite star (a host over the entry), or null.
    property PlayerViewHost favoriteHost: null
    // The whole series stands behind the entry (the gallery's grid).
    property bool seriesMode: false
    // The downloads scope that offers the download button, or null.
    property DownloadsScope downloadsScope: null

    readonly property alias info: details
    readonly property bool large: width >= 380

    clip: true
    contentWidth: width
    contentHeight: layout.implicitHeight
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    InfoPaneModel {
        id: details
        entry: pane.entry
        mediaInfo: pane.mediaInfo
        home: pane.home
        seriesMode: pane.seriesMode
        language: L10n.texts.localeName
    }
    // Details are asked for once the first frame is out.
    Component.onCompleted: details.mounted = true
    Component.onDestruction: details.mounted = false

    Column {
        id: layout
        width: pane.width
        spacing: 14

        DetachedBadge { anchors.left: parent.left; visible: pane.detached }

        // Wide: poster, one column of head and body, star.
        Row {
            objectName: "vod-large"
            visible: pane.large
            width: parent.width
            spacing: 16
            PosterImage {
                objectName: pane.large ? "vod-poster" : ""
                width: 140
                height: 210
                source: details.poster
                fallbackIcon: "movie"
            }
            Column {
                id: largeColumn
                width: parent.width - 140 - 16 - (largeStar.visible ? largeStar.width + 16 : 0)
                spacing: 14
                Loader {
                    id: largeHead
                    width: parent.width
                    active: pane.large
                    Component.onCompleted: largeHead.setSource("VodInfoHead.qml", { info: details })
                    onLoaded: {
                        pane.bindHead(largeHead)
                        pane.relayoutLarge()
                    }
                }
                Loader {
                    id: largeBody
                    width: parent.width
                    active: pane.large
                    Component.onCompleted: largeBody.setSource("VodInfoBody.qml", { info: details })
                    onLoaded: pane.relayoutLarge()
                }
            }
            InfoStar {
                id: largeStar
                visible: pane.favoriteHost !== null
                favoriteHost: pane.favoriteHost
            }
        }

        // Narrow: small poster, head and star, the body under them.
        Row {
            id: compactRow
            objectName: "vod-compact"
            visible: !pane.large
            width: parent.width
            spacing: 14
            PosterImage {
                objectName: pane.large ? "" : "vod-poster"
                width: 92
                height: 132
                source: details.poster
                fallbackIcon: "movie"
            }
            Loader {
                id: compactHead
                width: parent.width - 92 - 14 - (smallStar.visible ? smallStar.width + 14 : 0)
                active: !pane.large
                Component.onCompleted: compactHead.setSource("VodInfoHead.qml", { info: details })
                onLoaded: {
                    pane.bindHead(compactHead)
                    pane.relayoutCompact()
                }
            }
            InfoStar {
                id: smallStar
                visible: pane.favoriteHost !== null
                favoriteHost: pane.favoriteHost
            }
        }
        Loader {
            id: compactBody
            width: parent.width
            active: !pane.large
            visible: active
            Component.onCompleted: compactBody.setSource("VodInfoBody.qml", { info: details })
            onLoaded: layout.forceLayout()
        }
    }

    // The head and the body are loaded from their files, given the details at creation: what a
    // loader makes of an inline component here could not reach this file's names.
    // Loaded after the positioners laid out: they lay out again at once, as for inline items.
    function relayoutLarge() {
        largeColumn.forceLayout()
        layout.forceLayout()
    }
    function relayoutCompact() {
        compactRow.forceLayout()
        layout.forceLayout()
    }
    function bindHead(loader: Loader) {
        const block = loader.item as VodInfoHead
        block.seriesMode = Qt.binding(() => pane.seriesMode)
        block.downloadsScope = Qt.binding(() => pane.downloadsScope)
    }
}
