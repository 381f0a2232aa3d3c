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
    // The entry's favourite control (see InfoStar), or null.
    property var favoriteToggle: null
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
                width: parent.width - 140 - 16 - (largeStar.visible ? largeStar.width + 16 : 0)
                spacing: 14
                Loader { width: parent.width; active: pane.large; sourceComponent: head }
                Loader { width: parent.width; active: pane.large; sourceComponent: body }
            }
            InfoStar {
                id: largeStar
                visible: pane.favoriteToggle !== null
                favoriteToggle: pane.favoriteToggle
            }
        }

        // Narrow: small poster, head and star, the body under them.
        Row {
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
                width: parent.width - 92 - 14 - (smallStar.visible ? smallStar.width + 14 : 0)
                active: !pane.large
                sourceComponent: head
            }
            InfoStar {
                id: smallStar
                visible: pane.favoriteToggle !== null
                favoriteToggle: pane.favoriteToggle
            }
        }
        Loader {
            width: parent.width
            active: !pane.large
            visible: active
            sourceComponent: body
        }
    }

    Component {
        id: head
        Column {
            spacing: 6
            Text {
                horizontalAlignment: Text.AlignLeft
                width: parent.width
                text: details.episode ? L10n.texts.homeKindSeries : L10n.texts.homeKindMovie
                color: Theme.primary
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: L10n.texts.rightToLeft ? 0 : 1.4
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "vod-title"
                width: parent.width
                text: details.title
                color: Theme.text
                font.pixelSize: Theme.app.type.titleLarge
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "vod-group"
                visible: details.group !== ""
                width: parent.width
                text: details.group
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyMedium
                elide: Text.ElideRight
            }
            Row {
                objectName: "vod-meta"
                visible: details.hasMeta
                width: parent.width
                spacing: 0
                AppIcon {
                    visible: details.rating !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    name: "star-filled"
                    color: Theme.warning
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "vod-rating"
                    visible: details.rating !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 4
                    text: details.rating
                    color: Theme.text
                    font.pixelSize: Theme.app.type.bodyMedium
                    font.weight: Font.Bold
                }
                Item {
                    objectName: "vod-meta-gap"
                    visible: details.rating !== "" && details.metaTexts !== ""
                    width: 12
                    height: 1
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "vod-meta-texts"
                    visible: details.metaTexts !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - x)
                    text: details.metaTexts
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodyMedium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            DownloadButton {
                objectName: "vod-download"
                anchors.left: parent.left
                visible: !pane.seriesMode && available
                scope: pane.downloadsScope
                entry: pane.seriesMode ? null : details.entry
                compact: false
            }
        }
    }

    Component {
        id: body
        Column {
            spacing: 10
            Flow {
                objectName: "vod-genres"
                visible: details.genres.length > 0
                width: parent.width
                spacing: 6
                Repeater {
                    model: details.genres
                    InfoGenreChip { required property string modelData; genre: modelData }
                }
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "vod-plot"
                visible: details.plot !== ""
                width: parent.width
                text: details.plot
                color: Theme.text
                font.pixelSize: Theme.app.type.bodyMedium
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                lineHeight: 1.15
            }
            InfoCreditLine {
                horizontalAlignment: Text.AlignLeft
                objectName: "vod-director"
                visible: details.director !== ""
                width: parent.width
                label: L10n.texts.homeCreditDirector
                value: details.director
            }
            InfoCreditLine {
                horizontalAlignment: Text.AlignLeft
                objectName: "vod-cast"
                visible: details.cast !== ""
                width: parent.width
                label: L10n.texts.homeCreditCast
                value: details.cast
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "vod-info-loading"
                visible: details.loadingDetails
                width: parent.width
                text: L10n.texts.homeSearchingInfo
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
            }
        }
    }
}
