import QtQuick
import Vexilo

// One episode of a detail page: its picture (with the rating in a corner) or its number in a
// circle, the number, title and plot, then the rating when there is no picture, the watched
// badge, the download button and a play mark; a thin bar under the row while it is in progress.
// Tapping plays it.
GalleryFocusTile {
    id: row

    property int number: -1
    property string heading: ""
    property string title: ""
    property string plot: ""
    property string image: ""
    property bool hasRating: false
    property string ratingText: ""
    property color ratingColor: "transparent"
    property bool hasProgress: false
    property bool completed: false
    property real positionMs: 0
    property real durationMs: 0
    property bool inProgress: false
    property real fraction: 0
    property var entry: null
    property DownloadsScope downloadsScope: null

    readonly property bool hasImage: image !== ""

    // A row as wide as the page: zoomed it would pass the window's edges; the ring shows focus.
    scale: 1

    implicitHeight: Math.max(hasImage ? 95 : 44, texts.implicitHeight) + 14 + 8

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.withOpacity(Theme.text, row.activeFocus ? 0.08 : 0.04)
    }

    Row {
        id: line
        x: 8
        y: 4
        width: parent.width - 16
        height: parent.height - 8
        spacing: 14

        Item {
            id: lead
            width: row.hasImage ? 168 : 44
            height: row.hasImage ? 95 : 44
            anchors.verticalCenter: parent.verticalCenter

            PosterImage {
                objectName: "episode-image"
                visible: row.hasImage
                anchors.fill: parent
                source: row.hasImage ? row.image : ""
                fallbackIcon: "movie"
                radius: 6
            }
            GalleryRatingBadge {
                visible: row.hasImage && row.hasRating
                x: 4
                y: 4
                compact: true
                text: row.ratingText
                tone: row.ratingColor
            }
            Rectangle {
                objectName: "episode-number"
                visible: !row.hasImage
                anchors.fill: parent
                radius: width / 2
                color: Theme.primary
                Text {
                    anchors.centerIn: parent
                    visible: row.number >= 0
                    text: row.number
                    color: "white"
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: row.number < 0
                    width: 22
                    height: 22
                    name: "play"
                    color: "white"
                }
            }
        }

        Column {
            id: texts
            width: line.width - lead.width - trail.width - 2 * line.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                horizontalAlignment: Text.AlignLeft
                width: parent.width
                text: row.heading
                color: Theme.secondaryText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                visible: text !== ""
                width: parent.width
                text: row.title
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                visible: text !== ""
                width: parent.width
                text: row.plot
                color: Theme.secondaryText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Row {
            id: trail
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            GalleryRatingBadge {
                anchors.verticalCenter: parent.verticalCenter
                visible: !row.hasImage && row.hasRating
                compact: true
                text: row.ratingText
                tone: row.ratingColor
            }
            WatchedBadge {
                anchors.verticalCenter: parent.verticalCenter
                hasProgress: row.hasProgress
                completed: row.completed
                positionMs: row.positionMs
                durationMs: row.durationMs
            }
            DownloadButton {
                anchors.verticalCenter: parent.verticalCenter
                scope: row.downloadsScope
                entry: row.entry
                compact: true
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                name: "play"
                color: Theme.text
            }
        }
    }

    Rectangle {
        objectName: "episode-progress"
        visible: row.inProgress
        x: 8
        width: parent.width - 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        height: 3
        color: Theme.withOpacity(Theme.text, 0.12)
        Rectangle {
            x: row.LayoutMirroring.enabled ? parent.width - width : 0
            width: parent.width * Math.max(0, Math.min(1, row.fraction))
            height: parent.height
            color: Theme.primary
        }
    }
}
