import QtQuick
import Vexilo

// The category page's information panel about a live channel or an episode-less series: its
// logo, title and group.
Row {
    id: plain

    property GalleryGridProxy proxy: null

    spacing: 16
    PosterImage {
        objectName: "grid-info-poster"
        width: 140
        height: 210
        source: plain.proxy ? plain.proxy.infoLogo : ""
        fallbackIcon: "tv"
    }
    Column {
        width: plain.width - 140 - 16
        spacing: 6
        Text {
            objectName: "grid-info-title"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: plain.proxy ? plain.proxy.infoTitle : ""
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
            text: plain.proxy ? plain.proxy.infoGroup : ""
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
            elide: Text.ElideRight
        }
    }
}
