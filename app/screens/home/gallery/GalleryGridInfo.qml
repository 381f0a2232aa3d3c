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
        anchors.fill: parent
        sourceComponent: gridInfo.kind === "vod" ? vodInfo : gridInfo.kind === "plain" ? plainInfo : null
    }

    Component {
        id: plainInfo
        Row {
            spacing: 16
            PosterImage {
                objectName: "grid-info-poster"
                width: 140
                height: 210
                source: gridInfo.proxy ? gridInfo.proxy.infoLogo : ""
                fallbackIcon: "tv"
            }
            Column {
                width: gridInfo.width - 140 - 16
                spacing: 6
                Text {
                    objectName: "grid-info-title"
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    text: gridInfo.proxy ? gridInfo.proxy.infoTitle : ""
                    color: Theme.text
                    font.pixelSize: Theme.app.type.headlineSmall
                    font.weight: Font.Bold
                    maximumLineCount: 3
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "grid-info-group"
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    visible: text.length > 0
                    text: gridInfo.proxy ? gridInfo.proxy.infoGroup : ""
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodyMedium
                    elide: Text.ElideRight
                }
            }
        }
    }

    Component {
        id: vodInfo
        VodInfoPane {
            entry: gridInfo.proxy ? gridInfo.proxy.infoEntry : null
            mediaInfo: gridInfo.proxy ? gridInfo.proxy.mediaInfo : null
            home: gridInfo.proxy ? gridInfo.proxy.home : null
            seriesMode: gridInfo.proxy ? gridInfo.proxy.infoSeries : false
            detached: false
            favoriteToggle: null
        }
    }
}
