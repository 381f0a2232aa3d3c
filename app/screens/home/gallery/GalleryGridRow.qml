import QtQuick
import Vexilo

// One line of a category page in list mode: the poster or logo (44 by 62, a film or television
// icon without one), the title on at most two lines, the watched mark and the rating badge.
GalleryFocusTile {
    id: row
    objectName: "grid-row"

    property string title: ""
    property string logo: ""
    property bool isVod: false
    property bool watched: false
    property int watchedEpisodes: 0
    property int episodeCount: 0
    property bool hasRating: false
    property string ratingText: ""
    property color ratingColor: "transparent"

    liveChannel: !isVod
    height: 62 + 14

    Row {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 0

        PosterImage {
            width: 44
            height: 62
            radius: 6
            source: row.logo
            fallbackIcon: row.isVod ? "movie" : "tv"
        }
        Item { width: 12; height: 1 }
        Text {
            objectName: "grid-row-title"
            horizontalAlignment: Text.AlignLeft
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 - 12 - (mark.visible ? mark.width + 8 : 0)
                   - (badge.visible ? badge.width + 8 : 0)
            text: row.title
            color: Theme.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        GalleryWatchedMark {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            visible: row.watched || row.watchedEpisodes > 0
            watched: row.watched
            watchedEpisodes: row.watchedEpisodes
            episodeCount: row.episodeCount
        }
        Item { width: mark.visible ? 8 : 0; height: 1 }
        GalleryRatingBadge {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hasRating
            text: row.ratingText
            tone: row.ratingColor
        }
    }
}
