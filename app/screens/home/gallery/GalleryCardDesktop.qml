import QtQuick
import Vexilo

// A gallery card's desktop face: the picture with its badges and progress, and under it two
// lines.
Column {
    id: face
    // The card this shows, given at creation.
    required property GalleryCard card

    Rectangle {
        objectName: "card-image-area"
        width: face.card.cardWidth
        height: face.card.imageHeight
        radius: 10
        color: Theme.surface
        clip: true

        GalleryCardImage {
            anchors.fill: parent
            source: face.card.logo
            poster: face.card.poster
            initial: face.card.initial
        }
        GalleryRatingBadge {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 6
            visible: face.card.hasRating
            text: face.card.ratingText
            tone: face.card.ratingColor
            compact: face.card.cardWidth < 150
        }
        GalleryLiveBadge {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 6
            visible: !face.card.hasRating && face.card.liveProgress >= 0
            Accessible.name: L10n.texts.playerLiveTooltip
        }
        GalleryWatchedMark {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6
            visible: face.card.watched || face.card.watchedEpisodes > 0
            watched: face.card.watched
            watchedEpisodes: face.card.watchedEpisodes
            episodeCount: face.card.episodeCount
        }
        Rectangle {
            objectName: "card-progress"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            visible: face.card.barValue >= 0
            height: 4
            width: parent.width * Math.max(0, Math.min(1, face.card.barValue))
            color: face.card.liveProgress >= 0 ? "#E53935" : Theme.primary
        }
    }
    Item {
        width: face.card.cardWidth
        height: face.card.textHeight
        Column {
            anchors.fill: parent
            anchors.topMargin: 4
            Text {
                objectName: "card-title"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: face.card.headline
                color: Theme.text
                font.pixelSize: (face.card.phone ? 13 : 14) * Math.min(face.card.textScale, 1.5)
                font.weight: Font.DemiBold
                lineHeight: 1.25
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Text {
                objectName: "card-subtitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                visible: text.length > 0
                text: face.card.subtitle
                color: Theme.secondaryText
                font.pixelSize: (face.card.phone ? 11.5 : 12.5) * Math.min(face.card.textScale, 1.5)
                lineHeight: 1.25
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
