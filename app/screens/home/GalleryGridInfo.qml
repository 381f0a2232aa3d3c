import QtQuick
import Vexilo

// The information panel of a category page about its focused item: a live channel's (or an
// episode-less series') logo, title and group; a movie's or a series' on-demand pane, the series
// as a whole.
Item {
    id: info
    objectName: "grid-info"

    // A GalleryGridProxy.
    property var proxy: null
    readonly property string kind: proxy ? proxy.infoKind : "none"

    Loader {
        anchors.fill: parent
        sourceComponent: info.kind === "vod" ? vodInfo : info.kind === "plain" ? plainInfo : null
    }

    Component {
        id: plainInfo
        Row {
            spacing: 16
            PosterImage {
                objectName: "grid-info-poster"
                width: 140
                height: 210
                source: info.proxy.infoLogo
                fallbackIcon: "tv"
            }
            Column {
                width: info.width - 140 - 16
                spacing: 6
                Text {
                    objectName: "grid-info-title"
                    width: parent.width
                    text: info.proxy.infoTitle
                    color: Theme.text
                    font.pixelSize: Theme.app.type.headlineSmall
                    font.weight: Font.Bold
                    maximumLineCount: 3
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "grid-info-group"
                    width: parent.width
                    visible: text.length > 0
                    text: info.proxy.infoGroup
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
            entry: info.proxy.infoEntry
            mediaInfo: info.proxy.mediaInfo
            home: info.proxy.home
            seriesMode: info.proxy.infoSeries
            detached: false
            favoriteToggle: null
        }
    }
}
