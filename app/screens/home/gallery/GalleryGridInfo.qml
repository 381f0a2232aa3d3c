import QtQuick
import Vexilo

// The information panel of a category page about its focused item: a live channel's (or an
// episode-less series') logo, title and group; a movie's or a series' on-demand pane, the series
// as a whole.
Item {
    id: gridInfo
    objectName: "grid-info"

    // A GalleryGridProxy.
    property GalleryGridProxy proxy: null
    readonly property string kind: proxy ? proxy.infoKind : "none"

    Loader {
        id: infoLoader
        anchors.fill: parent
        sourceComponent: gridInfo.kind === "vod" ? vodInfo : gridInfo.kind === "plain" ? plainInfo : null
        // What the loader makes cannot reach this file's names: it takes its bindings here.
        onLoaded: {
            const plain = infoLoader.item as GalleryGridPlainInfo
            if (plain !== null)
                plain.proxy = Qt.binding(() => gridInfo.proxy)
            const vod = infoLoader.item as VodInfoPane
            if (vod !== null) {
                vod.entry = Qt.binding(() => gridInfo.proxy ? gridInfo.proxy.infoEntry : null)
                vod.mediaInfo = Qt.binding(() => gridInfo.proxy ? gridInfo.proxy.mediaInfo : null)
                vod.home = Qt.binding(() => gridInfo.proxy ? gridInfo.proxy.home : null)
                vod.seriesMode = Qt.binding(() => gridInfo.proxy ? gridInfo.proxy.infoSeries : false)
            }
        }
    }

    Component {
        id: plainInfo
        GalleryGridPlainInfo {}
    }

    Component {
        id: vodInfo
        VodInfoPane {
            detached: false
            favoriteHost: null
        }
    }
}
